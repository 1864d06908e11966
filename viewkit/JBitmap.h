#pragma once

#include <viewkit/JColor.h>
#include <viewkit/JPaintDevice.h>
#include <viewkit/ViewKitExport.h>

#include <cstddef>
#include <cstdint>

// The shared pixel block of bitmaps: this header, then width x height x 4
// bytes of straight pixels (blue, green, red, alpha; top row first, no row
// padding), then, when mHasPremultiplied, as many bytes of the premultiplied
// copy the painter draws from.
struct alignas(16) JBitmapData
{
    int mWidth = 0;
    int mHeight = 0;
    int mRefCount = 1;
    bool mHasPremultiplied = false;

    size_t PixelBytes() const { return size_t(mWidth) * size_t(mHeight) * 4; }
    uint8_t* Pixels() { return reinterpret_cast<uint8_t*>(this + 1); }
    uint8_t* PremultipliedPixels() { return mHasPremultiplied ? Pixels() + PixelBytes() : Pixels(); }

    // Null when the size is refused or memory runs out; sizes are clamped at 0.
    static JBitmapData* Create(int width, int height, bool withPremultiplied);
    static void Destroy(JBitmapData* data);
};

// A 32-bit image whose copies share one block until one of them is about to
// change it (copy on write). Bitmaps belong to the GUI thread: the reference
// count is not atomic.
class VIEWKIT_API JBitmap : public JPaintDevice
{
public:
    // Every bitmap goes through cairo, which takes at most 32767 pixels a
    // side; the pixel count bounds one block at 256 MiB per array.
    static constexpr int MaxSide = 32767;
    static constexpr int64_t MaxPixels = int64_t(1) << 26;
    // Decoders ask this with the sizes a file announces before allocating.
    static bool IsSizeAllowed(int64_t width, int64_t height);

    JBitmap() = default;
    // Negative sizes are taken as 0; a size IsSizeAllowed refuses gives an
    // empty bitmap. The pixels are not cleared.
    JBitmap(int width, int height, bool withPremultiplied);
    JBitmap(const JBitmap& other);
    JBitmap& operator=(const JBitmap& other);
    ~JBitmap() override;

    bool IsEmpty() const { return mData == nullptr; }
    int Width() const { return mData ? mData->mWidth : 0; }
    int Height() const { return mData ? mData->mHeight : 0; }
    bool HasPremultiplied() const { return mData && mData->mHasPremultiplied; }
    // Straight pixels; null for an empty bitmap.
    uint8_t* Pixel() { return mData ? mData->Pixels() : nullptr; }
    const uint8_t* Pixel() const { return mData ? mData->Pixels() : nullptr; }
    // The pixels to draw: the premultiplied copy when there is one, else the
    // straight pixels.
    uint8_t* Premultiplied() { return mData ? mData->PremultipliedPixels() : nullptr; }
    const uint8_t* Premultiplied() const { return mData ? mData->PremultipliedPixels() : nullptr; }

    void IncreaseRef();
    void DecreaseRef();
    // Gives a shared block's bitmap a private copy; an unshared block stays.
    void CopyOnWrite(bool withPremultiplied);
    // Recomputes the premultiplied copy from the straight pixels, making room
    // for it when the block has none.
    void PremultiplyAlpha();
    // keepAlpha: every pixel with the red, green and blue of from takes those
    // of to and keeps its alpha; else only pixels equal to from become to.
    void ReplaceColor(JColor from, JColor to, bool keepAlpha);

    // Describes the straight pixels (after detaching a shared block).
    void GetPaintBuffer(JPaintBuffer* buffer) override;

private:
    JBitmapData* mData = nullptr;
};
