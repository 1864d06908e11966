/*
 * Tests JPainter's fills, strokes, shadows and image drawing on JBitmaps and on a Canvas, whose
 * buffer is painted in logical coordinates and scaled by the canvas scale. Most tests paint inside
 * an inner block, so the painter has ended before the pixels are read. The checks use exact
 * pixels, whole-box coverage or equality with a simpler primitive. Rectangles are inclusive at
 * both ends, and position and size are scaled and rounded separately; several expected boxes
 * depend on this.
 */
#include "Canvas.h"

#include <viewkit/JBitmap.h>
#include <viewkit/JPainter.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr JColor Red = 0xFFFF0000;
// The scales tried where a result must hold at both whole and fractional scaling.
constexpr double Scales[] = {1.0, 1.25, 1.5};

// The set of fully painted pixels must be exactly the box.
void ExpectBox(const Canvas& canvas, int x, int y, int width, int height, uint32_t colour)
{
    for (int py = 0; py < canvas.height; ++py) {
        for (int px = 0; px < canvas.width; ++px) {
            const bool inside = px >= x && px < x + width && py >= y && py < y + height;
            ASSERT_EQ(canvas.At(px, py), inside ? colour : 0u) << px << "," << py;
        }
    }
}

TEST(JPainter, RectanglePositionAndSizeRoundOnTheirOwn)
{
    struct Case
    {
        double scale;
        JRect rect;
        int x, y, width, height;
    };
    // Position and size each go through value * scale with halves rounding up. At 1.25, {3, 2, 8,
    // 5} is 6 by 4 logical, giving x 3.75 -> 4, y 2.5 -> 3, width 7.5 -> 8 and height 5. At 1.5,
    // {3, 3, 5, 4} gives x 4.5 -> 5 and width 4.5 -> 5.
    const Case cases[] = {
        {1.0, {1, 1, 2, 2}, 1, 1, 2, 2},  {1.5, {1, 1, 2, 2}, 2, 2, 3, 3}, {1.25, {1, 1, 2, 2}, 1, 1, 3, 3},
        {1.25, {3, 2, 8, 5}, 4, 3, 8, 5}, {1.5, {3, 3, 5, 4}, 5, 5, 5, 3}, {1.25, {2, 6, 2, 7}, 3, 8, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        Canvas canvas(20, 20, c.scale);
        {
            JPainter painter(&canvas.buffer);
            painter.FillRect(c.rect, Red);
        }
        ExpectBox(canvas, c.x, c.y, c.width, c.height, Red);
    }
}

TEST(JPainter, OriginTranslationAndClipAreScaled)
{
    Canvas canvas(30, 30, 1.5);
    canvas.buffer.mOrigin = {3, 1};
    canvas.buffer.mClip = {0, 0, 9, 9};
    {
        JPainter painter(&canvas.buffer);
        painter.Translate(1, 1);
        painter.SetClipRect({0, 0, 3, 3});
        // The fill covers everything, so the box is set by the clip alone; the 4 by 4 logical clip
        // becomes 6 by 6 at scale 1.5.
        painter.FillRect({-5, -5, 50, 50}, Red);
    }
    // Origin (3, 1) plus translation (1, 1), each scaled on its own: (5 + 2, 2 + 2).
    ExpectBox(canvas, 7, 4, 6, 6, Red);
}

TEST(JPainter, EmptyClipLetsNothingThrough)
{
    Canvas canvas(10, 10);
    // An empty clip on the buffer must block even a fill that lies inside the canvas.
    canvas.buffer.mClip = {};
    {
        JPainter painter(&canvas.buffer);
        painter.FillRect({0, 0, 9, 9}, Red);
    }
    EXPECT_TRUE(canvas.IsBlank());
}

TEST(JPainter, RoundedFillWithRadiusZeroEqualsFillRect)
{
    for (double scale : Scales) {
        Canvas plain(40, 40, scale), rounded(40, 40, scale);
        {
            JPainter painter(&plain.buffer);
            painter.FillRect({3, 5, 17, 11}, 0x80336699);
        }
        {
            JPainter painter(&rounded.buffer);
            painter.FillRoundedRect({3, 5, 17, 11}, 0, 0x80336699);
        }
        // Compared pixel for pixel with a half-transparent colour, so blending differences also
        // show.
        EXPECT_EQ(plain.pixels, rounded.pixels) << scale;
        EXPECT_FALSE(plain.IsBlank());
    }
}

TEST(JPainter, RoundedOutlineWithRadiusZeroEqualsDrawRect)
{
    for (double scale : Scales) {
        Canvas plain(40, 40, scale), rounded(40, 40, scale);
        {
            JPainter painter(&plain.buffer);
            painter.SetPen(Red, 2);
            painter.DrawRect({3, 5, 17, 11});
        }
        {
            JPainter painter(&rounded.buffer);
            painter.SetPen(Red, 2);
            painter.DrawRoundedRect({3, 5, 17, 11}, 0);
        }
        EXPECT_EQ(plain.pixels, rounded.pixels) << scale;
    }
}

TEST(JPainter, TransparentPenOrColourDrawsNothing)
{
    Canvas canvas(40, 40, 1.5);
    {
        JPainter painter(&canvas.buffer);
        // Drawn before any SetPen; the blank check at the end requires the default pen to paint
        // nothing.
        painter.DrawLine(0, 0, 20, 20);
        painter.DrawRect({1, 1, 20, 20});
        painter.DrawRoundedRect({1, 1, 20, 20}, 4);
        painter.DrawEllipse({10, 10}, 5, 7);
        // A pen whose top byte is 0 is fully transparent, as are the fill colours below.
        painter.SetPen(0x00FFFFFF, 3);
        painter.DrawLine(0, 0, 20, 20);
        painter.FillRect({1, 1, 20, 20}, 0x00FF0000);
        painter.FillRoundedRect({1, 1, 20, 20}, 3, 0x00FF0000);
        painter.FillEllipse({10, 10}, 4, 4, 0x00FF0000);
    }
    EXPECT_TRUE(canvas.IsBlank());
}

TEST(JPainter, LineIsStrokedWithTheScaledPen)
{
    Canvas canvas(20, 20);
    {
        JPainter painter(&canvas.buffer);
        painter.SetPen(Red, 2);
        painter.DrawLine(2, 10, 18, 10);
    }
    // No half-pixel offset: a 2-pixel pen on y = 10 covers rows 9 and 10.
    EXPECT_EQ(canvas.At(10, 9), Red.Value());
    EXPECT_EQ(canvas.At(10, 10), Red.Value());
    EXPECT_EQ(canvas.At(10, 8), 0u);
    EXPECT_EQ(canvas.At(10, 11), 0u);
}

TEST(JPainter, EllipseStrokeKeepsThePenWidth)
{
    Canvas canvas(100, 60);
    {
        JPainter painter(&canvas.buffer);
        painter.SetPen(Red, 1);
        painter.DrawEllipse({50, 30}, 40, 10);
    }
    // The inset ellipse has radii 39 and 9: its stroke along the top at the
    // centre column is about one pixel thick, not stretched by the 39x scale.
    int painted = 0;
    for (int y = 0; y < 30; ++y)
        painted += canvas.AlphaAt(50, y) > 0;
    EXPECT_GE(painted, 1);
    EXPECT_LE(painted, 2);
    // The centre lies inside the ring and stays clear, while the inset left edge at x = 11 is
    // painted.
    EXPECT_EQ(canvas.At(50, 30), 0u);
    EXPECT_GT(canvas.AlphaAt(50 - 39, 30), 0);
}

TEST(JPainter, DegenerateEllipseDoesNotBreakLaterPainting)
{
    Canvas canvas(20, 20);
    {
        JPainter painter(&canvas.buffer);
        // A zero x radius must paint nothing and leave the painter working, so the later fill is
        // the only box.
        painter.FillEllipse({5, 5}, 0, 4, Red);
        painter.FillRect({10, 10, 11, 11}, Red);
    }
    ExpectBox(canvas, 10, 10, 2, 2, Red);
}

// Coverage of pixel column [c, c + 1) by a vertical stroke centred at x.
double Coverage(int c, double x, double width)
{
    // Overlap of [c, c + 1) with [x - width/2, x + width/2], from 0 to 1; for example, c = 20, x =
    // 21 and width 2 give 21 - 20 = 1.
    return std::max(0.0, std::min(c + 1.0, x + width / 2) - std::max(double(c), x - width / 2));
}

TEST(JPainter, ShadowRingsDarkenInwardsByTheirAlpha)
{
    const int radius = 10;
    for (double scale : Scales) {
        SCOPED_TRACE(scale);
        Canvas canvas(120, 200, scale);
        const JRect rect{4, 4, 70, 120};
        {
            JPainter painter(&canvas.buffer);
            painter.DrawShadow(rect, radius);
        }
        // Along the middle row each ring's left side is a vertical stroke at
        // its scaled left plus the inset of one (the pen width), with the
        // scaled pen width; the rings compose with OVER.
        const int row = int(std::lround(62 * scale));
        const double lineWidth = std::round(scale);
        for (int column = 0; column < int(30 * scale); ++column) {
            double clear = 1.0;
            for (int i = radius; i >= 1; --i) {
                // Ring i = radius, the outermost, has alpha 0.005, and ring 1, nine pixels in, has
                // 0.05, so the shadow darkens towards the rectangle.
                const double alpha = 0.05 * (radius + 1 - i) / radius;
                // At scale 1.5 ring 1 is at lround(13 * 1.5) + 1 = 21, so with width 2 it fully
                // covers columns 20 and 21.
                const double x = std::lround((rect.left + radius - i) * scale) + 1.0;
                // Each ring leaves 1 - alpha * coverage of what shows through, which is how OVER
                // stacks.
                clear *= 1.0 - alpha * Coverage(column, x, lineWidth);
            }
            // The tolerance of 1.5 out of 255 allows for rounding in the painter's alpha.
            EXPECT_NEAR(canvas.AlphaAt(column, row), (1.0 - clear) * 255.0, 1.5) << column;
        }
        // Column 40, scaled, lies inside the rectangle past all rings and stays clear.
        EXPECT_EQ(canvas.At(int(40 * scale), row), 0u);
    }
}

TEST(JPainter, ShadowOfRadiusZeroDrawsNothing)
{
    Canvas canvas(40, 40);
    {
        JPainter painter(&canvas.buffer);
        painter.DrawShadow({0, 0, 39, 39}, 0);
        // Zero and negative radii both draw nothing.
        painter.DrawShadow({0, 0, 39, 39}, -3);
    }
    EXPECT_TRUE(canvas.IsBlank());
}

JBitmap SolidBitmap(int width, int height, uint32_t colour)
{
    JBitmap bitmap(width, height, false);
    // The pixels are written as 32-bit words, one per pixel.
    auto* pixels = reinterpret_cast<uint32_t*>(bitmap.Pixel());
    for (int i = 0; i < width * height; ++i)
        pixels[i] = colour;
    return bitmap;
}

TEST(JPainter, CentredImageKeepsItsSize)
{
    Canvas canvas(30, 30);
    {
        JPainter painter(&canvas.buffer);
        // The rectangle is {3, 4, 11, 6} inclusive, so 9 by 3 for a 4 by 3 bitmap.
        painter.DrawImage({3, 4, 3 + 4 + 5 - 1, 4 + 3 - 1}, SolidBitmap(4, 3, 0xFF00FF00), JPainter::Center);
    }
    // Five pixels wider than the bitmap: two pixels from the left edge.
    ExpectBox(canvas, 5, 4, 4, 3, 0xFF00FF00);
}

TEST(JPainter, CentredImageLargerThanTheRectangleExtendsBeyondIt)
{
    Canvas canvas(30, 30);
    {
        JPainter painter(&canvas.buffer);
        // A 2 by 2 rectangle and a 6 by 6 bitmap: the image starts (2 - 6) / 2 = -2 from the
        // rectangle's left and top, at 8.
        painter.DrawImage({10, 10, 11, 11}, SolidBitmap(6, 6, 0xFF00FF00), JPainter::Center);
    }
    ExpectBox(canvas, 8, 8, 6, 6, 0xFF00FF00);
}

TEST(JPainter, ImageAtPointIsStretchedToTheScaledBox)
{
    Canvas canvas(30, 30, 1.5);
    {
        JPainter painter(&canvas.buffer);
        // At scale 1.5 the point (2, 2) becomes (3, 3) and the 4 by 4 bitmap is stretched to 6 by
        // 6.
        painter.DrawImage(JPoint{2, 2}, SolidBitmap(4, 4, 0xFF0000FF));
    }
    ExpectBox(canvas, 3, 3, 6, 6, 0xFF0000FF);
}

TEST(JPainter, ImageIsDrawnFromItsPremultipliedCopy)
{
    JBitmap bitmap = SolidBitmap(2, 2, 0x80FFFFFF);
    // The canvas must end with the premultiplied value 0x80808080 at (1, 1), so the premultiplied
    // pixels are drawn as they are.
    bitmap.PremultiplyAlpha();
    Canvas canvas(4, 4);
    {
        JPainter painter(&canvas.buffer);
        painter.DrawImage(JPoint{1, 1}, bitmap);
        // An empty bitmap and a 0-wide one both draw nothing, leaving (0, 0) clear.
        painter.DrawImage(JPoint{0, 0}, JBitmap());
        painter.DrawImage(JPoint{0, 0}, JBitmap(0, 3, false));
    }
    EXPECT_EQ(canvas.At(1, 1), 0x80808080u);
    EXPECT_EQ(canvas.At(0, 0), 0u);
}

TEST(JPainter, PaintingOnABitmapUsesItsWholeArea)
{
    JBitmap bitmap = SolidBitmap(5, 4, 0);
    // copy is taken before painting; the test requires painting on bitmap to leave copy unchanged.
    JBitmap copy = bitmap;
    {
        JPainter painter(&bitmap);
        painter.FillRect({-10, -10, 100, 100}, Red);
    }
    // Index 19 is the last pixel of the 5 by 4 bitmap, so the oversize fill reaches the whole
    // bitmap.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(bitmap.Pixel())[19], Red.Value());
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(copy.Pixel())[19], 0u);
}

TEST(JPainter, EmptyBitmapIsADeviceThatDrawsNothing)
{
    JBitmap empty;
    // A painter on an empty bitmap must accept fills and strokes and leave the bitmap empty.
    JPainter painter(&empty);
    painter.FillRect({0, 0, 10, 10}, Red);
    painter.SetPen(Red);
    painter.DrawLine(0, 0, 5, 5);
    EXPECT_TRUE(empty.IsEmpty());
}

} // namespace
