/*
 * Exercises JItemList on a fake screen. It covers how item count and item height size the content
 * and decide each scroll bar, how insertion treats positions, and how a selected line is painted.
 * It also covers how the wheel scrolls and how long and huge lines are measured. The fixture
 * builds a 200 x 100 borderless list, and the checks read the scroll bars and sample screen
 * pixels.
 */
#include "FakeScreen.h"

#include <viewkit/JItemList.h>
#include <viewkit/JScrollBar.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

JVector<JString> Lines(int count)
{
    JVector<JString> lines;
    for (int index = 0; index < count; ++index)
        lines.Append(JString::Format("Line %d", index));
    return lines;
}

// A 200 x 100 list without border at the window's origin, black on white.
class ItemListTest : public ::testing::Test
{
protected:
    ItemListTest()
    {
        mList = new JItemList(&mScreen.mWindow);
        mList->SetGeometry({0, 0, 199, 99});
        mList->SetBackColor(0xFFFFFFFF);
        mList->SetFont(JFont("DejaVu Sans", 14, JFont::Normal, 80));
    }

    FakeScreen mScreen{300, 200};
    JItemList* mList;
};

TEST_F(ItemListTest, ContentSizeDecidesTheBars)
{
    // Content height is lines * item height + 12. For example, 10 lines of 20 give 212, which is
    // 112 more than the 100-pixel view, while 4 lines of 22 give exactly 100 and need no bar.
    const struct
    {
        int lines;
        int itemHeight;
        bool vertical;
        int maximum;
    } cases[] = {
        {10, 20, true, 212 - 100},
        {4, 20, false, 0},
        {4, 22, false, 0},
        {5, 20, true, 12},
        // A height below 1 is ignored.
        {10, 0, true, 112},
        {10, -5, true, 112},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines of " << c.itemHeight);
        // Reset to 20 first, so an ignored height keeps 20 rather than the previous case's value,
        // as the 0 and -5 rows expect.
        mList->SetItemHeight(20);
        mList->SetItems(Lines(c.lines));
        mList->SetItemHeight(c.itemHeight);
        mScreen.Settle();
        JScrollBar* bar = mList->VerticalScrollBar();
        EXPECT_EQ(bar->Visible(false), c.vertical);
        EXPECT_EQ(bar->Maximum(), c.maximum);
        EXPECT_EQ(mList->ContentSize().height, c.lines * mList->ItemHeight() + 12);
        if (c.vertical) {
            EXPECT_EQ(bar->SingleStep(), mList->ItemHeight());
            EXPECT_EQ(bar->PageStep(), 100);
            // The vertical bar takes 10 pixels, leaving x 0 to 189 for the list; a page is the
            // full view height.
            EXPECT_EQ(mList->ListArea(), (JRect{0, 0, 189, 99}));
        }
        EXPECT_FALSE(mList->HorizontalScrollBar()->Visible(false));
    }
}

TEST_F(ItemListTest, ALongLineShowsTheHorizontalBar)
{
    mList->SetItems({JString(std::string(200, 'W'))});
    mScreen.Settle();
    JScrollBar* bar = mList->HorizontalScrollBar();
    ASSERT_TRUE(bar->Visible(false));
    // The maximum is the content width less the 200-pixel view. The bar takes 10 pixels of height,
    // leaving y 0 to 89.
    EXPECT_EQ(bar->Maximum(), mList->ContentSize().width - 200);
    EXPECT_EQ(bar->SingleStep(), 20);
    EXPECT_EQ(mList->ListArea(), (JRect{0, 0, 199, 89}));
}

TEST_F(ItemListTest, FewerLinesAfterScrollingShowFromTheTop)
{
    mList->SetItems(Lines(50));
    mScreen.Settle();
    JScrollBar* bar = mList->VerticalScrollBar();
    // Scrolled to the bottom before the list shrinks to two lines.
    bar->SetValue(bar->Maximum());
    mList->SetItems(Lines(2));
    mScreen.Settle();
    EXPECT_FALSE(bar->Visible(false));
    EXPECT_EQ(bar->Value(), 0);
    // Line 0's text starts at the top padding.
    bool inked = false;
    // Any non-white pixel in x 8 to 59, y 8 to 27 counts as text.
    for (int x = 8; x < 60 && !inked; ++x)
        for (int y = 8; y < 28 && !inked; ++y)
            inked = mScreen.Pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_TRUE(inked);
}

TEST_F(ItemListTest, InsertingTakesPositionsUpToTheCount)
{
    mList->SetItems(Lines(2));
    const struct
    {
        int index;
        const char* text;
        std::vector<std::string> items;
    } cases[] = {
        {2, "end", {"Line 0", "Line 1", "end"}},
        {4, "past", {"Line 0", "Line 1", "end"}},
        {-1, "before", {"Line 0", "Line 1", "end"}},
        {0, "first", {"first", "Line 0", "Line 1", "end"}},
    };
    // The cases run on one list in turn. Index 2 equals the count and appends, 4 and -1 leave the
    // list unchanged, and 0 puts the text first. The final four lines give a height of 4 * 20 +
    // 12.
    for (const auto& c : cases) {
        mList->InsetItem(c.index, c.text);
        std::vector<std::string> items;
        for (const JString& item : mList->Items())
            items.push_back(item.StdString());
        EXPECT_EQ(items, c.items) << c.index;
    }
    EXPECT_EQ(mList->ContentSize().height, 4 * 20 + 12);
}

TEST_F(ItemListTest, SelectedLineUsesTheSelectedColours)
{
    mList->SetGeometry({0, 0, 199, 149});
    mList->SetItems(Lines(5));
    mList->SetSelectedIndex(2);
    mScreen.Settle();
    // Line 2 spans y 48 to 67; its right end holds no text.
    EXPECT_EQ(mScreen.Pixel(190, 58), 0xFFFFFFFFu);
    mList->SetItemBackColorSelected(0xFF00A000);
    mList->SetItemForeColorSelected(0xFFFFFFFF);
    mList->Repaint();
    mScreen.Settle();
    EXPECT_EQ(mScreen.Pixel(190, 58), 0xFF00A000u);
    EXPECT_EQ(mScreen.Pixel(190, 47), 0xFFFFFFFFu);
    EXPECT_EQ(mScreen.Pixel(190, 68), 0xFFFFFFFFu);
    // An index beyond the lines selects nothing visible.
    mList->SetSelectedIndex(7);
    mScreen.Settle();
    EXPECT_EQ(mScreen.Pixel(190, 58), 0xFFFFFFFFu);
}

TEST_F(ItemListTest, WheelScrollsByLinesOrGoesOnToTheParent)
{
    mList->SetItems(Lines(3));
    mScreen.Settle();
    JMouseEvent fits(JEvent::MouseWheel, {50, 50}, -1);
    // Three lines fit in view, so Notify hands back null for the wheel event instead of scrolling.
    EXPECT_EQ(mList->Notify(&fits, false), nullptr);

    mList->SetItems(Lines(20));
    mScreen.Settle();
    mScreen.Mouse(JEvent::MouseWheel, {50, 50}, JMouseButtonNone, -2);
    // A wheel value of -2 scrolls down two lines of 20 pixels.
    EXPECT_EQ(mList->VerticalScrollBar()->Value(), 40);
}

TEST_F(ItemListTest, LinesAreMeasuredAsTheyComeIntoView)
{
    // 100 000 short lines, one of them wide, far below the view.
    JVector<JString> lines = Lines(100000);
    lines[50000] = JString(std::string(300, 'W'));
    mList->SetItems(std::move(lines));
    mScreen.Settle();
    JScrollBar* horizontal = mList->HorizontalScrollBar();
    EXPECT_FALSE(horizontal->Visible(false));
    const int narrow = mList->ContentSize().width;
    EXPECT_LT(narrow, 200);

    // Scrolled to it, the wide line widens the content and shows the bar.
    mList->VerticalScrollBar()->SetValue(50000 * 20);
    mScreen.Settle();
    ASSERT_TRUE(horizontal->Visible(false));
    // The wide line must add more than 1000 pixels to the width measured before.
    EXPECT_GT(mList->ContentSize().width, narrow + 1000);
    EXPECT_EQ(horizontal->Maximum(), mList->ContentSize().width - mList->ListArea().Width());
}

TEST_F(ItemListTest, AHugeLineIsShownCutAndMeasuredOnlyAsFarAsShown)
{
    // One line of 20 MB, as a log without line breaks gives.
    mList->SetItems({JString(std::string(20'000'000, 'x'))});
    mScreen.Settle();
    JScrollBar* horizontal = mList->HorizontalScrollBar();
    ASSERT_TRUE(horizontal->Visible(false));
    // Its first 4096 characters and an ellipsis, each 'x' some pixels wide.
    EXPECT_GT(mList->ContentSize().width, 4096 * 4);
    EXPECT_LT(mList->ContentSize().width, 4097 * 20);
    bool inked = false;
    for (int x = 8; x < 60 && !inked; ++x)
        for (int y = 8; y < 28 && !inked; ++y)
            inked = mScreen.Pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_TRUE(inked);
}

} // namespace
