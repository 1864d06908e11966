#include "DemoProgram.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

// The demonstration of every control on a private X server, driven from
// outside with real input: screenshots with the combo boxes' lists and a
// menu open, the wheel in a list, and typing after a popup has closed. Each
// test takes a few seconds: the server and the program start for real.

namespace {

// The demo window lies at (20, 20) on a 1280 x 800 screen. Its channel box
// spans (668, 92) to (920, 119) and its list of 16 items fits below it; the
// speed box spans (800, 720) to (920, 749) and its list of 6 items (132
// pixels) has no room below it. Both have 1-pixel borders.
constexpr uint32_t Line = 0xB8B8B8;
constexpr uint32_t White = 0xFFFFFF;
const std::string ChannelList = "list channel 668 119 920 318";
const std::string SpeedList = "list speed 800 589 920 720";

// The centre of a row of a list whose top edge is at top: a border, a
// 5-pixel margin, rows of 20 pixels.
std::string RowCentre(int top, int row)
{
    return std::to_string(top + 1 + 5 + row * 20 + 10);
}

// Pixels of a screen rectangle that differ from the white window background.
int MarkedPixels(const JImage& screen, int left, int top, int right, int bottom)
{
    int marked = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x)
            marked += ScreenPixel(screen, x, y) != White;
    }
    return marked;
}

class ControlsDemo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(mX.Start(1280, 800)) << "Xvfb did not start";
        mProgram = std::make_unique<ChildProcess>(std::vector<std::string>{CONTROLS_DEMO});
        ASSERT_TRUE(mProgram->IsRunning());
        ASSERT_TRUE(ReadUntilReady(*mProgram, mPositions));
        // The channel list opens with the window.
        ASSERT_EQ(ReadUntil(*mProgram, "list "), ChannelList);
    }

    int Click(const std::string& name)
    {
        auto [x, y] = mPositions[name];
        return mX.XDoTool({"mousemove", "--sync", x, y, "click", "1"});
    }

    // Closes the popups that opened with the window: the first click goes
    // to the tab control.
    void ClosePopups()
    {
        ASSERT_EQ(Click("tab1"), 0);
        ASSERT_EQ(ReadUntil(*mProgram, "tab "), "tab 1");
    }

    XvfbSession mX;
    std::unique_ptr<ChildProcess> mProgram;
    DemoPositions mPositions;
};

TEST_F(ControlsDemo, EveryControlOnScreenUnderX)
{
    JImage screen;
    const std::string path = ScreenshotPath("ControlsDemo");
    // The window reports its list before it is first painted: the picture is
    // taken once the list's bottom border shows on the window's white.
    EXPECT_TRUE(PollUntil([&] {
        return SaveScreenshot(mX, path, screen) && ScreenPixel(screen, 668, 318) == Line &&
               ScreenPixel(screen, 668, 319) == White;
    }));
    std::cout << "screenshot: " << path << "\n";
    // The channel list hangs from the box's bottom border: its own bottom
    // border at y 318, the window's white right beneath it.
    for (int x : {668, 800, 920}) {
        EXPECT_EQ(ScreenPixel(screen, x, 318), Line) << x;
        EXPECT_EQ(ScreenPixel(screen, x, 319), White) << x;
    }
    // Its rows show text; the menu lies below the tab control.
    EXPECT_GT(MarkedPixels(screen, 20 + 660, 20 + 110, 20 + 890, 20 + 280), 200);
    EXPECT_GT(MarkedPixels(screen, 20 + 945, 20 + 455, 20 + 1060, 20 + 520), 100);
    EXPECT_EQ(MarkedPixels(screen, 20 + 945, 20 + 700, 20 + 1200, 20 + 740), 0);

    // The first click also closes the popups; the tab still takes it.
    ASSERT_EQ(Click("tab2"), 0);
    EXPECT_EQ(ReadUntil(*mProgram, "tab "), "tab 2");
    ASSERT_EQ(Click("tab1"), 0);
    EXPECT_EQ(ReadUntil(*mProgram, "tab "), "tab 1");
}

// A combo box's list lies inside the screen, above its box where the screen
// ends below it; after a wheel notch the row under the pointer is chosen.
TEST_F(ControlsDemo, ComboListsStayOnScreenAndFollowTheWheel)
{
    ClosePopups();
    ASSERT_EQ(Click("channel"), 0);
    ASSERT_EQ(ReadUntil(*mProgram, "list "), ChannelList);
    // The pointer on row 4, then one notch down: row 5 comes under it.
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "800", RowCentre(119, 4), "click", "5", "click", "1"}), 0);
    EXPECT_EQ(ReadUntil(*mProgram, "combo channel"), "combo channel 5");

    ASSERT_EQ(Click("speed"), 0);
    ASSERT_EQ(ReadUntil(*mProgram, "list "), SpeedList);
    JImage screen;
    const std::string path = ScreenshotPath("ControlsDemoListAbove");
    ASSERT_TRUE(SaveScreenshot(mX, path, screen));
    std::cout << "screenshot: " << path << "\n";
    // The list's top border at y 589 and its rows above the box; below the
    // box only the window's white.
    EXPECT_EQ(ScreenPixel(screen, 860, 589), Line);
    EXPECT_GT(MarkedPixels(screen, 802, 591, 918, 718), 100);
    EXPECT_EQ(MarkedPixels(screen, 800, 750, 920, 779), 0);
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "860", RowCentre(589, 4), "click", "1"}), 0);
    EXPECT_EQ(ReadUntil(*mProgram, "combo speed"), "combo speed 4");
}

// With no window manager, the keyboard goes back to the window when a popup
// closes, and a press takes it for a window that lost it to a program that
// has gone; typed text then reaches the text box.
TEST_F(ControlsDemo, TypedKeysReachTheTextBoxAfterAPopupCloses)
{
    // The window's title reached the X server.
    const std::string window = WindowNamed(mX, "Controls demo");
    ASSERT_FALSE(window.empty());
    ClosePopups();
    ASSERT_TRUE(WaitForFocus(mX, window));

    ASSERT_EQ(Click("note"), 0);
    ASSERT_EQ(mX.XDoTool({"key", "ctrl+a"}), 0);
    ASSERT_EQ(Click("speed"), 0);
    ASSERT_EQ(ReadUntil(*mProgram, "list "), SpeedList);
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "860", RowCentre(589, 0), "click", "1"}), 0);
    ASSERT_EQ(ReadUntil(*mProgram, "combo speed"), "combo speed 0");
    EXPECT_TRUE(WaitForFocus(mX, window)) << "the keyboard did not come back when the list closed";
    ASSERT_EQ(mX.XDoTool({"type", "Call back at ten"}), 0);
    ASSERT_EQ(Click("save"), 0);
    EXPECT_EQ(ReadUntil(*mProgram, "saved"), "saved Call back at ten");
    JImage screen;
    const std::string path = ScreenshotPath("ControlsDemoTyped");
    ASSERT_TRUE(SaveScreenshot(mX, path, screen));
    std::cout << "screenshot: " << path << "\n";

    {
        // Another program takes the keyboard when it shows, and leaves it to
        // nobody when it ends.
        ChildProcess other({WIDGETS_DEMO});
        DemoPositions ignored;
        ASSERT_TRUE(ReadUntilReady(other, ignored));
        const std::string otherWindow = WindowNamed(mX, "Widgets demo");
        ASSERT_FALSE(otherWindow.empty());
        ASSERT_TRUE(WaitForFocus(mX, otherWindow));
    }
    ASSERT_TRUE(WaitForFocus(mX, "0")) << "the keyboard is still somebody's";
    ASSERT_EQ(Click("note"), 0);
    EXPECT_TRUE(WaitForFocus(mX, window)) << "a press did not take the keyboard";
    ASSERT_EQ(mX.XDoTool({"key", "ctrl+a"}), 0);
    ASSERT_EQ(mX.XDoTool({"type", "Second note"}), 0);
    ASSERT_EQ(Click("save"), 0);
    EXPECT_EQ(ReadUntil(*mProgram, "saved"), "saved Second note");
}

} // namespace
