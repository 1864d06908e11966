/*
 * Checks the built-in glyph images for their size, their white colour and their shape held in
 * alpha, and checks Recoloured, which makes a copy of a glyph in a given colour through a
 * BitmapCache. A cache entry is made once per exact colour, alpha included, and the glyph's own
 * pixels are left as they were.
 */
#include <viewkit/Resources.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using viewkit::Resources;

namespace {

// Holds a reference to a built-in image with the size it must have.
struct Glyph
{
    const char* name;
    const JImage& image;
    int width, height;
};

const Glyph Glyphs[] = {
    {"close", Resources::Image_ClosButton, 12, 12},
    {"maximize", Resources::Image_MaximizeButton, 12, 12},
    {"minimize", Resources::Image_MinimizeButton, 12, 1},
    {"restore", Resources::Image_RestoreButton, 12, 12},
    {"drop-down", Resources::Image_DropDownIndicator, 11, 9},
    {"check", Resources::Image_CheckIndicator, 16, 16},
    {"up", Resources::Image_UpButton, 9, 6},
    {"down", Resources::Image_DownButton, 9, 6},
};

// Copies four bytes at index*4 with memcpy, read in host byte order; the tests take the top byte
// as alpha.
uint32_t PixelAt(const uint8_t* pixels, int index)
{
    uint32_t value;
    std::memcpy(&value, pixels + index * 4, 4);
    return value;
}

TEST(Resources, GlyphsAreWhiteShapesCarriedByAlpha)
{
    for (const Glyph& glyph : Glyphs) {
        SCOPED_TRACE(glyph.name);
        ASSERT_EQ(glyph.image.Width(), glyph.width);
        ASSERT_EQ(glyph.image.Height(), glyph.height);
        int visible = 0;
        for (int i = 0; i < glyph.width * glyph.height; ++i) {
            const uint32_t pixel = PixelAt(glyph.image.Pixel(), i);
            // Any pixel with non-zero alpha must be pure white.
            if (pixel >> 24) {
                EXPECT_EQ(pixel & 0xFFFFFF, 0xFFFFFFu) << i;
                ++visible;
            }
        }
        EXPECT_GT(visible, 0);
        // The 12x1 minimize bar is fully opaque, so the check that some pixels are transparent is
        // left out for it.
        if (glyph.height > 1) {
            EXPECT_LT(visible, glyph.width * glyph.height);
        }
        // Only glyphs taller than one pixel carry premultiplied data.
        EXPECT_EQ(glyph.image.HasPremultiplied(), glyph.height > 1);
    }
}

TEST(Resources, MinimiseBarIsTwelveOpaqueWhitePixels)
{
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(PixelAt(Resources::Image_MinimizeButton.Pixel(), i), 0xFFFFFFFFu);
}

TEST(Resources, RecolouredGlyphIsMadeOnceAndShared)
{
    Resources::BitmapCache cache;
    const JImage& glyph = Resources::Image_CheckIndicator;
    // Snapshot of the 16x16 RGBA glyph to prove later that recolouring leaves it unchanged.
    const std::vector<uint8_t> before(glyph.Pixel(), glyph.Pixel() + 16 * 16 * 4);
    JBitmap first = Resources::Recoloured(cache, glyph, 0xFF3080C0);
    JBitmap second = Resources::Recoloured(cache, glyph, 0xFF3080C0);
    // Same pointer from two calls means the second call returned the cached bitmap.
    EXPECT_EQ(first.Pixel(), second.Pixel());
    EXPECT_NE(first.Pixel(), glyph.Pixel());
    EXPECT_EQ(cache.Size(), 1);

    for (int i = 0; i < 16 * 16; ++i) {
        const uint32_t original = PixelAt(glyph.Pixel(), i), recoloured = PixelAt(first.Pixel(), i);
        EXPECT_EQ(recoloured >> 24, original >> 24);
        if (original >> 24) {
            EXPECT_EQ(recoloured & 0xFFFFFF, 0x3080C0u);
            const uint32_t alpha = original >> 24;
            // Each channel is scaled by alpha and truncated: at alpha 128, red 0x30 is 48*128/255
            // = 24.
            EXPECT_EQ(PixelAt(first.Premultiplied(), i), alpha << 24 | (0x30 * alpha / 255) << 16 |
                                                             (0x80 * alpha / 255) << 8 |
                                                             (0xC0 * alpha / 255));
        }
    }
    // The built-in glyph keeps its own pixels.
    EXPECT_EQ(std::vector<uint8_t>(glyph.Pixel(), glyph.Pixel() + 16 * 16 * 4), before);
}

TEST(Resources, ColoursDifferingOnlyInAlphaGetTwoEqualEntries)
{
    Resources::BitmapCache cache;
    JBitmap opaque = Resources::Recoloured(cache, Resources::Image_UpButton, 0xFF808080);
    // Colours differing only in alpha make two entries, yet the pixels match since only the RGB
    // part is applied and the glyph's alpha is kept.
    JBitmap translucent = Resources::Recoloured(cache, Resources::Image_UpButton, 0x10808080);
    EXPECT_EQ(cache.Size(), 2);
    EXPECT_NE(opaque.Pixel(), translucent.Pixel());
    // 9*6*4 bytes covers the whole up glyph.
    EXPECT_EQ(std::memcmp(opaque.Pixel(), translucent.Pixel(), 9 * 6 * 4), 0);
}

} // namespace
