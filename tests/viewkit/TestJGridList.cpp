/*
 * Drives a JGridList through a fake screen with mouse events and checks its hit tests, column
 * resizing, selection, double-clicks, painting, scrolling and the text shown in cells. The fixture
 * places the grid in the screen's window and records the right-press, header-press and
 * double-click signals in vectors. Attach sets the model's row count, hands the model to the grid
 * and settles the screen, and every fixture test calls it before pressing or reading pixels. The
 * model's columns are 100, 80 and 60 pixels wide, as the resize cases show, and its own vectors
 * record clicks and width changes while counters track cell reads.
 */
#include "FakeScreen.h"
#include "TableModel.h"

#include <viewkit/JFontMetrics.h>
#include <viewkit/JGridList.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/Platform.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 400 x 200 grid without border at the window's origin: a 24-pixel header
// band, then rows of 20 pixels in the rows area (0, 24) to (399, 199) while
// no bar shows.
class GridListTest : public ::testing::Test
{
protected:
    GridListTest()
    {
        mGrid = new JGridList(&mScreen.mWindow);
        mGrid->SetGeometry({0, 0, 399, 199});
        // Each signal is appended, so tests compare the whole sequence of reports, not only the
        // last one.
        mGrid->mRowRightPressed.Connect([this](int row) { mRightPressed.push_back(row); });
        mGrid->mColumnHeaderPressed.Connect([this](int column) { mHeaderPressed.push_back(column); });
        mGrid->mRowDoubleClicked.Connect([this](int row) { mDoubleClicked.push_back(row); });
    }
    void Attach(int rows)
    {
        // The row count is set before SetModel, so the grid reads the final count when it is
        // attached.
        mModel.mRows = rows;
        mGrid->SetModel(&mModel);
        mScreen.Settle();
    }
    void Press(JPoint point, int button)
    {
        // A press sends press and release at one point; double-clicks are sent separately by the
        // tests.
        mScreen.Mouse(JEvent::MousePress, point, button);
        mScreen.Mouse(JEvent::MouseRelease, point, button);
    }
    // Drags the vertical bar's slider by dy pixels.
    void DragSlider(int dy)
    {
        JScrollBar* bar = mGrid->VerticalScrollBar();
        // Grabs 5 pixels inside the bar's left edge and 2 below the slider's top; SliderRect is
        // relative to the bar, so the bar's top is added.
        JPoint grab{bar->Geometry().left + 5, bar->Geometry().top + bar->SliderRect().top + 2};
        mScreen.Mouse(JEvent::MousePress, grab, JMouseButtonLeft);
        mScreen.Mouse(JEvent::MouseMove, {grab.x, grab.y + dy});
        mScreen.Mouse(JEvent::MouseRelease, {grab.x, grab.y + dy}, JMouseButtonLeft);
    }
    // Repaints the whole window, so the model is read and pixels are drawn for its current state.
    void Paint() { mScreen.mWindow.RequestUpdate(mScreen.mWindow.LocalRect(), true); }

    FakeScreen mScreen{420, 300};
    TableModel mModel;
    JGridList* mGrid;
    std::vector<int> mRightPressed;
    std::vector<int> mHeaderPressed;
    std::vector<int> mDoubleClicked;
};

TEST_F(GridListTest, HitTestsFindRowsColumnsAndTheStretchedLastColumn)
{
    Attach(5);
    // With no bar showing, the rows area runs from y 24 to the grid's bottom at full width.
    EXPECT_EQ(mGrid->RowsArea(), (JRect{0, 24, 399, 199}));
    // The columns take 240 of the 400 pixels, so the last column gets the 160 left over: 60 + 160
    // = 220.
    EXPECT_EQ(mGrid->EffectiveColumnWidth(2), 60 + 399 - 240 + 1);
    // Row -2 is the header band and -1 means no row; x up to 100 is column 0, 101 to 180 is column
    // 1, and from 181 to the right edge is column 2; y 124 = 24 + 5 * 20 is the first pixel below
    // the five rows, and x 400 or -1 lies outside the grid.
    const struct
    {
        JPoint point;
        int row;
        int column;
    } cases[] = {
        {{0, 10}, -2, 0},  {{100, 10}, -2, 0}, {{101, 10}, -2, 1},  {{180, 23}, -2, 1},
        {{181, 24}, 0, 2}, {{399, 43}, 0, 2},  {{5, 44}, 1, 0},     {{5, 123}, 4, 0},
        {{5, 124}, -1, 0}, {{5, 199}, -1, 0},  {{400, 30}, -1, -1}, {{-1, 30}, -1, -1},
    };
    for (const auto& c : cases) {
        int row = 0;
        int column = 0;
        mGrid->GetCellPosition(c.point.x, c.point.y, row, column);
        EXPECT_EQ(row, c.row) << c.point.x << "," << c.point.y;
        EXPECT_EQ(column, c.column) << c.point.x << "," << c.point.y;
    }

    // Without columns no point is on a cell, and nothing is drawn.
    mModel.mWidths.clear();
    // UpdateModel makes the grid read the model's figures again after they change.
    mGrid->UpdateModel();
    mScreen.Settle();
    int row = 0;
    int column = 0;
    mGrid->GetCellPosition(5, 30, row, column);
    EXPECT_EQ(row, -1);
    EXPECT_EQ(column, -1);
}

TEST_F(GridListTest, ColumnResizeZoneSpansThreePixelsEitherSideOfTheRightEdge)
{
    Attach(5);
    // The zones lie 3 pixels either side of the edges at x 100 and 180, giving 97 to 103 and 177
    // to 183; the last column's edge is the grid's right side, so 397 counts, and only the header
    // band, y 0 to 23, has zones.
    const struct
    {
        int x;
        int y;
        int column;
    } cases[] = {
        {97, 10, 0},  {100, 10, 0},  {103, 10, 0}, {96, 10, -1},  {104, 10, -1}, {177, 0, 1},
        {183, 23, 1}, {184, 10, -1}, {397, 10, 2}, {100, 24, -1}, {100, -1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mGrid->GetColumnResizeIndex(c.x, c.y), c.column) << c.x << "," << c.y;
}

TEST_F(GridListTest, PressOnTheZoneStartsADragInsteadOfAHeaderPress)
{
    Attach(5);
    // A row is selected first so the test can check that the resize press leaves it alone; y 50 is
    // row (50 - 24) / 20 = 1.
    Press({45, 50}, JMouseButtonLeft);
    ASSERT_EQ(mGrid->SelectedRow(), 1);

    mScreen.Mouse(JEvent::MousePress, {103, 10}, JMouseButtonLeft);
    EXPECT_EQ(mGrid->ResizingColumn(), 0);
    EXPECT_EQ(mScreen.mPlatform.mCursor, Platform::SizeWE);
    EXPECT_EQ(mGrid->SelectedRow(), 1);
    EXPECT_TRUE(mHeaderPressed.empty());
    // Moving 50 pixels right of the press widens column 0 from 100 to 150 and the total from 240
    // to 290.
    mScreen.Mouse(JEvent::MouseMove, {153, 10});
    EXPECT_EQ(mGrid->GetMetrics().mColumnWidths[0], 150);
    EXPECT_EQ(mGrid->GetMetrics().mTotalWidth, 290);
    // Past its start by more than its width: the column keeps 20 pixels.
    mScreen.Mouse(JEvent::MouseMove, {-300, 10});
    EXPECT_EQ(mGrid->GetMetrics().mColumnWidths[0], 20);
    mScreen.Mouse(JEvent::MouseRelease, {-300, 10}, JMouseButtonLeft);
    EXPECT_EQ(mGrid->ResizingColumn(), -1);
    EXPECT_EQ(mScreen.mPlatform.mCursor, Platform::Arrow);
    // The model hears each width the drag set, one call per move, and nothing more on release.
    EXPECT_EQ(mModel.mWidthCalls, (std::vector<std::pair<int, int>>{{0, 150}, {0, 20}}));

    // Four pixels from the edge is a header press.
    mScreen.Settle();
    // Column 0 is now 20 wide, so its edge is at x 20 and its zone runs from 17 to 23; x 24 falls
    // in column 1's header.
    Press({24, 10}, JMouseButtonLeft);
    EXPECT_EQ(mGrid->SelectedRow(), -2);
    EXPECT_EQ(mHeaderPressed, (std::vector<int>{1}));
    // Hovering over a zone with no button pressed already shows the resize cursor, and leaving the
    // zone restores the arrow.
    mScreen.Mouse(JEvent::MouseMove, {21, 10});
    EXPECT_EQ(mScreen.mPlatform.mCursor, Platform::SizeWE);
    mScreen.Mouse(JEvent::MouseMove, {60, 60});
    EXPECT_EQ(mScreen.mPlatform.mCursor, Platform::Arrow);
}

TEST_F(GridListTest, ResizeColumnKeepsTwentyPixelsAndIgnoresBadColumns)
{
    Attach(5);
    // Widths below 20 are raised to 20, and a column outside 0 to 2 leaves every width as it was.
    const struct
    {
        int column;
        int width;
        std::vector<int> widths;
    } cases[] = {
        {1, 120, {100, 120, 60}}, {1, 5, {100, 20, 60}}, {3, 50, {100, 20, 60}}, {-1, 50, {100, 20, 60}}};
    for (const auto& c : cases) {
        mGrid->ResizeColumn(c.column, c.width);
        EXPECT_EQ(mGrid->GetMetrics().mColumnWidths.StdVector(), c.widths);
    }
    // A model that ignores the width gets its own back at the next update.
    mModel.mKeepWidths = false;
    mGrid->ResizeColumn(0, 40);
    mGrid->UpdateModel();
    EXPECT_EQ(mGrid->GetMetrics().mColumnWidths[0], 100);
}

TEST_F(GridListTest, PressesSelectAndReportRowsHeaderAndNothing)
{
    Attach(5);
    // y 70 is row 2 and y 90 row 3; y 150 is past the five rows, which end at 123, and clears the
    // selection to -1; the header selects -2. Every right press is reported, even on nothing and
    // on the header, but only the left press reaches the model as a click on row 2, column 0.
    const struct
    {
        JPoint point;
        int button;
        int selected;
    } presses[] = {
        {{50, 70}, JMouseButtonLeft, 2},   {{50, 150}, JMouseButtonRight, -1},
        {{50, 10}, JMouseButtonRight, -2}, {{50, 90}, JMouseButtonMiddle, 3},
        {{50, 110}, JMouseButtonRight, 4},
    };
    for (const auto& p : presses) {
        Press(p.point, p.button);
        EXPECT_EQ(mGrid->SelectedRow(), p.selected);
    }
    EXPECT_EQ(mRightPressed, (std::vector<int>{-1, -2, 4}));
    EXPECT_EQ(mModel.mClicks, (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_TRUE(mHeaderPressed.empty());

    // A double-click is the second press on the row of the first: a row
    // reports it, the space below the rows and the header do not.
    for (JPoint point : {JPoint{50, 50}, JPoint{50, 160}, JPoint{50, 10}}) {
        Press(point, JMouseButtonLeft);
        mScreen.Mouse(JEvent::MouseDoubleClick, point, JMouseButtonLeft);
        mScreen.Mouse(JEvent::MouseRelease, point, JMouseButtonLeft);
    }
    EXPECT_EQ(mDoubleClicked, (std::vector<int>{1}));
}

// Two quick presses on neighbouring rows (ticking one row's box, then the
// next's) may reach the grid as a double-click: the second is a press on its
// own row, which it selects and clicks.
TEST_F(GridListTest, ADoubleClickOnAnotherRowIsAPress)
{
    Attach(5);
    Press({50, 50}, JMouseButtonLeft);
    // y 50 is row 1 and y 70 is row 2, so the double-click lands on a different row from the press
    // before it.
    mScreen.Mouse(JEvent::MouseDoubleClick, {50, 70}, JMouseButtonLeft);
    mScreen.Mouse(JEvent::MouseRelease, {50, 70}, JMouseButtonLeft);
    EXPECT_TRUE(mDoubleClicked.empty());
    EXPECT_EQ(mGrid->SelectedRow(), 2);
    EXPECT_EQ(mModel.mClicks, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
    // A third press on that row, then a double-click there: that row's.
    Press({50, 72}, JMouseButtonLeft);
    mScreen.Mouse(JEvent::MouseDoubleClick, {50, 72}, JMouseButtonLeft);
    EXPECT_EQ(mDoubleClicked, (std::vector<int>{2}));
}

TEST_F(GridListTest, RowsAlternateBackgroundsAndTheSelectedRowStandsOut)
{
    Attach(5);
    Press({50, 90}, JMouseButtonLeft);
    mScreen.Settle();
    // Even rows use mDouble and odd rows mSingle; row 3, pressed at y 90, shows mSelected instead.
    const JColor expected[] = {mModel.mDouble, mModel.mSingle, mModel.mDouble, mModel.mSelected,
                               mModel.mDouble};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(mScreen.Pixel(2, 24 + row * 20 + 10), expected[row].Value()) << row;
    // Nothing is painted below the last row, so that pixel reads 0.
    EXPECT_EQ(mScreen.Pixel(2, 24 + 5 * 20 + 10), 0u);
}

// Inside a border the rows, the header and its lines are painted where the
// hit tests find them: a press on the first pixel row of a painted row
// selects that row, every row is as high as the model says, and a column's
// line lies on the edge that resizes it.
TEST_F(GridListTest, WithABorderPaintAndHitTestsAgree)
{
    const uint32_t border = 0xFF00FF00;
    mGrid->SetBorder({1, 1, 1, 1});
    mGrid->SetBorderColor(border);
    mModel.mGridLine = 0xFFFF00FF;
    Attach(5);
    // A one-pixel border moves the rows area in by one on each side: top 24 + 1 = 25, right 399 -
    // 1 = 398, bottom 198.
    ASSERT_EQ(mGrid->RowsArea(), (JRect{1, 25, 398, 198}));

    // Runs of one background down the rows, left of the cell texts.
    std::vector<std::pair<int, int>> runs;
    for (int y = 1; y < 199; ++y) {
        uint32_t pixel = mScreen.Pixel(5, y);
        bool row = pixel == mModel.mSingle.Value() || pixel == mModel.mDouble.Value();
        if (!row)
            continue;
        // A new run starts at the first row pixel, after a gap, or where the colour changes
        // between neighbouring rows, so five alternating rows give five runs.
        if (runs.empty() || runs.back().first + runs.back().second != y || pixel != mScreen.Pixel(5, y - 1))
            runs.push_back({y, 0});
        ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].first, 25);
    for (size_t row = 0; row < runs.size(); ++row) {
        EXPECT_EQ(runs[row].second, 20) << row;
        // Pressing each run's first pixel row must select that row; a one-pixel offset between
        // painting and hit testing would select the row above instead.
        Press({50, runs[row].first}, JMouseButtonLeft);
        EXPECT_EQ(mGrid->SelectedRow(), int(row)) << row;
    }

    // The presses changed the selection, so the whole window is painted again before the header is
    // scanned.
    Paint();
    std::vector<int> lines;
    for (int x = 0; x < 400; ++x)
        if (mScreen.Pixel(x, 12) == mModel.mGridLine.Value())
            lines.push_back(x);
    // Exactly two grid lines cross the header at y 12, for columns 0 and 1; each line plus 3 is
    // still in its column's zone, and plus 4 is not.
    ASSERT_EQ(lines.size(), 2u);
    for (int column = 0; column < 2; ++column) {
        EXPECT_EQ(mGrid->GetColumnResizeIndex(lines[column] + 3, 12), column);
        EXPECT_EQ(mGrid->GetColumnResizeIndex(lines[column] + 4, 12), -1);
    }
    // The border stays whole where the header meets it.
    for (JPoint point : {JPoint{0, 24}, JPoint{399, 24}, JPoint{50, 0}, JPoint{100, 0}})
        EXPECT_EQ(mScreen.Pixel(point.x, point.y), border) << point.x << "," << point.y;
}

TEST_F(GridListTest, SelectionSurvivesCellChangesButNotFigureChanges)
{
    Attach(5);
    Press({50, 70}, JMouseButtonLeft);
    // An update with nothing changed keeps row 2 selected.
    mGrid->UpdateModel();
    EXPECT_EQ(mGrid->SelectedRow(), 2);
    const struct
    {
        void (*change)(TableModel&);
    } changes[] = {
        {[](TableModel& m) { m.mRows = 6; }},          {[](TableModel& m) { m.mRowHeight = 22; }},
        {[](TableModel& m) { m.mHeaderHeight = 30; }}, {[](TableModel& m) { m.mWidths.push_back(10); }},
        {[](TableModel& m) { m.mWidths[0] = 90; }},
    };
    for (const auto& c : changes) {
        // A row is selected again before each change, because the previous change cleared it.
        Press({50, 70}, JMouseButtonLeft);
        ASSERT_GE(mGrid->SelectedRow(), 0);
        c.change(mModel);
        mGrid->UpdateModel();
        EXPECT_EQ(mGrid->SelectedRow(), -1);
        mScreen.Settle();
    }
}

TEST_F(GridListTest, BoolCellsShowAnEmptyBoxUntilTheCheckMarkIsColoured)
{
    mModel.mBoolColumn = 0;
    Attach(2);
    // With no check-mark colour set, the indicator image is empty.
    EXPECT_TRUE(mGrid->CheckIndicator().IsEmpty());
    auto cellDiffers = [this] {
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 100; ++x) {
                uint32_t checked = mScreen.Pixel(x, 24 + y);
                uint32_t unchecked = mScreen.Pixel(x, 44 + y);
                // The two rows differ in background only where nothing is drawn.
                bool background = checked == mModel.mDouble.Value() && unchecked == mModel.mSingle.Value();
                if (checked != unchecked && !background)
                    return true;
            }
        return false;
    };
    // Giving both rows one background leaves only the drawn cell contents to differ between the
    // first and the second row.
    mModel.mSingle = mModel.mDouble;
    mGrid->UpdateModel();
    mScreen.Settle();
    EXPECT_FALSE(cellDiffers());
    // The cell's middle still shows the row background, so the box has nothing drawn inside it.
    EXPECT_EQ(mScreen.Pixel(50, 34), mModel.mDouble.Value());
    // Colouring the check mark makes the indicator non-empty, and after settling the two rows'
    // bool cells no longer paint alike.
    mGrid->SetCheckIndicatorColor(0xFFFF0000);
    EXPECT_FALSE(mGrid->CheckIndicator().IsEmpty());
    mScreen.Settle();
    EXPECT_TRUE(cellDiffers());
}

TEST_F(GridListTest, WheelScrollsOneRowAndGoesOnWhenEverythingFits)
{
    Attach(100);
    ASSERT_TRUE(mGrid->VerticalScrollBar()->Visible(false));
    // 100 rows of 20 pixels stand 2000 high and the rows area is 176 (200 - 24), so the bar's
    // maximum is 2000 - 176 = 1824.
    EXPECT_EQ(mGrid->VerticalScrollBar()->Maximum(), 2000 - 176);
    // One wheel step of -1 scrolls down one row, 20 pixels, so y 24 now shows row 1.
    mScreen.Mouse(JEvent::MouseWheel, {50, 100}, JMouseButtonNone, -1);
    EXPECT_EQ(mGrid->VerticalScrollBar()->Value(), 20);
    int row = 0;
    int column = 0;
    mGrid->GetCellPosition(5, 24, row, column);
    EXPECT_EQ(row, 1);

    mModel.mRows = 3;
    mGrid->UpdateModel();
    mScreen.Settle();
    // Three rows need only 60 of the 176 pixels, so the bar hides and its value resets to 0.
    EXPECT_FALSE(mGrid->VerticalScrollBar()->Visible(false));
    EXPECT_EQ(mGrid->VerticalScrollBar()->Value(), 0);
    JMouseEvent wheel(JEvent::MouseWheel, {50, 100}, -1);
    // With everything in view the grid does not consume the wheel: Notify returns null, so the
    // event goes on.
    EXPECT_EQ(mGrid->Notify(&wheel, false), nullptr);
}

TEST_F(GridListTest, AutoScrollFollowsNewRowsUntilTheUserScrollsUp)
{
    mGrid->SetAutoScrollToBottom(true);
    Attach(100);
    JScrollBar* bar = mGrid->VerticalScrollBar();
    // Auto-scroll puts the view at the bottom as soon as the model is attached: 2000 - 176.
    EXPECT_EQ(bar->Value(), 2000 - 176);

    auto addRows = [this](int rows) {
        mModel.mRows += rows;
        mGrid->UpdateModel();
        mScreen.Settle();
    };
    addRows(10);
    // Ten more rows add 200 pixels, and the view follows to the new maximum.
    EXPECT_EQ(bar->Value(), 2200 - 176);

    // Dragging up 60 pixels leaves the bottom, which stops the following: the value holds while
    // the maximum grows.
    DragSlider(-60);
    int held = bar->Value();
    ASSERT_LT(held, bar->Maximum());
    addRows(10);
    EXPECT_EQ(bar->Value(), held);
    EXPECT_EQ(bar->Maximum(), 2400 - 176);

    // A long drag down clamps the value to the maximum, and following resumes.
    DragSlider(500);
    ASSERT_EQ(bar->Value(), bar->Maximum());
    addRows(10);
    EXPECT_EQ(bar->Value(), 2600 - 176);

    // An update without a change keeps the bottom in view too.
    mGrid->UpdateModel();
    EXPECT_EQ(bar->Value(), bar->Maximum());
}

TEST_F(GridListTest, ShrinkingModelIsPaintedWithTheRowsItHoldsNow)
{
    Attach(1000);
    JScrollBar* bar = mGrid->VerticalScrollBar();
    // At the bottom the value is 20000 - 176 = 19824, and y 190 is 166 pixels into the rows area,
    // so the row is (19824 + 166) / 20 = 999.
    bar->SetValue(bar->Maximum());
    Press({50, 190}, JMouseButtonLeft);
    EXPECT_EQ(mGrid->SelectedRow(), 999);

    // Rows removed behind the grid's back, before the next UpdateModel.
    mModel.SetRows(10);
    mModel.mCellReads = 0;
    // With 10 rows, none of the visible rows (from 19824 / 20 = 991 on) exists, so painting reads
    // no cell and nothing out of range.
    Paint();
    EXPECT_EQ(mModel.mOutOfRange, 0);
    EXPECT_EQ(mModel.mCellReads, 0);
    // With 995 rows, rows 991 to 994 are visible again and are read, but nothing beyond them.
    mModel.SetRows(995);
    Paint();
    EXPECT_EQ(mModel.mOutOfRange, 0);
    EXPECT_GT(mModel.mCellReads, 0);

    mModel.SetRows(5);
    // With 5 rows UpdateModel fits them all: the bar hides, scrolls back to 0, and the selected
    // row 999 is dropped.
    mGrid->UpdateModel();
    mScreen.Settle();
    EXPECT_FALSE(bar->Visible(false));
    EXPECT_EQ(bar->Value(), 0);
    EXPECT_EQ(mGrid->SelectedRow(), -1);
    EXPECT_EQ(mModel.mOutOfRange, 0);
}

TEST_F(GridListTest, PaintReadsOnlyTheVisibleRowsWhateverTheRowCount)
{
    // The same read count for 100 and 100,000 rows shows that painting cost does not grow with the
    // row count.
    for (int rows : {100, 100'000}) {
        Attach(rows);
        mModel.mCellReads = 0;
        Paint();
        // Rows 0 to 9 reach into the 176-pixel rows area; three columns each.
        EXPECT_EQ(mModel.mCellReads, 30) << rows;
    }
}

TEST_F(GridListTest, MillionsOfRowsScrollToTheLastRow)
{
    Attach(5'000'000);
    JScrollBar* bar = mGrid->VerticalScrollBar();
    // 5,000,000 rows of 20 pixels make 100,000,000 pixels of content, which still fits in an int.
    EXPECT_EQ(bar->Maximum(), 100'000'000 - 176);
    // A drag far past the track clamps to the maximum.
    DragSlider(1000);
    EXPECT_EQ(bar->Value(), bar->Maximum());
    int row = 0;
    int column = 0;
    // y 199 is 175 pixels into the rows area, so the row is (99,999,824 + 175) / 20 = 4,999,999,
    // the last one.
    mGrid->GetCellPosition(5, 199, row, column);
    EXPECT_EQ(row, 4'999'999);
    mModel.mCellReads = 0;
    Paint();
    EXPECT_EQ(mModel.mOutOfRange, 0);
    // From 99,999,824 / 20 = 4,999,991 to 4,999,999, nine rows are in view, with three columns
    // each.
    EXPECT_EQ(mModel.mCellReads, 9 * 3);

    DragSlider(-50);
    int value = bar->Value();
    EXPECT_GT(value, 0);
    // The value follows the slider's place along its free track; the check runs in 64 bits because
    // the maximum times the slider's top, e.g. 99,999,824 × 100, overflows an int.
    EXPECT_EQ(int64_t(value),
              int64_t(bar->Maximum()) * bar->SliderRect().top / (bar->Height() - bar->SliderRect().Height()));
}

// Column 0 holds a value, column 1 the text it must show.
class ShownTextModel : public TableModel
{
public:
    // Every column but 0 shows the case's text; row indexes mCases, so mRows must not exceed its
    // size.
    JVariant RowData(int row, int column) const override
    {
        return column == 0 ? mCases[size_t(row)].first : JVariant(mCases[size_t(row)].second);
    }

    std::vector<std::pair<JVariant, const char*>> mCases;
};

TEST(GridListCells, ValuesAreShownAsTheirTextCentred)
{
    FakeScreen screen(420, 300);
    screen.mWindow.SetFont(JFont("DejaVu Sans", 14, JFont::Normal, 80));
    ShownTextModel model;
    // Each value sits beside the text it must render as: floats and doubles with six decimals, a
    // 64-bit integer in full, an empty variant as "null" and a null widget pointer as "JWidget".
    model.mCases = {{JVariant(1.5f), "1.500000"}, {JVariant(2.25), "2.250000"},
                    {JVariant(42), "42"},         {JVariant(int64_t(1) << 40), "1099511627776"},
                    {JVariant(), "null"},         {JVariant(static_cast<JWidget*>(nullptr)), "JWidget"}};
    model.mRows = int(model.mCases.size());
    model.mWidths = {120, 120, 120};
    auto* grid = new JGridList(&screen.mWindow);
    grid->SetGeometry({0, 0, 399, 199});
    grid->SetModel(&model);
    screen.Settle();
    for (int row = 0; row < model.mRows; ++row) {
        int inked = 0;
        for (int y = 24 + row * 20; y < 44 + row * 20; ++y)
            for (int x = 0; x < 120; ++x) {
                // Columns 0 and 1 span x 0 to 119 and 120 to 239, so the value's cell must match
                // the text's cell pixel for pixel, centring included.
                ASSERT_EQ(screen.Pixel(x, y), screen.Pixel(x + 120, y)) << model.mCases[size_t(row)].second;
                inked += screen.Pixel(x, y) != model.mDouble.Value() &&
                         screen.Pixel(x, y) != model.mSingle.Value();
            }
        // Requiring some ink in each row rules out two equally blank cells passing.
        EXPECT_GT(inked, 0) << row;
    }
}

} // namespace

namespace {

// A text longer than its column shows the most of its beginning that fits
// with "..." after it, as the same cell would show that shorter text.
TEST(GridListCells, ATextLongerThanItsColumnEndsInDots)
{
    FakeScreen screen(420, 300);
    const JFont font("DejaVu Sans", 14, JFont::Normal, 80);
    screen.mWindow.SetFont(font);
    const std::string text = "Call back about the order of Friday";
    const JFontMetrics metrics(font);
    std::string shown;
    // Builds the expected text as the test name states: the longest beginning plus "..." whose
    // trimmed width stays within the 120-pixel column; the loop stops at the first candidate that
    // is too wide.
    for (size_t length = 0; length <= text.size(); ++length) {
        const std::string candidate = text.substr(0, length) + "...";
        if (metrics.BoundingRect(JString(candidate), true).Width() > 120)
            break;
        shown = candidate;
    }
    // At least one character must be kept, or the test would only compare bare dots.
    ASSERT_GT(shown.size(), 3u);
    ShownTextModel model;
    // Column 0 gets the full text and column 1 the elided one, so both cells must paint alike.
    model.mCases = {{JVariant(text.c_str()), shown.c_str()}};
    model.mRows = 1;
    model.mWidths = {120, 120, 120};
    auto* grid = new JGridList(&screen.mWindow);
    grid->SetGeometry({0, 0, 399, 199});
    grid->SetModel(&model);
    screen.Settle();
    int inked = 0;
    for (int y = 24; y < 44; ++y)
        for (int x = 0; x < 120; ++x) {
            ASSERT_EQ(screen.Pixel(x, y), screen.Pixel(x + 120, y)) << x << "," << y;
            // The only row is row 0, whose background is mDouble, so any other pixel counts as
            // ink.
            inked += screen.Pixel(x, y) != model.mDouble.Value();
        }
    EXPECT_GT(inked, 0);
}

} // namespace
