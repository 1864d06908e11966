/*
 * Tests how a grid list repaints after its model changes, in a 400 x 300 window holding a 300 x
 * 250 grid of 30 rows in three columns. The fixture installs an event filter after the first
 * settle, so only later Paint events are collected. Each case changes the model, calls UpdateModel
 * and settles, then checks the union of painted areas against the expected rows. It also compares
 * the presented pixels with those after a forced whole-window repaint. Presented reads the window
 * surface into ARGB values, and Difference summarises any mismatch.
 */
#include "support/ScreenshotFolder.h"
#include "support/UiLoop.h"

#include <viewkit/JApplication.h>
#include <viewkit/JFont.h>
#include <viewkit/JGridList.h>
#include <viewkit/JGridListModel.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JWindow.h>
#include <viewkit/SdlPlatform.h>
#include <viewkit/SdlWindow.h>

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A grid whose cells change repaints only the rows that show them, and what
// the window then presents is what a fresh paint of the whole window gives.
// On SDL's offscreen driver, whose window surface is what is presented.

namespace {

// Rows of texts that the test changes; the row colour too.
class TextModel : public JGridListModel
{
public:
    int RowCount() const override { return int(mCells.size()); }
    int ColumnCount() const override { return 3; }
    int RowHeight() const override { return 20; }
    int ColumnHeaderHeight() const override { return 24; }
    int ColumnWidth(int) const override { return 90; }
    JColor GridLineColor() const override { return 0xFF808080; }
    JColor SingleRowBackColor() const override { return 0xFFF0F0F0; }
    JColor DoubleRowBackColor() const override { return 0xFFFFFFFF; }
    JColor SelectedRowBackColor() const override { return 0xFFA0C0F0; }
    JColor RowForeColor(int row) const override { return mFore[size_t(row)]; }
    JVariant RowData(int row, int column) const override
    {
        if (row < 0 || row >= RowCount() || column < 0 || column >= 3)
            return {};
        return JVariant(mCells[size_t(row)][size_t(column)].c_str());
    }
    JVariant ColumnHeaderData(int column) const override { return JVariant(mHeaders[size_t(column)].c_str()); }

    std::vector<std::vector<std::string>> mCells;
    std::vector<JColor> mFore;
    std::vector<std::string> mHeaders{"Line", "State", "Number"};
};

// The pixels the window presented, as 32-bit values row by row.
std::vector<uint32_t> Presented(JWidget* window)
{
    SDL_Window* native = SDL_GetWindowFromID(static_cast<SdlWindow*>(window->Window())->WindowID());
    SDL_Surface* surface = SDL_GetWindowSurface(native);
    // One 32-bit value per pixel. The conversion reads the surface in its own format and pitch and
    // writes rows packed at w * 4 bytes, so index y * w + x is pixel x, y.
    std::vector<uint32_t> pixels(size_t(surface->w) * surface->h);
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_ARGB8888, pixels.data(), surface->w * 4);
    return pixels;
}

void SaveScreenshot(JWidget* window, const std::string& name)
{
    SDL_Window* native = SDL_GetWindowFromID(static_cast<SdlWindow*>(window->Window())->WindowID());
    // Written as a BMP into the shared screenshot folder under the caller's name.
    const std::string path = ScreenshotFolder() + "/" + name + ".bmp";
    SDL_SaveBMP(SDL_GetWindowSurface(native), path.c_str());
}

// Where two pictures of the window differ, for the failure message.
std::string Difference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int count = 0;
    std::string first;
    // The 400 is the window's width from the fixture's geometry 50 to 449, so index 16010 is
    // reported as 10,40.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // Only the first differing index is located; count keeps running for the total.
        if (a[i] != b[i] && count++ == 0)
            first = " first at " + std::to_string(i % 400) + "," + std::to_string(i / 400);
    }
    return std::to_string(count) + " pixels differ" + first;
}

// Collects the areas the grid is asked to paint.
class PaintAreas : public JObject
{
public:
    bool EventFilter(JObject*, JEvent* event) override
    {
        // Records the rect of each Paint event and returns false, so the grid still receives the
        // event.
        if (event->Type() == JEvent::Paint)
            mAreas.push_back(static_cast<JPaintEvent*>(event)->mRect);
        return false;
    }
    std::vector<JRect> mAreas;
};

class GridListRepaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        mApplication = std::make_unique<JApplication>();
        // The window shows at once, not after the first window's delay.
        (void)SdlPlatform::Instance().TakeFirstShow();
        JFont::SetDefaultFont(JFont("Microsoft YaHei", 12, JFont::Normal, 80));
        mWindow = std::make_unique<JWindow>();
        mWindow->SetGeometry({50, 50, 449, 349});
        mWindow->SetBackColor(0xFFE0E0E0);
        for (int row = 0; row < 30; ++row) {
            // Row n shows n + 1, "OnHook" and a number from 5550100 to 5550129, all in black.
            mModel.mCells.push_back({std::to_string(row + 1), "OnHook", "5550" + std::to_string(100 + row)});
            mModel.mFore.push_back(0xFF000000);
        }
        mGrid = new JGridList(mWindow.get());
        // 300 wide and 250 tall at 10,40. With a 24-pixel header and 20-pixel rows, row 29 lies
        // far below the visible rows.
        mGrid->SetGeometry({10, 40, 309, 289});
        mGrid->SetBorder({1, 1, 1, 1});
        mGrid->SetBorderColor(0xFF404040);
        mGrid->SetModel(&mModel);
        mWindow->SetVisible(true);
        UiLoop::Settle();
        // Installed after the first settle, so the paints of the initial show aren't counted in
        // any case.
        mGrid->InstallEventFilter(&mPaints);
    }

    void TearDown() override
    {
        // Removed while the grid, which the window owns, still exists. The window then goes before
        // the application.
        mGrid->RemoveEventFilter(&mPaints);
        mWindow.reset();
        mApplication.reset();
    }


    std::vector<uint32_t> FreshFullPaint()
    {
        // No settle runs between the request and the read, so the test counts on this request
        // presenting a complete paint before Presented reads the surface.
        mWindow->RequestUpdate(mWindow->LocalRect(), true);
        return Presented(mWindow.get());
    }

    // Declared first, so it is destroyed after the window and the grid that points to it.
    TextModel mModel;
    std::unique_ptr<JApplication> mApplication;
    std::unique_ptr<JWindow> mWindow;
    JGridList* mGrid = nullptr;
    PaintAreas mPaints;
};

TEST_F(GridListRepaintTest, ChangedCellsRepaintTheirRowsOnlyAndMatchAFullPaint)
{
    const struct
    {
        const char* name;
        // A plain function pointer; the captureless lambdas in the table convert to it.
        void (*change)(TextModel&);
        // Rows whose pixels must be repainted; no others are.
        std::vector<int> rows;
    } cases[] = {
        {"one cell", [](TextModel& m) { m.mCells[2][1] = "Ringing"; }, {2}},
        {"two rows apart", [](TextModel& m) { m.mCells[1][2] = "5559999"; m.mCells[6][0] = "77"; }, {1, 6}},
        {"row colour", [](TextModel& m) { m.mFore[4] = 0xFFC00000; }, {4}},
        {"a row out of view", [](TextModel& m) { m.mCells[29][1] = "Lost"; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mPaints.mAreas.clear();
        c.change(mModel);
        mGrid->UpdateModel();
        UiLoop::Settle();
        // Every row asked for was painted, and nothing else but rows between.
        JRect painted;
        for (const JRect& area : mPaints.mAreas)
            painted = painted.IsValid() ? painted | area : area;
        if (c.rows.empty()) {
            EXPECT_TRUE(mPaints.mAreas.empty());
        } else {
            const JRect rows = mGrid->RowsArea();
            // For rows 1 and 6, the union must run from RowsArea's top + 20 to its top + 139, the
            // last pixel of row 6, and span the rows' full width.
            EXPECT_EQ(painted.top, rows.top + c.rows.front() * 20);
            EXPECT_EQ(painted.bottom, rows.top + c.rows.back() * 20 + 19);
            EXPECT_EQ(painted.left, rows.left);
            EXPECT_EQ(painted.right, rows.right);
        }
        const std::vector<uint32_t> partial = Presented(mWindow.get());
        const std::vector<uint32_t> full = FreshFullPaint();
        // Pixels after the partial repaint must equal those of a whole-window paint of the same
        // state.
        EXPECT_TRUE(partial == full) << Difference(partial, full);
    }
    // The window was presented at all: the grid's border is there.
    EXPECT_EQ(Presented(mWindow.get())[size_t(40 * 400 + 10)], 0xFF404040u);
    SaveScreenshot(mWindow.get(), "GridListRepaintChangedRows");
}

TEST_F(GridListRepaintTest, HeaderColourAndScrollChangesRepaintTheWholeGrid)
{
    const struct
    {
        const char* name;
        void (*change)(TextModel&, JGridList*);
    } cases[] = {
        {"header text", [](TextModel& m, JGridList*) { m.mHeaders[1] = "Status"; }},
        {"scrolled", [](TextModel&, JGridList* grid) { grid->VerticalScrollBar()->SetValue(45); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mPaints.mAreas.clear();
        // Each change runs on the state the previous case left, so the scrolled case also shows
        // the renamed header.
        c.change(mModel, mGrid);
        mGrid->UpdateModel();
        UiLoop::Settle();
        ASSERT_FALSE(mPaints.mAreas.empty());
        // Only the last collected area is checked, and it must be the grid's whole local rect.
        EXPECT_EQ(mPaints.mAreas.back(), mGrid->LocalRect());
        const std::vector<uint32_t> partial = Presented(mWindow.get());
        const std::vector<uint32_t> full = FreshFullPaint();
        EXPECT_TRUE(partial == full) << Difference(partial, full);
    }
}

} // namespace
