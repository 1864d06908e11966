#pragma once

#include <cstdint>

// Widths of the four sides, in the order top, bottom, left, right.
struct JMargin
{
    uint8_t top = 0;
    uint8_t bottom = 0;
    uint8_t left = 0;
    uint8_t right = 0;

    bool operator==(const JMargin&) const = default;
};

// Any other value behaves as None.
enum JDock : uint8_t
{
    JDockNone = 0,
    JDockTop = 1,
    JDockBottom = 2,
    JDockLeft = 3,
    JDockRight = 4,
    JDockFill = 5,
};

// Which parent edges an undocked child keeps its distance to.
enum JAnchor : uint8_t
{
    JAnchorTop = 1,
    JAnchorBottom = 2,
    JAnchorLeft = 4,
    JAnchorRight = 8,
};

// Text placement in a rectangle. Horizontal: 8 right, 8 + 4 centred, else
// left. Vertical: 2 bottom, 2 + 1 centred, else top.
enum JAlign : uint8_t
{
    JAlignTop = 1,
    JAlignBottom = 2,
    JAlignVCenter = 3,
    JAlignLeft = 4,
    JAlignRight = 8,
    JAlignHCenter = 12,
    JAlignCenter = 15,
};

constexpr JAnchor operator|(JAnchor a, JAnchor b)
{
    return JAnchor(uint8_t(a) | uint8_t(b));
}

constexpr JAlign operator|(JAlign a, JAlign b)
{
    return JAlign(uint8_t(a) | uint8_t(b));
}
