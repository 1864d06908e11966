#include "TableModel.h"
#include "support/UiLoop.h"

#include <viewkit/JApplication.h>
#include <viewkit/JGridList.h>
#include <viewkit/JWindow.h>
#include <viewkit/SdlDoubleClick.h>
#include <viewkit/SdlWindow.h>

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

// When SDL's presses make a double-click: the rule itself, and presses pushed
// through SDL's queue onto a grid on the offscreen driver.

namespace {

struct SecondPress
{
    const char* name;
    uint32_t window;
    int button;
    JPoint point;
    uint32_t after;
    int sdlClicks;
    bool twice;
};

// The first press: window 1, left button, at (100, 100), time 1000.
const SecondPress SecondPresses[] = {
    {"SamePlaceAtOnce", 1, 0, {100, 100}, 10, 2, true},
    {"AFewPixelsAway", 1, 0, {104, 96}, 10, 2, true},
    {"TheNextRowDown", 1, 0, {100, 125}, 10, 2, false},
    {"JustBeyondTheRadius", 1, 0, {105, 100}, 10, 2, false},
    {"AtTheEndOfTheInterval", 1, 0, {100, 100}, 500, 2, true},
    {"AfterTheInterval", 1, 0, {100, 100}, 501, 2, false},
    {"AnotherWindow", 2, 0, {100, 100}, 10, 2, false},
    {"AnotherButton", 1, 1, {100, 100}, 10, 2, false},
    {"SdlCountedNoSecond", 1, 0, {100, 100}, 10, 1, false},
};

TEST(SdlDoubleClick, TheSecondPressOfADoubleClickComesSoonAndClose)
{
    for (const SecondPress& second : SecondPresses) {
        SCOPED_TRACE(second.name);
        SdlDoubleClick rule;
        EXPECT_FALSE(rule.Press(1, 0, {100, 100}, 1000, 1));
        EXPECT_EQ(
            rule.Press(second.window, second.button, second.point, 1000 + second.after, second.sdlClicks),
            second.twice);
    }
}

TEST(SdlDoubleClick, AThirdPressStartsAfresh)
{
    SdlDoubleClick rule;
    EXPECT_FALSE(rule.Press(1, 0, {10, 10}, 100, 1));
    EXPECT_TRUE(rule.Press(1, 0, {10, 10}, 200, 2));
    EXPECT_FALSE(rule.Press(1, 0, {10, 10}, 300, 3));
    EXPECT_TRUE(rule.Press(1, 0, {10, 10}, 400, 4));
}

TEST(SdlDoubleClick, TheIntervalIsSdlsHintOrHalfASecond)
{
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "200");
    EXPECT_EQ(SdlDoubleClick::Interval(), 200u);
    SdlDoubleClick rule;
    EXPECT_FALSE(rule.Press(1, 0, {10, 10}, 1000, 1));
    EXPECT_FALSE(rule.Press(1, 0, {10, 10}, 1201, 2));
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "");
    EXPECT_EQ(SdlDoubleClick::Interval(), SdlDoubleClick::DefaultInterval);
    EXPECT_EQ(SdlDoubleClick::DefaultInterval, 500u);
}

// A grid of 25-pixel rows in a window on the offscreen driver; presses go in
// as SDL reports them, with its click count.
class SdlGridPresses : public testing::Test
{
protected:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // SDL's points are physical pixels: one per logical pixel here.
        setenv("PARLON_DISPLAY_SCALE", "1", 1);
        mApplication = std::make_unique<JApplication>();
        mWindow = std::make_unique<JWindow>();
        mWindow->SetGeometry({100, 100, 499, 399});
        mWindow->SetCaptionHeight(0);
        mGrid = new JGridList(mWindow.get());
        mGrid->SetGeometry({0, 0, 399, 299});
        mModel.mRows = 5;
        mModel.mRowHeight = 25;
        mModel.mHeaderHeight = 30;
        mGrid->SetModel(&mModel);
        mGrid->mRowDoubleClicked.Connect([this](int row) { mDoubleClicked.push_back(row); });
        mWindow->SetVisible(true);
        // A few turns of the GUI loop lay the window out.
        int turns = 0;
        ASSERT_TRUE(UiLoop::RunUntil([&turns] { return ++turns > 3; }));
    }

    void TearDown() override
    {
        mWindow.reset();
        mApplication.reset();
        unsetenv("PARLON_DISPLAY_SCALE");
    }

    // A left press and release at the grid's point, counted by SDL as the
    // given click.
    void Click(JPoint point, int clicks)
    {
        point = mGrid->MapToParent(point);
        const uint32_t id = static_cast<SdlWindow*>(mWindow->Window())->WindowID();
        for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event button{};
            button.type = type;
            button.button.windowID = id;
            button.button.button = SDL_BUTTON_LEFT;
            button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            button.button.clicks = uint8_t(clicks);
            button.button.x = point.x;
            button.button.y = point.y;
            SDL_PushEvent(&button);
        }
        // Until the loop has taken both, and a turn more.
        int turns = 0;
        ASSERT_TRUE(UiLoop::RunUntil([&turns] {
            return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP) == 0 &&
                   ++turns > 1;
        }));
    }

    std::unique_ptr<JApplication> mApplication;
    std::unique_ptr<JWindow> mWindow;
    JGridList* mGrid = nullptr;
    TableModel mModel;
    std::vector<int> mDoubleClicked;
};

// SDL counts two quick presses on neighbouring rows as a double-click (its
// radius is 32 pixels); they are two presses, each on its own row.
TEST_F(SdlGridPresses, QuickPressesOnNeighbouringRowsAreTwoPresses)
{
    Click({40, 42}, 1);
    Click({40, 67}, 2);
    EXPECT_TRUE(mDoubleClicked.empty());
    EXPECT_EQ(mModel.mClicks, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    EXPECT_EQ(mGrid->SelectedRow(), 1);
}

TEST_F(SdlGridPresses, TwoQuickPressesOnOneRowAreADoubleClick)
{
    Click({40, 67}, 1);
    Click({41, 68}, 2);
    EXPECT_EQ(mDoubleClicked, std::vector<int>{1});
    EXPECT_EQ(mModel.mClicks, (std::vector<std::pair<int, int>>{{1, 0}}));
}

} // namespace
