/*
 * Checks that JFontMetrics measures text the way plain FreeType does, including characters drawn
 * from a fallback face, and checks its flag for trimming the first glyph's left bearing, empty and
 * invalid UTF-8, the default font and ElidedText. PlainFreeTypeWidth is the reference: it decodes
 * UTF-8 with fontconfig's FcUtf8ToUcs4, opens each face with FreeType at the pixel size and sums
 * the rounded advances.
 */
#include "FontLocale.h"

#include <viewkit/JFont.h>
#include <viewkit/JFontFace.h>
#include <viewkit/JFontManager.h>
#include <viewkit/JFontMetrics.h>

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

namespace {

// The width of a line measured with FreeType alone: whole-pixel outline
// advances, less the first glyph's left bearing. A character the face lacks
// is measured in the face the font manager falls back to for it (which face
// that is, TestJFont checks against fontconfig's tools).
int PlainFreeTypeWidth(const JFontFace& face, int size, const char* text)
{
    FT_Library library = nullptr;
    // Returning -1 on any FreeType failure makes the caller's equality check fail.
    if (FT_Init_FreeType(&library))
        return -1;
    // Opens one face record at the test's pixel size; the caller owns the returned face and must
    // close it.
    auto open = [&](const JFontFace& record) {
        FT_Face opened = nullptr;
        if (FT_New_Face(library, record.mFile.Data(), record.mIndex, &opened))
            return FT_Face(nullptr);
        FT_Set_Pixel_Sizes(opened, 0, FT_UInt(size));
        return opened;
    };
    FT_Face ftFace = open(face);
    if (!ftFace) {
        FT_Done_FreeType(library);
        return -1;
    }
    int width = 0;
    bool first = true;
    const auto* bytes = reinterpret_cast<const FcChar8*>(text);
    int remaining = int(strlen(text));
    FcChar32 character = 0;
    // FcUtf8ToUcs4 returns the bytes it consumed, or a non-positive value on an invalid sequence,
    // which ends the loop just as JFontMetrics stops measuring there.
    for (int length; remaining > 0 && (length = FcUtf8ToUcs4(bytes, &character, remaining)) > 0;
         bytes += length, remaining -= length) {
        FT_Face measured = ftFace;
        const JFontFace* fallback = nullptr;
        // A character is measured in another face only when the base face has no glyph for it and
        // the manager knows a fallback; otherwise the base face measures it anyway.
        if (FT_Get_Char_Index(ftFace, character) == 0 &&
            (fallback = JFontManager::FallbackFace(&face, character)) != nullptr)
            measured = open(*fallback);
        // FT_LOAD_NO_BITMAP forces the outline over embedded bitmaps, and rendering fills
        // bitmap_left; a character that fails to load adds nothing and does not count as the
        // first.
        if (measured && !FT_Load_Char(measured, character, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP)) {
            width += int((measured->glyph->advance.x + 32) >> 6);
            // A first advance of 12 with bitmap_left 2 adds 10.
            if (first)
                width -= measured->glyph->bitmap_left;
            first = false;
        }
        // Each fallback face is opened and closed for one character, while the base face stays
        // open until the end.
        if (measured && measured != ftFace)
            FT_Done_Face(measured);
    }
    FT_Done_Face(ftFace);
    FT_Done_FreeType(library);
    return width;
}

TEST(JFontMetrics, WidthsEqualAPlainFreeTypeMeasurement)
{
    // Three families, two sizes and four texts give 24 cases, mixing Latin letters, digits and
    // characters the DejaVu faces may have to take from a fallback.
    for (const char* family : {"Microsoft YaHei", "DejaVu Sans Mono", "DejaVu Serif"})
        for (int size : {12, 17})
            for (const char* text : {"Hello, World", "录音文件 Recording 2026-12-14", "jW.", "文"}) {
                SCOPED_TRACE(std::string(family) + " " + std::to_string(size) + " " + text);
                const JFont font(family, size, JFont::Normal, 80);
                ASSERT_NE(font.Face(), nullptr);
                JTextMetrics metrics;
                JFontMetrics(font).GetTextMetrics(text, metrics, true);
                const int expected = PlainFreeTypeWidth(*font.Face(), size, text);
                EXPECT_EQ(metrics.mWidth, expected);
                // The advances must also sum to the trimmed width, so the bearing taken off the
                // width comes off the advances too, and the first glyph's left offset is then 0.
                int sum = 0;
                for (const JTextMetrics::Glyph& glyph : metrics.mGlyphs)
                    sum += glyph.mAdvance;
                EXPECT_EQ(sum, expected);
                // There is one glyph per character as JString counts them, not one per byte.
                EXPECT_EQ(metrics.mGlyphs.Size(), JString(text).Count());
                EXPECT_EQ(metrics.mGlyphs[0].mLeft, 0);
                const JRect bounds = JFontMetrics(font).BoundingRect(text, true);
                EXPECT_EQ(bounds.Width(), expected);
                EXPECT_EQ(bounds.Height(), metrics.mHeight);
            }
}

TEST(JFontMetrics, LeftBearingKeptWithoutTrimming)
{
    const JFont font("DejaVu Sans Mono", 20, JFont::Normal, 80);
    JTextMetrics trimmed;
    JTextMetrics kept;
    JFontMetrics(font).GetTextMetrics("H", trimmed, true);
    JFontMetrics(font).GetTextMetrics("H", kept, false);
    // At 20 pixels the monospaced H has a positive left bearing, so trimming has something to
    // remove.
    ASSERT_GT(kept.mGlyphs[0].mLeft, 0);
    EXPECT_EQ(trimmed.mWidth, kept.mWidth - kept.mGlyphs[0].mLeft);
    const JRect bounds = JFontMetrics(font).BoundingRect("H", false);
    // Untrimmed, the bounding box starts at the bearing and keeps the full width.
    EXPECT_EQ(bounds.left, kept.mGlyphs[0].mLeft);
    EXPECT_EQ(bounds.Width(), kept.mWidth);
}

TEST(JFontMetrics, EmptyAndInvalidText)
{
    const JFont font("DejaVu Sans Mono", 12, JFont::Normal, 80);
    JTextMetrics metrics;
    JFontMetrics(font).GetTextMetrics("", metrics, true);
    const JRect empty = JFontMetrics(font).BoundingRect("", true);
    // Width() counts edges inclusively, so left 0 and right -1 give width 0, while the height is
    // still one line's: a height of 15 gives bottom 14.
    EXPECT_EQ(empty, (JRect{0, 0, -1, metrics.mHeight - 1}));
    // Measuring stops at the first invalid sequence.
    JTextMetrics ab;
    JFontMetrics(font).GetTextMetrics("ab", ab, true);
    // The literal is split so the hex escape stops at \xFE; written together, "cd" would be read
    // as more hex digits of that escape.
    JFontMetrics(font).GetTextMetrics("ab\xFF\xFE"
                                      "cd",
                                      metrics, true);
    EXPECT_EQ(metrics.mWidth, ab.mWidth);
    EXPECT_EQ(metrics.mGlyphs.Size(), 2);
}

TEST(JFontMetrics, EmptyFontMeansTheDefaultFont)
{
    // With no default font, an empty JFont measures nothing: BoundingRect gives an empty JRect and
    // GetTextMetrics leaves its output as it was, here the 77 set beforehand.
    JFont::SetDefaultFont(JFont());
    EXPECT_EQ(JFontMetrics(JFont()).BoundingRect("text", true), JRect());
    JTextMetrics untouched;
    untouched.mWidth = 77;
    JFontMetrics(JFont()).GetTextMetrics("text", untouched, true);
    EXPECT_EQ(untouched.mWidth, 77);

    const JFont font("DejaVu Sans Mono", 14, JFont::Normal, 80);
    JFont::SetDefaultFont(font);
    EXPECT_EQ(JFontMetrics(JFont()).BoundingRect("text", true),
              JFontMetrics(font).BoundingRect("text", true));
    // Resets the default so later tests start without one.
    JFont::SetDefaultFont(JFont());
}

} // namespace

// A text too wide keeps the most of its beginning that fits with the dots;
// one that fits stays whole, and a width too small for any character leaves
// the dots alone.
TEST(JFontMetrics, ElidedTextKeepsTheLongestBeginningThatFits)
{
    const JFont font("DejaVu Sans Mono", 12, JFont::Normal, 80);
    const JFontMetrics metrics(font);
    const JString text = "Front desk at the north entrance";
    // whole is the full text's trimmed width, the narrowest width that still shows it unelided.
    const int whole = metrics.BoundingRect(text, true).Width();
    EXPECT_EQ(metrics.ElidedText(text, whole).StdString(), text.StdString());
    // Empty text stays empty even at width 0, while any other text at width 0 becomes the bare
    // dots.
    EXPECT_EQ(metrics.ElidedText("", 0).StdString(), "");
    EXPECT_EQ(metrics.ElidedText(text, 0).StdString(), "...");
    // One pixel short, half the width and 40 pixels each force elision.
    for (int width : {whole - 1, whole / 2, 40}) {
        SCOPED_TRACE(width);
        const std::string shown = metrics.ElidedText(text, width).StdString();
        ASSERT_GE(shown.size(), 3u);
        ASSERT_EQ(shown.substr(shown.size() - 3), "...");
        const std::string kept = shown.substr(0, shown.size() - 3);
        // The text is ASCII, so byte counts equal character counts and kept.size() can be used
        // with Left.
        EXPECT_EQ(text.StdString().substr(0, kept.size()), kept);
        EXPECT_LE(metrics.BoundingRect(JString(shown), true).Width(), width);
        const JString longer = text.Left(int(kept.size()) + 1) + "...";
        // Keeping one more character no longer fits, which proves the kept beginning is the
        // longest.
        EXPECT_GT(metrics.BoundingRect(longer, true).Width(), width);
    }
}
