/*
 * Compares the library's text measuring and mask rendering with a bare FreeType loop over the same
 * 1 000 generated lines. Texts and Font are built once, on first use, and shared by every
 * benchmark. PlainFreeType is registered first so that it runs first, because it stores the
 * per-iteration time that Timed divides by for x_plain. One iteration of each benchmark covers all
 * 1 000 texts.
 */
#include <viewkit/JFont.h>
#include <viewkit/JFontFace.h>
#include <viewkit/JFontManager.h>
#include <viewkit/JFontMetrics.h>
#include <viewkit/JTextMask.h>

#include <benchmark/benchmark.h>

#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdlib>
#include <vector>

// Measuring and rendering 1,000 texts of 30 characters at 12 px, against a
// plain FreeType loop (load and render each character) over the same texts.
// Rows report "x_plain", their time as a multiple of the plain loop's.

namespace {

constexpr int TextCount = 1000;
constexpr int Size = 12;

// Mixed ASCII and Chinese lines of 30 characters, like grid cells.
const std::vector<JString>& Texts()
{
    // The index mixes i linearly and c quadratically, so lines differ in their order of pieces;
    // for example, i = 0 and c = 2 give (0 + 6 + 4) % 14 = 10, which is the piece "码".
    static const std::vector<JString> texts = [] {
        const char* const pieces[] = {"录", "音", "通", "话", "A", "b", "7",
                                      " ",  "-",  "号", "码", "x", "W", ":"};
        std::vector<JString> result;
        for (int i = 0; i < TextCount; ++i) {
            JString text;
            for (int c = 0; c < 30; ++c)
                text += pieces[(i * 7 + c * 3 + c * c) % std::size(pieces)];
            result.push_back(text);
        }
        return result;
    }();
    return texts;
}

const JFont& Font()
{
    static const JFont font = [] {
        setenv("LANG", "en_US.UTF-8", 1);
        return JFont("Microsoft YaHei", Size, JFont::Normal, 80);
    }();
    return font;
}

double gPlainSeconds = 0;

void PlainFreeType(benchmark::State& state)
{
    const JFontFace* face = Font().Face();
    FT_Library library = nullptr;
    FT_Face ftFace = nullptr;
    // The plain loop opens the same file and face index that the library resolved for the font, so
    // both sides load the same glyphs.
    if (!face || FT_Init_FreeType(&library) ||
        FT_New_Face(library, face->mFile.Data(), face->mIndex, &ftFace)) {
        state.SkipWithError("no font");
        return;
    }
    // A width of 0 tells FreeType to make it equal to the height, so glyphs are 12 px square.
    FT_Set_Pixel_Sizes(ftFace, 0, Size);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (const JString& text : Texts()) {
            long width = 0;
            const auto* bytes = reinterpret_cast<const FcChar8*>(text.Data());
            int remaining = text.ByteCount();
            FcChar32 character = 0;
            // FcUtf8ToUcs4 returns the byte length of one character: 3 for each Chinese piece here
            // and 1 for ASCII. The loop stops on a non-positive length, so an invalid sequence
            // ends the text instead of looping forever.
            for (int length; remaining > 0 && (length = FcUtf8ToUcs4(bytes, &character, remaining)) > 0;
                 bytes += length, remaining -= length)
                if (!FT_Load_Char(ftFace, character, FT_LOAD_RENDER))
                    width += ftFace->glyph->advance.x;
            benchmark::DoNotOptimize(width);
        }
    // Stored per iteration, the same unit Timed computes, so x_plain divides like by like.
    gPlainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                    double(state.iterations());
    FT_Done_Face(ftFace);
    FT_Done_FreeType(library);
}

// Times the whole state loop with its own steady clock rather than the framework's figure, so the
// ratio uses the same wall-clock measure as PlainFreeType.
template <typename Work> void Timed(benchmark::State& state, Work work)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        for (const JString& text : Texts())
            work(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           double(state.iterations());
    if (gPlainSeconds > 0)
        state.counters["x_plain"] = seconds / gPlainSeconds;
}

void MeasureTexts(benchmark::State& state)
{
    JTextMetrics metrics;
    Timed(state, [&](const JString& text) {
        // A new JFontMetrics is built for each text, so its construction counts in every
        // measurement.
        JFontMetrics(Font()).GetTextMetrics(text, metrics, true);
        benchmark::DoNotOptimize(metrics.mWidth);
    });
}

void RenderTextMasks(benchmark::State& state)
{
    Timed(state, [](const JString& text) {
        JTextMask mask;
        // Render runs only when Layout succeeds, and covers the mask's full text width.
        if (mask.Layout(Font(), text))
            mask.Render(0, mask.TextWidth());
        benchmark::DoNotOptimize(mask.Data());
    });
}

BENCHMARK(PlainFreeType)->Unit(benchmark::kMillisecond);
BENCHMARK(MeasureTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderTextMasks)->Unit(benchmark::kMillisecond);

} // namespace
