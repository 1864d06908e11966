/*
 * Allocates each JBitmapData header in one block with its pixel arrays, and keeps the reference
 * counts of the JBitmap handles that share it. Every method that changes pixels or hands them out
 * for writing calls CopyOnWrite first, so a shared block is cloned before the change. The
 * premultiplied array is derived from the straight pixels, and PremultiplyAlpha recomputes it.
 */
#include <viewkit/JBitmap.h>

#include <algorithm>
#include <cstring>
#include <new>

JBitmapData* JBitmapData::Create(int width, int height, bool withPremultiplied)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (!JBitmap::IsSizeAllowed(width, height))
        return nullptr;
    const size_t arrays = withPremultiplied ? 2 : 1;
    // IsSizeAllowed bounds the pixel count, so the product cannot overflow. For 100x50 with
    // premultiplied, the block is the header plus 100 * 50 * 4 * 2 = 40000 bytes.
    const size_t bytes = sizeof(JBitmapData) + size_t(width) * size_t(height) * 4 * arrays;
    // The nothrow form yields null instead of throwing when memory runs out.
    void* memory = ::operator new(bytes, std::align_val_t(alignof(JBitmapData)), std::nothrow);
    if (!memory)
        return nullptr;
    // The header is built in place with a reference count of 1; the pixels stay uncleared.
    auto* data = new (memory) JBitmapData;
    data->mWidth = width;
    data->mHeight = height;
    data->mHasPremultiplied = withPremultiplied;
    return data;
}

void JBitmapData::Destroy(JBitmapData* data)
{
    data->~JBitmapData();
    ::operator delete(data, std::align_val_t(alignof(JBitmapData)));
}

bool JBitmap::IsSizeAllowed(int64_t width, int64_t height)
{
    // The product is computed in 64 bits; 32767 x 32767 passes the side checks but exceeds
    // MaxPixels.
    return width >= 0 && height >= 0 && width <= MaxSide && height <= MaxSide && width * height <= MaxPixels;
}

JBitmap::JBitmap(int width, int height, bool withPremultiplied)
    : mData(JBitmapData::Create(width, height, withPremultiplied))
{
}

JBitmap::JBitmap(const JBitmap& other) : JPaintDevice(), mData(other.mData)
{
    IncreaseRef();
}

JBitmap& JBitmap::operator=(const JBitmap& other)
{
    if (mData != other.mData) {
        JBitmapData* shared = other.mData;
        // The new block is counted before the old one is released; equal blocks skip both steps.
        if (shared)
            ++shared->mRefCount;
        DecreaseRef();
        mData = shared;
    }
    return *this;
}

JBitmap::~JBitmap()
{
    DecreaseRef();
}

void JBitmap::IncreaseRef()
{
    if (mData)
        ++mData->mRefCount;
}

void JBitmap::DecreaseRef()
{
    if (mData && --mData->mRefCount == 0) {
        JBitmapData::Destroy(mData);
        mData = nullptr;
    }
}

void JBitmap::CopyOnWrite(bool withPremultiplied)
{
    if (!mData || mData->mRefCount == 1)
        return;
    // With withPremultiplied false, the copy has no premultiplied array.
    JBitmapData* copy = JBitmapData::Create(mData->mWidth, mData->mHeight, withPremultiplied);
    // Out of memory: become empty rather than let a change reach the sharers.
    if (!copy) {
        // The sharers keep the block; this bitmap leaves it empty.
        --mData->mRefCount;
        mData = nullptr;
        return;
    }
    std::memcpy(copy->Pixels(), mData->Pixels(), mData->PixelBytes());
    if (withPremultiplied && mData->mHasPremultiplied)
        std::memcpy(copy->PremultipliedPixels(), mData->PremultipliedPixels(), mData->PixelBytes());
    --mData->mRefCount;
    mData = copy;
}

void JBitmap::PremultiplyAlpha()
{
    if (!mData)
        return;
    CopyOnWrite(true);
    // After CopyOnWrite the block is unshared, so DecreaseRef below destroys it once its pixels
    // are copied into the larger block.
    if (!mData->mHasPremultiplied) {
        JBitmapData* roomy = JBitmapData::Create(mData->mWidth, mData->mHeight, true);
        if (!roomy)
            return;
        std::memcpy(roomy->Pixels(), mData->Pixels(), mData->PixelBytes());
        DecreaseRef();
        mData = roomy;
    }
    const size_t bytes = mData->PixelBytes();
    const uint8_t* straight = mData->Pixels();
    uint8_t* premultiplied = mData->PremultipliedPixels();
    for (size_t i = 0; i < bytes; i += 4) {
        const unsigned alpha = straight[i + 3];
        // Integer division rounds down: a channel of 200 with alpha 128 gives 200 * 128 / 255 =
        // 100.
        premultiplied[i] = uint8_t(straight[i] * alpha / 255);
        premultiplied[i + 1] = uint8_t(straight[i + 1] * alpha / 255);
        premultiplied[i + 2] = uint8_t(straight[i + 2] * alpha / 255);
        premultiplied[i + 3] = uint8_t(alpha);
    }
}

void JBitmap::ReplaceColor(JColor from, JColor to, bool keepAlpha)
{
    if (!mData)
        return;
    CopyOnWrite(mData->mHasPremultiplied);
    const size_t count = size_t(mData->mWidth) * size_t(mData->mHeight);
    auto* pixels = reinterpret_cast<uint32_t*>(mData->Pixels());
    if (keepAlpha) {
        // The top byte is masked out on both sides, so only the lower 24 bits are compared and
        // replaced.
        const uint32_t fromColour = from.Value() & 0x00FFFFFFu;
        const uint32_t toColour = to.Value() & 0x00FFFFFFu;
        for (size_t i = 0; i < count; ++i) {
            if ((pixels[i] & 0x00FFFFFFu) == fromColour)
                pixels[i] = (pixels[i] & 0xFF000000u) | toColour;
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            if (pixels[i] == from.Value())
                pixels[i] = to.Value();
        }
    }
    // The premultiplied copy would be stale after the change, so it is rebuilt.
    if (mData->mHasPremultiplied)
        PremultiplyAlpha();
}

void JBitmap::GetPaintBuffer(JPaintBuffer* buffer)
{
    if (!mData) {
        buffer->mData = nullptr;
        buffer->mWidth = buffer->mHeight = buffer->mStride = 0;
        buffer->mScale = 1.0;
        return;
    }
    // The painter writes to these pixels, so a shared block is detached first.
    CopyOnWrite(mData->mHasPremultiplied);
    buffer->mData = mData->Pixels();
    buffer->mWidth = mData->mWidth;
    buffer->mHeight = mData->mHeight;
    // Rows have no padding; the clip's right and bottom are inclusive.
    buffer->mStride = mData->mWidth * 4;
    buffer->mOrigin = {0, 0};
    buffer->mClip = {0, 0, mData->mWidth - 1, mData->mHeight - 1};
    buffer->mScale = 1.0;
}
