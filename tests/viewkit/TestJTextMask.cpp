/*
 * Checks JTextMask, which lays out a line of text in a font and renders a chosen horizontal window
 * of it, one byte per pixel. Layout comes first and reports whether there is anything to draw.
 * Render then fills Width columns starting at Left, at most MaxWidth of them.
 */
#include "FontLocale.h"

#include <viewkit/JFontMetrics.h>
#include <viewkit/JTextMask.h>

#include <gtest/gtest.h>

namespace {

const JFont& Font()
{
    static const JFont font("Microsoft YaHei", 16, JFont::Normal, 80);
    return font;
}

// Rows lie Stride bytes apart, and Stride may exceed Width, so a pixel's byte is at row times
// Stride plus column.
unsigned char At(const JTextMask& mask, int column, int row)
{
    return mask.Data()[row * mask.Stride() + column];
}

bool ColumnHasInk(const JTextMask& mask, int column)
{
    for (int row = 0; row < mask.Height(); ++row)
        if (At(mask, column, row))
            return true;
    return false;
}

TEST(JTextMask, WholeLineMatchesTheMeasuredWidth)
{
    const JString text = "Hello, 录音 World";
    JTextMask mask;
    ASSERT_TRUE(mask.Layout(Font(), text));
    JTextMetrics metrics;
    JFontMetrics(Font()).GetTextMetrics(text, metrics, true);
    EXPECT_EQ(mask.TextWidth(), metrics.mWidth);
    EXPECT_EQ(mask.Height(), metrics.mHeight);
    mask.Render(0, mask.TextWidth());
    EXPECT_EQ(mask.Width(), mask.TextWidth());
    EXPECT_EQ(mask.Stride() % 4, 0);
    EXPECT_TRUE(ColumnHasInk(mask, 0)); // the first glyph's ink starts at column 0
}

TEST(JTextMask, WindowsHoldTheSameColumnsAsTheWholeLine)
{
    JTextMask whole;
    ASSERT_TRUE(whole.Layout(Font(), "窗口 window ||| 测试"));
    whole.Render(0, whole.TextWidth());
    // These windows lie inside the line, across its left edge with a negative left, and past its
    // end, where only 6 of the 20 columns asked for remain.
    for (const auto& [left, width] : {std::pair{0, 5}, {7, 13}, {-4, 10}, {whole.TextWidth() - 6, 20}}) {
        SCOPED_TRACE(std::to_string(left) + "+" + std::to_string(width));
        JTextMask part;
        ASSERT_TRUE(part.Layout(Font(), "窗口 window ||| 测试"));
        part.Render(left, width);
        ASSERT_EQ(part.Left(), left);
        ASSERT_EQ(part.Width(), width);
        for (int row = 0; row < part.Height(); ++row)
            for (int column = 0; column < width; ++column) {
                const int x = left + column;
                // Columns beyond the whole line's rendered columns must be zero.
                const unsigned char expected = x >= 0 && x < whole.Width() ? At(whole, x, row) : 0;
                ASSERT_EQ(At(part, column, row), expected) << column << "," << row;
            }
    }
}

TEST(JTextMask, LongLinesDrawTheirVisiblePart)
{
    JString text;
    for (int i = 0; i < 4000; ++i)
        text += "W";
    JTextMask mask;
    ASSERT_TRUE(mask.Layout(Font(), text));
    ASSERT_GT(mask.TextWidth(), JTextMask::MaxWidth);
    mask.Render(mask.TextWidth() - 200, 100);
    bool ink = false;
    for (int column = 0; column < mask.Width() && !ink; ++column)
        ink = ColumnHasInk(mask, column);
    EXPECT_TRUE(ink);
    mask.Render(0, 100000);
    EXPECT_EQ(mask.Width(), JTextMask::MaxWidth);
}

TEST(JTextMask, NothingToDraw)
{
    JTextMask mask;
    EXPECT_FALSE(mask.Layout(Font(), ""));
    // The literal is split so that the hex escape ends after its two digits; written together, the
    // letters would be read into the escape. Layout refuses this text even though ordinary letters
    // follow.
    EXPECT_FALSE(mask.Layout(Font(), "\xFF"
                                     "abc"));
    JFont::SetDefaultFont(JFont());
    EXPECT_FALSE(mask.Layout(JFont(), "abc"));
}

} // namespace
