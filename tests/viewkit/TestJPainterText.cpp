/*
 * Checks JPainter's text drawing by the bounding box of the pixels it inks. The cases are drawing
 * nothing, the default font, alignment, over-wide lines, scaling, clipping and lines wider than a
 * surface can hold. Each test draws into a Canvas through a painter confined to a block, then
 * reads the canvas with InkOf. Each test starts with JFontManager::Init and ends with Fini,
 * through the fixture. The last test writes two PNG samples and reads them back.
 */
#include "Canvas.h"

#include <viewkit/JFont.h>
#include <viewkit/JFontManager.h>
#include <viewkit/JImage.h>
#include <viewkit/JPainter.h>
#include <viewkit/JTextMask.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr JColor Black = 0xFF000000;

// This is the bounding box of every inked pixel, with inclusive edges. It starts inverted, so an
// empty canvas leaves right below left.
struct Ink
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    // The defaulted comparison compares all four edges, which lets EXPECT_EQ compare whole boxes.
    bool operator==(const Ink&) const = default;
};

Ink InkOf(const Canvas& canvas)
{
    Ink ink;
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            // Any non-zero alpha counts, so faint antialiased pixels widen the box too.
            if (canvas.AlphaAt(x, y)) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
            }
        }
    }
    return ink;
}

class JPainterText : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(JFontManager::Init()); }
    void TearDown() override { JFontManager::Fini(); }

    const JFont mFont{"DejaVu Sans", 14, JFont::Normal, 80};
};

TEST_F(JPainterText, NothingToDrawDrawsNothing)
{
    Canvas canvas(200, 40);
    {
        JPainter painter(&canvas.buffer);
        // No pen has been set yet, and the test expects nothing to be drawn.
        painter.DrawText({5, 5}, mFont, "hidden");
        painter.SetPen(Black);
        painter.DrawText({5, 5}, mFont, "");
        // The string starts with the byte 0xFF, which is not valid UTF-8. Here too nothing may be
        // drawn.
        painter.DrawText({5, 5}, mFont, "\xFF valid after");
        painter.DrawText({5, 5}, JFont(), "no default font");
        // An empty string in a rectangle with centring must draw nothing either.
        painter.DrawText(JRect{0, 0, 199, 39}, mFont, "", JAlignCenter);
    }
    EXPECT_TRUE(canvas.IsBlank());
}

TEST_F(JPainterText, EmptyFontStandsForTheDefaultFont)
{
    JFont::SetDefaultFont(mFont);
    Canvas viaDefault(200, 40), direct(200, 40);
    for (auto [canvas, font] : {std::pair{&viaDefault, JFont()}, std::pair{&direct, mFont}}) {
        JPainter painter(&canvas->buffer);
        painter.SetPen(Black);
        painter.DrawText({5, 5}, font, "Default");
    }
    // This makes sure the equality below does not compare two blank canvases.
    EXPECT_FALSE(direct.IsBlank());
    EXPECT_EQ(viaDefault.pixels, direct.pixels);
}

TEST_F(JPainterText, AlignmentMovesTheLineBoxByTheFreeSpace)
{
    const JString text = "Align 对齐";
    JTextMask mask;
    ASSERT_TRUE(mask.Layout(mFont, text));
    const JRect rect{10, 10, 209, 59};
    // This is the free space the alignment cases distribute. Halves use integer division, so a
    // free width of 101 gives 50.
    const int freeX = rect.Width() - mask.TextWidth(), freeY = rect.Height() - mask.Height();
    struct Case
    {
        uint8_t align;
        int dx, dy;
    };
    // Read from the table, bit 8 moves the text right by freeX and 4 together with 8 halves that
    // move. Bit 2 moves it down by freeY and 1 together with 2 halves it. Values without 8 or 2
    // stay at the top-left.
    const Case cases[] = {
        {5, 0, 0},
        {4, 0, 0},
        {1, 0, 0},
        {0, 0, 0},
        {8 | 1, freeX, 0},
        {12 | 1, freeX / 2, 0},
        {7, 0, freeY / 2},
        {4 | 2, 0, freeY},
        {11, freeX, freeY / 2},
        {15, freeX / 2, freeY / 2},
    };
    Canvas reference(260, 80);
    {
        JPainter painter(&reference.buffer);
        painter.SetPen(Black);
        // Drawing at the rectangle's top-left point gives the unaligned box. Every aligned box
        // must be exactly this box moved by whole pixels.
        painter.DrawText(JPoint{rect.left, rect.top}, mFont, text);
    }
    const Ink base = InkOf(reference);
    ASSERT_GE(base.right, base.left);
    for (const Case& c : cases) {
        Canvas canvas(260, 80);
        {
            JPainter painter(&canvas.buffer);
            painter.SetPen(Black);
            painter.DrawText(rect, mFont, text, JAlign(c.align));
        }
        EXPECT_EQ(InkOf(canvas),
                  (Ink{base.left + c.dx, base.top + c.dy, base.right + c.dx, base.bottom + c.dy}))
            << int(c.align);
    }
}

// A line wider than its rectangle shows its beginning, whatever the
// horizontal alignment: centring it would cut both ends, right-aligning it
// its first words.
TEST_F(JPainterText, ALineWiderThanItsRectangleStartsAtItsLeftEdge)
{
    const JString text = "A note longer than its cell 很长的备注";
    const JRect rect{10, 10, 69, 39};
    Canvas reference(400, 50);
    {
        JPainter painter(&reference.buffer);
        painter.SetPen(Black);
        painter.DrawText(JPoint{rect.left, rect.top}, mFont, text);
    }
    const Ink base = InkOf(reference);
    // From the mapping above, these values are left, right, centred, and centred both ways. Only
    // the horizontal ends are compared, because vertical alignment may still move the line.
    for (const uint8_t align : {1, 8 | 1, 12 | 1, 15}) {
        Canvas canvas(400, 50);
        {
            JPainter painter(&canvas.buffer);
            painter.SetPen(Black);
            painter.DrawText(rect, mFont, text, JAlign(align));
        }
        const Ink ink = InkOf(canvas);
        EXPECT_EQ(ink.left, base.left) << int(align);
        EXPECT_EQ(ink.right, base.right) << int(align);
    }
}

TEST_F(JPainterText, TextIsMagnifiedByTheScale)
{
    Ink inks[2];
    int i = 0;
    for (double scale : {1.0, 1.5}) {
        Canvas canvas(400, 100, scale);
        {
            JPainter painter(&canvas.buffer);
            painter.SetPen(Black);
            painter.DrawText({10, 10}, mFont, "Scale 缩放");
        }
        inks[i++] = InkOf(canvas);
    }
    // The sizes at 1.5 must be within 2 device pixels of 1.5 times those at 1.0.
    EXPECT_NEAR(inks[1].right - inks[1].left, 1.5 * (inks[0].right - inks[0].left), 2.0);
    EXPECT_NEAR(inks[1].bottom - inks[1].top, 1.5 * (inks[0].bottom - inks[0].top), 2.0);
    // The origin at x = 10 lands at 15 at scale 1.5, and the gap from the origin to the ink scales
    // too. For ink starting at 11, the expected value is 16.5 ± 1.
    EXPECT_NEAR(inks[1].left, 15 + 1.5 * (inks[0].left - 10), 1.0);
}

TEST_F(JPainterText, ClipBoundsTheText)
{
    Canvas canvas(200, 40);
    {
        JPainter painter(&canvas.buffer);
        painter.SetPen(Black);
        // The run of W's starts left of the clip and runs past its right side, so the ink must
        // stop exactly at columns 20 and 49.
        painter.SetClipRect({20, 0, 49, 39});
        painter.DrawText({5, 5}, mFont, "WWWWWWWWWWWW");
    }
    const Ink ink = InkOf(canvas);
    EXPECT_EQ(ink.left, 20);
    EXPECT_EQ(ink.right, 49);
}

// A line far wider than cairo's 32767-pixel surface limit draws its visible
// part, wherever that part lies in the line.
TEST_F(JPainterText, VeryLongLineDrawsItsVisiblePart)
{
    std::string line;
    // 6000 repetitions give 12000 glyphs. The assertion below checks that the line is more than
    // three times MaxWidth.
    for (int i = 0; i < 6000; ++i)
        line += "W字";
    JTextMask mask;
    ASSERT_TRUE(mask.Layout(mFont, JString(line)));
    ASSERT_GT(mask.TextWidth(), 3 * JTextMask::MaxWidth);

    // These offsets show the line's start, its middle, and its end against the canvas's right edge
    // at 300.
    for (int x : {0, -mask.TextWidth() / 2, 300 - mask.TextWidth()}) {
        SCOPED_TRACE(x);
        Canvas canvas(300, 30, 1.25);
        {
            JPainter painter(&canvas.buffer);
            painter.SetPen(Black);
            painter.DrawText(JPoint{x, 2}, mFont, JString(line));
        }
        const Ink ink = InkOf(canvas);
        // The visible part must reach within 20 pixels of both canvas edges.
        EXPECT_LE(ink.left, 20);
        EXPECT_GE(ink.right, 280);
    }
}

// Builds a square bitmap whose alpha falls linearly from 255 at the centre to 0 at the radius. Red
// rises with x, and green and blue are fixed. For size 80, pixel (60, 40) is half a radius from
// the centre and gets alpha 127. Each pixel is packed with alpha in the top byte, and the alpha is
// premultiplied into the colours at the end.
JBitmap TranslucentDisc(int size)
{
    JBitmap bitmap(size, size, true);
    auto* pixels = reinterpret_cast<uint32_t*>(bitmap.Pixel());
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double distance = std::hypot(x - size / 2.0, y - size / 2.0) / (size / 2.0);
            const uint32_t alpha = distance >= 1 ? 0 : uint32_t(255 * (1 - distance));
            pixels[y * size + x] = alpha << 24 | uint32_t(x * 255 / size) << 16 | 0x40 << 8 | 0xC0;
        }
    }
    bitmap.PremultiplyAlpha();
    return bitmap;
}

// Leaves painter-sample-100.png and painter-sample-150.png (600 x 400) in the
// build folder for a person to look at.
TEST_F(JPainterText, WritesSampleImages)
{
    const JFont chinese("Microsoft YaHei", 16, JFont::Normal, 80);
    const JBitmap disc = TranslucentDisc(80);
    for (double scale : {1.0, 1.5}) {
        JImage image;
        // This replaces the image's bitmap part with a new 600 x 400 bitmap before the paint
        // buffer is taken from it.
        static_cast<JBitmap&>(image) = JBitmap(600, 400, false);
        JPaintBuffer buffer;
        image.GetPaintBuffer(&buffer);
        buffer.mScale = scale;
        // The clip is in logical pixels. At scale 1.5 it is 0 to 399 by 0 to 265.
        buffer.mClip = {0, 0, int(600 / scale) - 1, int(400 / scale) - 1};
        {
            JPainter painter(&buffer);
            // Everything lies within the 400 x 266 logical pixels that scale 1.5 shows.
            painter.FillRect({0, 0, 599, 399}, 0xFFFFFFFF);
            painter.DrawShadow({10, 10, 169, 99}, 10);
            painter.FillRoundedRect({20, 20, 159, 89}, 8, 0xFF2D7FF9);
            painter.SetPen(0xFFE81123, 2);
            painter.DrawRoundedRect({180, 20, 289, 89}, 12);
            painter.DrawEllipse({70, 140}, 55, 28);
            painter.FillEllipse({190, 140}, 30, 30, 0xC0309030);
            painter.SetPen(0xFF404040, 1);
            painter.DrawRect({300, 20, 349, 69});
            painter.DrawLine(20, 186, 380, 186);
            painter.DrawImage(JPoint{250, 100}, disc);
            painter.SetPen(0xFF202020);
            painter.DrawText(JPoint{20, 192}, chinese, "录音设备 通话记录 Call recorder");
            painter.DrawText(JRect{20, 215, 389, 237}, mFont, "Latin text, centred: 0123456789",
                             JAlignCenter);
            painter.SetPen(0xFF2D7FF9);
            painter.DrawText(JRect{20, 238, 389, 262}, chinese, "右对齐的中文 right", JAlign(11));
        }
        const std::string path =
            std::string(PARLON_BUILD_DIR) + "/painter-sample-" + std::to_string(int(scale * 100)) + ".png";
        ASSERT_TRUE(image.Save(JString(path), JImage::PNG)) << path;
        // Reading the file back checks that it was written as a decodable PNG of the right size.
        JImage reloaded{JString(path)};
        EXPECT_EQ(reloaded.Width(), 600);
        EXPECT_EQ(reloaded.Height(), 400);
    }
}

} // namespace
