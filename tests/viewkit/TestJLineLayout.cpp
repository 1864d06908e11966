/*
 * Checks JLineLayout's incremental editing against a full measurement. Each test measures a line,
 * then applies one edit both to the string and to the layout through Replace. It then compares
 * every glyph's left and advance, and the line's width and height, with a fresh JFontMetrics
 * measure of the new text. Replace gets the edit's start, removed and inserted counts in
 * characters, and in the large-paste test also the byte offset of the start. The random test also
 * checks that XOf, BoundaryBefore and IndexReaching agree with plain sums of advances.
 */
#include "FontLocale.h"

#include <viewkit/JLineLayout.h>

#include <gtest/gtest.h>

#include <random>

// Editing a measured line must leave exactly what measuring the whole new
// line gives; positions found by walking from the last one must equal the
// sums of the advances.

namespace {

// Italic DejaVu: most glyphs have left bearings, so the trimmed first glyph
// differs from the same glyph elsewhere. The Chinese characters come from the
// fallback face.
const JFont& ItalicFont()
{
    // A function-local static, built on first use and shared by every test, so all layouts and
    // reference measures use the same face.
    static const JFont font("DejaVu Sans", 15, JFont::Oblique, 80);
    return font;
}

void ExpectWholeMeasure(const JLineLayout& layout, const JString& text)
{
    JTextMetrics whole;
    JFontMetrics(ItalicFont()).GetTextMetrics(text, whole, true);
    // Asserted, not expected, so the loop below never indexes past either glyph list.
    ASSERT_EQ(layout.Count(), whole.mGlyphs.Size());
    for (int i = 0; i < whole.mGlyphs.Size(); ++i) {
        ASSERT_EQ(layout.Glyph(i).mLeft, whole.mGlyphs[i].mLeft) << i;
        ASSERT_EQ(layout.Glyph(i).mAdvance, whole.mGlyphs[i].mAdvance) << i;
    }
    EXPECT_EQ(layout.Width(), whole.mWidth);
    EXPECT_EQ(layout.Height(), whole.mHeight);
}

// The x where glyph index starts: the sum of all earlier advances, 0 for index 0 and the whole
// width for index Count().
int SumBefore(const JLineLayout& layout, int index)
{
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += layout.Glyph(i).mAdvance;
    return x;
}

// start and removed count characters of the old text, not bytes; inserted is converted to a
// JString to get its character count.
struct Edit
{
    const char* name;
    int start;
    int removed;
    const char* inserted;
};

TEST(JLineLayout, AnEditMeasuresLikeTheWholeLine)
{
    // 14 characters: "jolly" is 0-4, the space 5, the two Chinese characters 6-7, the space 8 and
    // "fjord" 9-13, so start 14 is the end and {9, 5} is the whole last word.
    const JString before = "jolly 录音 fjord";
    const Edit edits[] = {
        {"type at the start", 0, 0, "W"},
        {"type in the middle", 6, 0, "xy"},
        {"type at the end", 14, 0, "!"},
        {"erase the first", 0, 1, ""},
        {"erase all", 0, 14, ""},
        {"erase the last", 13, 1, ""},
        {"replace a word", 9, 5, "录音文件"},
        {"replace the start", 0, 5, "f"},
        {"insert Chinese first", 0, 0, "文"},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // A fresh layout for each edit, so one failed case leaves no state for the next.
        JLineLayout layout;
        layout.Measure(ItalicFont(), before);
        JString after = before;
        after.Erase(edit.start, edit.removed);
        after.Insert(edit.start, edit.inserted);
        ASSERT_TRUE(layout.Replace(ItalicFont(), after, edit.start, edit.removed, JString(edit.inserted).Count()));
        ExpectWholeMeasure(layout, after);
    }
}

TEST(JLineLayout, SpansThatDoNotFitTheTextAreRefused)
{
    JLineLayout layout;
    layout.Measure(ItalicFont(), "abc");
    // Each span is inconsistent: 2 + 2 passes the old length 3, 3 - 0 + 2 is not the new length 4,
    // and -1 lies before the text; after all three the layout must still match "abc".
    EXPECT_FALSE(layout.Replace(ItalicFont(), "abcd", 2, 2, 1));
    EXPECT_FALSE(layout.Replace(ItalicFont(), "abcd", 1, 0, 2));
    EXPECT_FALSE(layout.Replace(ItalicFont(), "abcd", -1, 0, 1));
    ExpectWholeMeasure(layout, "abc");
    JLineLayout empty;
    // A layout that was never measured has nothing to edit, so even a consistent span is refused.
    EXPECT_FALSE(empty.Replace(ItalicFont(), "a", 0, 0, 1));
}

TEST(JLineLayout, RandomEditsAndWalks)
{
    const char* const pieces[] = {"a", "j", "W", " ", "f", "录", "音", ".", "7", "fj"};
    // Fixed seed, so a failing step repeats on every run.
    std::mt19937 random(1234);
    // Returns a value from 0 to limit inclusive, so pick(9) can give any index into the ten
    // pieces.
    auto pick = [&](int limit) { return int(random() % unsigned(limit + 1)); };
    JString text = "The first line of a note";
    JLineLayout layout;
    layout.Measure(ItalicFont(), text);
    for (int step = 0; step < 300; ++step) {
        SCOPED_TRACE(step);
        const int start = pick(text.Count());
        // Never removes past the end, and at most three characters.
        const int removed = pick(std::min(3, text.Count() - start));
        JString inserted;
        for (int n = pick(3); n > 0; --n)
            inserted += pieces[pick(9)];
        text.Erase(start, removed);
        text.Insert(start, inserted);
        ASSERT_TRUE(layout.Replace(ItalicFont(), text, start, removed, inserted.Count()));
        ExpectWholeMeasure(layout, text);
        for (int walk = 0; walk < 3; ++walk) {
            const int index = pick(text.Count());
            ASSERT_EQ(layout.XOf(index), SumBefore(layout, index)) << index;
        }
        // x ranges from -20 to Width() + 20, so points left of the line and past its end are tried
        // too.
        const int x = pick(layout.Width() + 40) - 20;
        const JLineLayout::Boundary boundary = layout.BoundaryBefore(x);
        EXPECT_EQ(boundary.x, SumBefore(layout, boundary.index));
        // Only index 0 may lie right of x, which happens when x is negative.
        EXPECT_TRUE(boundary.index == 0 || boundary.x <= x);
        if (boundary.index < layout.Count()) {
            EXPECT_GT(boundary.x + layout.Glyph(boundary.index).mAdvance, x);
        }
        // Searching from the boundary, the result is the first index whose left edge reaches x +
        // 30, or Count() if none does.
        const int reaching = layout.IndexReaching(boundary, x + 30);
        EXPECT_TRUE(reaching == layout.Count() || SumBefore(layout, reaching) >= x + 30);
        EXPECT_TRUE(reaching == boundary.index || SumBefore(layout, reaching - 1) < x + 30);
    }
}

} // namespace

// Pastes larger than the room kept for typing, at places far apart, with the
// byte where each starts given.
TEST(JLineLayout, LargePastesFarApartMeasureLikeTheWholeLine)
{
    JString text = "jolly 录音 fjord";
    JLineLayout layout;
    layout.Measure(ItalicFont(), text);
    std::string pasted;
    // Every ninth character is Chinese, so the paste mixes multi-byte UTF-8 characters and the
    // fallback face.
    for (int i = 0; i < 6000; ++i)
        pasted += i % 9 == 4 ? "录" : std::string(1, char('a' + i % 26));
    // In the middle, at the start, near the end, at the end.
    for (int place = 0; place < 4; ++place) {
        const int count = text.Count();
        // Count grows by the paste each round, so count - 20 and count refer to the longer text.
        const int start = place == 0 ? 6 : place == 1 ? 0 : place == 2 ? count - 20 : count;
        SCOPED_TRACE(start);
        text.Insert(start, JString(pasted));
        // The UTF-8 byte length of the text before start, passed as the last argument to Replace.
        const size_t startByte = text.Left(start).StdString().size();
        ASSERT_TRUE(layout.Replace(ItalicFont(), text, start, 0, JString(pasted).Count(), startByte));
        ExpectWholeMeasure(layout, text);
        // And an erase of most of it again.
        text.Erase(start + 10, 5000);
        ASSERT_TRUE(layout.Replace(ItalicFont(), text, start + 10, 5000, 0, text.Left(start + 10).StdString().size()));
        ExpectWholeMeasure(layout, text);
    }
}
