// The painter's shapes against ImageMagick's drawing of the same
// geometry. ImageMagick puts integer coordinates at pixel centres, so a
// cairo edge at x is ImageMagick's x - 0.5. The two antialias differently:
// edge pixels may differ a lot, but no pixel may be inside one shape and
// outside the other, and the average difference stays small.

#include "Canvas.h"
#include <support/TestEnvironment.h>

#include <viewkit/JPainter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Both the canvas and the ImageMagick image have this size in device pixels, so they can be
// compared pixel for pixel. The shapes are scaled into it.
constexpr int Width = 240;
constexpr int Height = 160;

// With a stroke width the shape is outlined instead of filled.
std::vector<unsigned char> MagickAlpha(const std::string& draw, int strokeWidth = 0)
{
    // Every call writes to the same file, so each drawing replaces the one before it.
    const std::string raw = MakeTestFolder("magick") + "/shape.raw";
    // Any non-zero stroke width selects an outline. Zero selects a white fill with no stroke.
    const std::string paint = strokeWidth
                                  ? "-fill none -stroke white -strokewidth " + std::to_string(strokeWidth)
                                  : std::string("-fill white -stroke none");
    // ImageMagick draws on a transparent image (xc:none) and writes raw RGBA with 8 bits per
    // channel. The draw string is single-quoted for the shell.
    const std::string command = "convert -size " + std::to_string(Width) + "x" + std::to_string(Height) +
                                " xc:none " + paint + " -draw '" + draw + "' -depth 8 RGBA:" + raw;
    // A non-zero exit status is reported together with the command. A missing or short file then
    // fails the size assertion in ExpectCloseTo.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream file(raw, std::ios::binary);
    std::vector<unsigned char> rgba{std::istreambuf_iterator<char>(file), {}};
    std::vector<unsigned char> alpha;
    // Keeps byte 3 of each 4-byte RGBA pixel, which is the alpha. A 240 x 160 image gives 153600
    // bytes and 38400 alpha values.
    for (size_t i = 3; i < rgba.size(); i += 4)
        alpha.push_back(rgba[i]);
    return alpha;
}

// Every format gets all six doubles, and it uses only as many as it names. Text longer than 199
// characters is cut off.
std::string Format(const char* format, double a, double b, double c, double d, double e = 0, double f = 0)
{
    char text[200];
    std::snprintf(text, sizeof text, format, a, b, c, d, e, f);
    return text;
}

// Outlines have more edge pixels, whose antialiasing differs between the two,
// so their average may be higher; a shape one pixel off gives far more.
void ExpectCloseTo(const Canvas& canvas, const std::vector<unsigned char>& magick, int minimumPainted = 1000,
                   double meanLimit = 2.0)
{
    // One alpha byte is expected per canvas pixel, in row order.
    ASSERT_EQ(magick.size(), size_t(Width) * Height);
    double total = 0;
    int worst = 0, painted = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const int ours = canvas.AlphaAt(x, y);
            const int difference = std::abs(ours - magick[size_t(y) * Width + x]);
            total += difference;
            worst = std::max(worst, difference);
            // Only fully opaque pixels of the painter's drawing count here. This proves the shape
            // was drawn at all.
            painted += ours == 255;
        }
    }
    EXPECT_GT(painted, minimumPainted);
    // A pixel that is 255 in one image and 0 in the other differs by 255 and fails this limit.
    // Antialiased edges stay below it.
    EXPECT_LT(worst, 192);
    // This is the mean over all 38400 pixels, including the empty background.
    EXPECT_LT(total / (Width * Height), meanLimit);
}

// Rounds a logical value to device pixels, with halves rounded away from zero. For example, S(10,
// 1.25) = lround(12.5) = 13.
int S(double value, double scale)
{
    return int(std::lround(value * scale));
}

TEST(JPainterShapes, RoundedRectangleMatchesImageMagick)
{
    const JRect rect{10, 10, 109, 79};
    for (double scale : {1.0, 1.25, 1.5}) {
        for (int radius : {5, 12}) {
            SCOPED_TRACE(scale);
            SCOPED_TRACE(radius);
            Canvas canvas(Width, Height, scale);
            {
                JPainter painter(&canvas.buffer);
                painter.FillRoundedRect(rect, radius, 0xFFFFFFFF);
            }
            // At scale 1.25, x = S(10, 1.25) = 13, so ImageMagick's corner goes at 12.5 to match a
            // cairo edge at 13.
            const double x = S(rect.left, scale), y = S(rect.top, scale);
            const double w = S(rect.Width(), scale), h = S(rect.Height(), scale), r = S(radius, scale);
            ExpectCloseTo(canvas, MagickAlpha(Format("roundrectangle %g,%g %g,%g %g,%g", x - 0.5, y - 0.5,
                                                     x + w - 0.5, y + h - 0.5, r, r)));
        }
    }
}

TEST(JPainterShapes, EllipseAndCircleMatchImageMagick)
{
    const JPoint centre{70, 50};
    struct Case
    {
        int rx, ry;
    };
    for (double scale : {1.0, 1.25, 1.5}) {
        for (Case c : {Case{40, 25}, Case{30, 30}, Case{12, 40}}) {
            SCOPED_TRACE(scale);
            SCOPED_TRACE(c.rx);
            Canvas canvas(Width, Height, scale);
            {
                JPainter painter(&canvas.buffer);
                painter.FillEllipse(centre, c.rx, c.ry, 0xFFFFFFFF);
            }
            // At scale 1.5 the centre (70, 50) becomes (105, 75), and ImageMagick gets (104.5,
            // 74.5).
            const double cx = S(centre.x, scale) - 0.5, cy = S(centre.y, scale) - 0.5;
            // The last two arguments draw the full arc from 0 to 360 degrees.
            ExpectCloseTo(canvas, MagickAlpha(Format("ellipse %g,%g %g,%g 0,360", cx, cy, S(c.rx, scale),
                                                     S(c.ry, scale))));
        }
    }
}

// Outlines lie inside the shape by the pen width (logical), stroked with the
// pen width scaled and rounded.
TEST(JPainterShapes, OutlinesMatchImageMagick)
{
    const int pen = 2;
    for (double scale : {1.0, 1.25, 1.5}) {
        SCOPED_TRACE(scale);
        // This is the stroke width in device pixels. At scale 1.25, lround(2.5) gives 3.
        const int line = int(std::lround(pen * scale));
        struct Ellipse
        {
            int rx, ry;
        };
        for (Ellipse e : {Ellipse{30, 30}, Ellipse{40, 25}}) {
            SCOPED_TRACE(e.rx);
            Canvas canvas(Width, Height, scale);
            {
                JPainter painter(&canvas.buffer);
                painter.SetPen(0xFFFFFFFF, pen);
                painter.DrawEllipse({70, 50}, e.rx, e.ry);
            }
            const double cx = S(70, scale) - 0.5, cy = S(50, scale) - 0.5;
            // Outlines have few opaque pixels, so fewer painted pixels (50) and a higher mean
            // (4.0) are allowed. The radii shrink by the logical pen before scaling: rx 30 at
            // scale 1.5 becomes S(28, 1.5) = 42.
            ExpectCloseTo(canvas,
                          MagickAlpha(Format("ellipse %g,%g %g,%g 0,360", cx, cy, S(e.rx - pen, scale),
                                             S(e.ry - pen, scale)),
                                      line),
                          50, 4.0);
        }

        const JRect rect{10, 10, 109, 79};
        const int radius = 12;
        Canvas canvas(Width, Height, scale);
        {
            JPainter painter(&canvas.buffer);
            painter.SetPen(0xFFFFFFFF, pen);
            painter.DrawRoundedRect(rect, radius);
        }
        const double x = S(rect.left, scale), y = S(rect.top, scale);
        const double w = S(rect.Width(), scale), h = S(rect.Height(), scale), r = S(radius, scale);
        // The corners move inward by pen after scaling and get the half-pixel shift. The corner
        // radius stays r.
        ExpectCloseTo(canvas,
                      MagickAlpha(Format("roundrectangle %g,%g %g,%g %g,%g", x + pen - 0.5, y + pen - 0.5,
                                         x + w - pen - 0.5, y + h - pen - 0.5, r, r),
                                  line),
                      50, 4.0);
    }
}

} // namespace
