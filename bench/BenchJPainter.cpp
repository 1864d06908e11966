/*
 * Times drawing a 1920 x 1080 frame of 96 cards, with and without shadows, through plain cairo
 * calls and through JPainter, each into its own 32-bit pixel buffer. BM_CairoCards stores its mean
 * seconds per frame in gCairoSeconds under the shadow flag. BM_PainterCards, registered after it
 * with the same flag, divides its own mean by that value.
 */
#include <viewkit/JPainter.h>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// A 1920 x 1080 frame filled with 12 x 8 cards, each a rounded rectangle
// (radius 8) with a drop shadow (radius 10), through JPainter and through
// plain cairo calls that draw the same geometry. The painter cases report
// their time as a ratio to the cairo case measured just before them.

namespace {

constexpr int Width = 1920;
constexpr int Height = 1080;
constexpr int Columns = 12;
constexpr int Rows = 8;
// Each card cell is 160 x 135 pixels.
constexpr int CardWidth = Width / Columns;
constexpr int CardHeight = Height / Rows;
constexpr int Radius = 8;
constexpr int Shadow = 10;
constexpr uint32_t Fill = 0xFF2D7FF9;

double gCairoSeconds[2] = {};

// Coordinates are inclusive, so Card(0, 0, 10) is {10, 10, 149, 124}: the cell shrunk by the inset
// on every side.
JRect Card(int column, int row, int inset)
{
    const int left = column * CardWidth, top = row * CardHeight;
    return {left + inset, top + inset, left + CardWidth - 1 - inset, top + CardHeight - 1 - inset};
}

void RoundedPath(cairo_t* cairo, const JRect& rect, double radius, double inset)
{
    constexpr double pi = std::numbers::pi;
    // Arc centres sit radius plus inset inside the rect, with 1 added on the right and bottom
    // because those edges are inclusive. For {10, 10, 149, 124} with radius 8 and inset 0, the
    // centres lie at x 18 and 142 and at y 18 and 117.
    const double left = std::trunc(rect.left + radius + inset), top = std::trunc(rect.top + radius + inset);
    const double right = std::trunc(rect.right + 1 - radius - inset);
    const double bottom = std::trunc(rect.bottom + 1 - radius - inset);
    // Starting a new sub-path keeps cairo from joining this outline to the previous current point.
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, left, top, radius, pi, 3 * pi / 2);
    cairo_arc(cairo, right, top, radius, -pi / 2, 0);
    cairo_arc(cairo, right, bottom, radius, 0, pi / 2);
    cairo_arc(cairo, left, bottom, radius, pi / 2, pi);
    cairo_close_path(cairo);
}

void DrawWithCairo(uint32_t* pixels, bool shadows)
{
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_ARGB32, Width, Height, Width * 4);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_antialias(cairo, CAIRO_ANTIALIAS_BEST);
    cairo_set_line_width(cairo, 1);
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            if (shadows) {
                // Draws ten one-pixel strokes from the outer ring inward. Ring i sits at inset 10
                // - i with radius i, and its alpha rises from 0.005 at i = 10 to 0.05 at i = 1.
                for (int i = Shadow; i >= 1; --i) {
                    cairo_set_source_rgba(cairo, 0, 0, 0, 0.05 * (Shadow + 1 - i) / Shadow);
                    RoundedPath(cairo, Card(column, row, Shadow - i), i, 1);
                    cairo_stroke(cairo);
                }
            }
            // These are the same channels as Fill, which the painter path uses.
            cairo_set_source_rgba(cairo, 0x2D / 255.0, 0x7F / 255.0, 0xF9 / 255.0, 1);
            RoundedPath(cairo, Card(column, row, Shadow), Radius, 0);
            cairo_fill(cairo);
        }
    }
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
}

void DrawWithPainter(uint32_t* pixels, bool shadows)
{
    // The buffer wraps the caller's pixels and clips to the whole frame. As in the cairo path, the
    // shadow takes the full cell and the card is inset by Shadow.
    JPaintBuffer buffer;
    buffer.mData = reinterpret_cast<uint8_t*>(pixels);
    buffer.mWidth = Width;
    buffer.mHeight = Height;
    buffer.mStride = Width * 4;
    buffer.mClip = {0, 0, Width - 1, Height - 1};
    JPainter painter(&buffer);
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            if (shadows)
                painter.DrawShadow(Card(column, row, 0), Shadow);
            painter.FillRoundedRect(Card(column, row, Shadow), Radius, Fill);
        }
    }
}

void BM_CairoCards(benchmark::State& state)
{
    const bool shadows = state.range(0);
    std::vector<uint32_t> pixels(size_t(Width) * Height);
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        DrawWithCairo(pixels.data(), shadows);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(pixels.data());
    }
    // Indexed by the shadow flag, so each painter row compares against the cairo row with the same
    // argument.
    gCairoSeconds[shadows] = seconds / double(state.iterations());
}

void BM_PainterCards(benchmark::State& state)
{
    const bool shadows = state.range(0);
    std::vector<uint32_t> pixels(size_t(Width) * Height);
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        DrawWithPainter(pixels.data(), shadows);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(pixels.data());
    }
    // vs_cairo is left out when the matching cairo row has not run; 6 ms against 4 ms gives 1.5.
    if (gCairoSeconds[shadows] > 0)
        state.counters["vs_cairo"] = seconds / double(state.iterations()) / gCairoSeconds[shadows];
}

} // namespace

BENCHMARK(BM_CairoCards)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterCards)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoCards)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PainterCards)->Arg(1)->Unit(benchmark::kMillisecond);
