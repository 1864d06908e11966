/*
 * Wraps a zero-filled vector of 32-bit pixels in a JPaintBuffer so painting code writes straight
 * into it, and lets tests read pixels back.
 */
#pragma once

#include <viewkit/JPaintDevice.h>

#include <cstdint>
#include <vector>

// A cleared pixel buffer of physical size, described to painters at a scale.
struct Canvas
{
    Canvas(int width, int height, double scale = 1.0)
        : width(width), height(height), pixels(size_t(width) * height)
    {
        buffer.mData = reinterpret_cast<uint8_t*>(pixels.data());
        buffer.mWidth = width;
        buffer.mHeight = height;
        // Four bytes a pixel, rows packed without padding, which is why At indexes y * width + x.
        buffer.mStride = width * 4;
        // The clip is inclusive, so right and bottom are width - 1 and height - 1.
        buffer.mClip = {0, 0, width - 1, height - 1};
        buffer.mScale = scale;
    }

    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // Alpha is taken from the top byte of each 32-bit pixel.
    uint8_t AlphaAt(int x, int y) const { return uint8_t(At(x, y) >> 24); }
    bool IsBlank() const
    {
        for (uint32_t pixel : pixels) {
            if (pixel != 0)
                return false;
        }
        return true;
    }

    int width;
    int height;
    std::vector<uint32_t> pixels;
    JPaintBuffer buffer;
};
