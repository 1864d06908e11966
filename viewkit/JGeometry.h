#pragma once

#include <viewkit/ViewKitExport.h>

// Positions, sizes and rectangles in logical pixels. The painter converts
// them to physical pixels.

struct JPoint
{
    int x = 0;
    int y = 0;

    bool operator==(const JPoint&) const = default;
};

struct JSize
{
    int width = 0;
    int height = 0;

    bool operator==(const JSize&) const = default;
};

// Right and bottom are inclusive; the default rectangle (0, 0, -1, -1) is the
// empty one and is not valid.
struct VIEWKIT_API JRect
{
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;

    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    JPoint TopLeft() const { return {left, top}; }
    JSize Size() const { return {Width(), Height()}; }
    bool IsValid() const { return right >= left && bottom >= top; }

    bool Contains(JPoint point, bool proper = false) const;
    bool Contains(const JRect& rect, bool proper = false) const;
    bool Intersects(const JRect& rect) const;
    JRect operator|(const JRect& rect) const;
    JRect operator&(const JRect& rect) const;

    bool operator==(const JRect&) const = default;
};
