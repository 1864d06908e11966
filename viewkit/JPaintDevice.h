#pragma once

#include <viewkit/JGeometry.h>
#include <viewkit/JObject.h>

#include <cstdint>

// What a paint device hands to the painter: 32-bit premultiplied ARGB pixels
// in JColor byte order, and where the device's own (0, 0), its clip and the
// scale lie in them.
struct JPaintBuffer
{
    uint8_t* mData = nullptr;
    // Physical pixels.
    int mWidth = 0;
    int mHeight = 0;
    int mStride = 0;
    // Logical position of the device's (0, 0) inside the buffer.
    JPoint mOrigin;
    // Logical, relative to mOrigin.
    JRect mClip;
    // Physical pixels per logical pixel.
    double mScale = 1.0;
};

class VIEWKIT_API JPaintDevice : public JObject
{
public:
    explicit JPaintDevice(JObject* parent = nullptr) : JObject(parent) {}

    virtual void GetPaintBuffer(JPaintBuffer* buffer) = 0;
};
