#pragma once

#include <cstdint>

// 0xAARRGGBB. In memory the bytes are blue, green, red, alpha: the layout of
// a bitmap pixel and of a cairo ARGB32 pixel. Colours order as unsigned
// numbers.
class JColor
{
public:
    constexpr JColor() = default;
    constexpr JColor(uint32_t argb) : mValue(argb) {}
    constexpr JColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
        : mValue(uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue)
    {
    }

    constexpr uint32_t Value() const { return mValue; }
    constexpr operator uint32_t() const { return mValue; }

    constexpr uint8_t Alpha() const { return uint8_t(mValue >> 24); }
    constexpr uint8_t Red() const { return uint8_t(mValue >> 16); }
    constexpr uint8_t Green() const { return uint8_t(mValue >> 8); }
    constexpr uint8_t Blue() const { return uint8_t(mValue); }
    constexpr bool IsTransparent() const { return Alpha() == 0; }

    // Channels as cairo takes them, 0.0 to 1.0.
    constexpr double AlphaF() const { return Alpha() / 255.0; }
    constexpr double RedF() const { return Red() / 255.0; }
    constexpr double GreenF() const { return Green() / 255.0; }
    constexpr double BlueF() const { return Blue() / 255.0; }

private:
    uint32_t mValue = 0;
};
