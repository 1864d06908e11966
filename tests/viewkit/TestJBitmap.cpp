/*
 * Tests the reference-counted bitmap: its empty state, its size limits, shared pixel blocks that
 * detach on write, and an optional premultiplied buffer kept beside the straight pixels. Pixels
 * are four bytes each and are read here as 32-bit values with alpha in the top byte. The reading
 * helpers use memcpy, so they need no aligned access.
 */
#include <viewkit/JBitmap.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

uint32_t* Pixels(JBitmap& bitmap)
{
    return reinterpret_cast<uint32_t*>(bitmap.Pixel());
}

uint32_t PixelAt(const JBitmap& bitmap, int index)
{
    uint32_t value;
    std::memcpy(&value, bitmap.Pixel() + index * 4, 4);
    return value;
}

uint32_t PremultipliedAt(const JBitmap& bitmap, int index)
{
    uint32_t value;
    std::memcpy(&value, bitmap.Premultiplied() + index * 4, 4);
    return value;
}

// Fills every pixel through Pixel(). withPremultiplied is passed on to the constructor.
JBitmap Filled(int width, int height, uint32_t colour, bool withPremultiplied = false)
{
    JBitmap bitmap(width, height, withPremultiplied);
    for (int i = 0; i < width * height; ++i)
        Pixels(bitmap)[i] = colour;
    return bitmap;
}

// Every operation on an empty bitmap is expected to leave it empty with null buffers.
TEST(JBitmap, EmptyBitmapHasNothing)
{
    JBitmap empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), 0);
    EXPECT_EQ(empty.Pixel(), nullptr);
    EXPECT_EQ(empty.Premultiplied(), nullptr);
    empty.IncreaseRef();
    empty.DecreaseRef();
    empty.CopyOnWrite(true);
    empty.PremultiplyAlpha();
    empty.ReplaceColor(0, 1, false);
    EXPECT_TRUE(empty.IsEmpty());
}

// A negative side becomes 0, yet the bitmap is not reported empty, since its height is 3.
TEST(JBitmap, NegativeSizeIsTakenAsZero)
{
    JBitmap bitmap(-5, 3, false);
    EXPECT_FALSE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 3);
}

// Sides above 32767 and negative sides fail. 8192 x 8192 passes while 8193 x 8192 fails, so the
// area has its own bound. Even INT64_MAX on both sides is refused. Constructing past the limits
// gives an empty bitmap.
TEST(JBitmap, SizesAreBoundedBeforeAllocating)
{
    struct Case
    {
        int64_t width, height;
        bool allowed;
    };
    const Case cases[] = {
        {32767, 1, true},
        {32768, 1, false},
        {1, 32768, false},
        {8192, 8192, true},
        {8193, 8192, false},
        {32767, 32767, false},
        {-1, 5, false},
        {0, 0, true},
        {int64_t(1) << 32, 1, false},
        {INT64_MAX, INT64_MAX, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JBitmap::IsSizeAllowed(c.width, c.height), c.allowed) << c.width << "x" << c.height;
    EXPECT_TRUE(JBitmap(40000, 2, false).IsEmpty());
    EXPECT_TRUE(JBitmap(30000, 30000, true).IsEmpty());
}

// Copying shares the block, and GetPaintBuffer detaches the copy first. For 3 x 2 the stride is 12
// bytes and the clip is the whole bitmap, inclusive: {0, 0, 2, 1}.
TEST(JBitmap, CopiesSharePixelsAndPaintingDetaches)
{
    JBitmap original = Filled(3, 2, 0xFF112233);
    JBitmap copy = original;
    EXPECT_EQ(copy.Pixel(), original.Pixel());

    JPaintBuffer buffer;
    copy.GetPaintBuffer(&buffer);
    EXPECT_NE(copy.Pixel(), original.Pixel());
    EXPECT_EQ(buffer.mData, copy.Pixel());
    EXPECT_EQ(buffer.mWidth, 3);
    EXPECT_EQ(buffer.mHeight, 2);
    EXPECT_EQ(buffer.mStride, 12);
    EXPECT_EQ(buffer.mClip, (JRect{0, 0, 2, 1}));
    EXPECT_EQ(buffer.mScale, 1.0);
    reinterpret_cast<uint32_t*>(buffer.mData)[0] = 0xFFFFFFFF;
    EXPECT_EQ(PixelAt(original, 0), 0xFF112233u);
    EXPECT_EQ(PixelAt(copy, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(copy, 5), 0xFF112233u);
}

// With one owner, CopyOnWrite and GetPaintBuffer keep the same block, and CopyOnWrite(true) adds
// no premultiplied buffer.
TEST(JBitmap, UnsharedBlockStaysInPlace)
{
    JBitmap bitmap = Filled(2, 2, 0);
    const uint8_t* before = bitmap.Pixel();
    bitmap.CopyOnWrite(true);
    EXPECT_EQ(bitmap.Pixel(), before);
    EXPECT_FALSE(bitmap.HasPremultiplied());
    JPaintBuffer buffer;
    bitmap.GetPaintBuffer(&buffer);
    EXPECT_EQ(buffer.mData, before);
}

TEST(JBitmap, AssignmentAndReferenceCounting)
{
    JBitmap a = Filled(1, 1, 7);
    JBitmap b = Filled(1, 1, 9);
    const uint8_t* pixels = a.Pixel();
    JBitmap& self = a;
    // Self-assignment must keep the block.
    a = self;
    EXPECT_EQ(a.Pixel(), pixels);
    b = a;
    EXPECT_EQ(b.Pixel(), pixels);
    // Dropping a's reference leaves b holding the block with its value.
    a = JBitmap();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(PixelAt(b, 0), 7u);

    // A balanced pair keeps the block alive and in place.
    b.IncreaseRef();
    b.DecreaseRef();
    EXPECT_EQ(b.Pixel(), pixels);
    EXPECT_EQ(PixelAt(b, 0), 7u);
}

// Copy-on-write of a shared block copies the premultiplied buffer only when asked. Without it,
// Premultiplied() falls back to the straight pixels. 0x80FFFFFF premultiplies to 0x80808080.
TEST(JBitmap, CopyOnWriteOfASharedBlockCopiesWhatBothHold)
{
    JBitmap original = Filled(2, 1, 0x80FFFFFF);
    original.PremultiplyAlpha();
    JBitmap withCopy = original, without = original;
    withCopy.CopyOnWrite(true);
    without.CopyOnWrite(false);
    EXPECT_TRUE(withCopy.HasPremultiplied());
    EXPECT_EQ(PremultipliedAt(withCopy, 1), 0x80808080u);
    EXPECT_FALSE(without.HasPremultiplied());
    EXPECT_EQ(PixelAt(without, 1), 0x80FFFFFFu);
    EXPECT_EQ(without.Premultiplied(), without.Pixel());
}

// Each colour byte is scaled by alpha and rounded down: 0x30, 0x80 and 0xC0 at alpha 0x80 give
// 0x18, 0x40 and 0x60, and alpha 0 gives 0. The straight pixels are kept, and the copy taken
// earlier detaches without a premultiplied buffer.
TEST(JBitmap, PremultiplyRoundsDownAndKeepsTheStraightPixels)
{
    JBitmap bitmap = Filled(2, 1, 0x803080C0);
    Pixels(bitmap)[1] = 0x00FFFFFF;
    JBitmap shared = bitmap;
    bitmap.PremultiplyAlpha();
    EXPECT_TRUE(bitmap.HasPremultiplied());
    EXPECT_EQ(PremultipliedAt(bitmap, 0), 0x80184060u);
    EXPECT_EQ(PremultipliedAt(bitmap, 1), 0u);
    EXPECT_EQ(PixelAt(bitmap, 0), 0x803080C0u);
    EXPECT_FALSE(shared.HasPremultiplied());
}

// With keepAlpha, a pixel that matches the colour's RGB at any alpha takes the new RGB and keeps
// its own alpha. Without keepAlpha the whole value must match. A pixel with a different RGB is
// left alone, and the copy taken earlier keeps its pixel. The premultiplied buffer follows the
// change.
TEST(JBitmap, ReplaceColour)
{
    struct Case
    {
        uint32_t pixel;
        bool keepAlpha;
        uint32_t straight;
    };
    const Case cases[] = {
        {0x80FFFFFF, true, 0x803080C0}, {0x80FFFFFF, false, 0x80FFFFFF}, {0xFFFFFFFF, false, 0xFF3080C0},
        {0x00FFFFFF, true, 0x003080C0}, {0x80FFFFFE, true, 0x80FFFFFE},
    };
    for (const Case& c : cases) {
        JBitmap bitmap = Filled(1, 1, c.pixel, true);
        bitmap.PremultiplyAlpha();
        JBitmap untouched = bitmap;
        bitmap.ReplaceColor(0xFFFFFFFF, 0xFF3080C0, c.keepAlpha);
        EXPECT_EQ(PixelAt(bitmap, 0), c.straight) << std::hex << c.pixel;
        EXPECT_EQ(PixelAt(untouched, 0), c.pixel);
    }
    JBitmap bitmap = Filled(1, 1, 0x80FFFFFF, true);
    bitmap.ReplaceColor(0xFFFFFFFF, 0xFF3080C0, true);
    EXPECT_EQ(PremultipliedAt(bitmap, 0), 0x80184060u);
}

// ReplaceColor adds no premultiplied buffer to a bitmap that has none.
TEST(JBitmap, ReplaceColourWithoutPremultipliedCopyAddsNone)
{
    JBitmap bitmap = Filled(1, 1, 0xFFFFFFFF);
    bitmap.ReplaceColor(0xFFFFFFFF, 0xFF000000, true);
    EXPECT_FALSE(bitmap.HasPremultiplied());
    EXPECT_EQ(PixelAt(bitmap, 0), 0xFF000000u);
}

// An empty bitmap clears the data, size and stride and resets the scale to 1, but leaves the
// caller's origin alone.
TEST(JBitmap, EmptyBitmapDescribesNoPixels)
{
    JBitmap empty;
    JPaintBuffer buffer;
    buffer.mOrigin = {4, 5};
    buffer.mClip = {};
    buffer.mScale = 2.0;
    empty.GetPaintBuffer(&buffer);
    EXPECT_EQ(buffer.mData, nullptr);
    EXPECT_EQ(buffer.mWidth, 0);
    EXPECT_EQ(buffer.mStride, 0);
    EXPECT_EQ(buffer.mScale, 1.0);
    EXPECT_EQ(buffer.mOrigin, (JPoint{4, 5}));
}

} // namespace
