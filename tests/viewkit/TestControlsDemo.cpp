#include "DemoProgram.h"

#include <gtest/gtest.h>

#include <iostream>

// The demonstration of every control on a private X server: a screenshot
// with the combo box's list and a menu open, then real clicks on the tab
// control. Takes a second or two: the server and the program start for real.

namespace {

// Pixels of a screen rectangle that differ from the white window background.
int MarkedPixels(const JImage& screen, int left, int top, int right, int bottom)
{
    const auto* pixels = reinterpret_cast<const uint32_t*>(screen.Pixel());
    int marked = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x)
            marked += (pixels[y * screen.Width() + x] & 0xFFFFFF) != 0xFFFFFF;
    }
    return marked;
}

TEST(ControlsDemo, EveryControlOnScreenUnderX)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    XvfbSession x;
    ASSERT_TRUE(x.Start(1280, 800)) << "Xvfb did not start";
    ChildProcess program({CONTROLS_DEMO});
    ASSERT_TRUE(program.IsRunning());
    DemoPositions positions;
    ASSERT_TRUE(ReadUntilReady(program, positions));
    ASSERT_EQ(positions.size(), 3u);

    JImage screen;
    const std::string path = ScreenshotPath("ControlsDemo");
    ASSERT_TRUE(SaveScreenshot(x, path, screen));
    ASSERT_EQ(screen.Width(), 1280);
    ASSERT_EQ(screen.Height(), 800);
    // The window sits at (20, 20). The combo box's list lies over empty
    // window space below the box, the menu below the tab control.
    EXPECT_GT(MarkedPixels(screen, 20 + 660, 20 + 110, 20 + 890, 20 + 280), 200);
    EXPECT_GT(MarkedPixels(screen, 20 + 945, 20 + 455, 20 + 1060, 20 + 520), 100);
    EXPECT_EQ(MarkedPixels(screen, 20 + 945, 20 + 700, 20 + 1200, 20 + 740), 0);
    std::cout << "screenshot: " << path << "\n";

    auto click = [&](const std::string& name) {
        auto [px, py] = positions[name];
        return x.XDoTool({"mousemove", "--sync", px, py, "click", "1"});
    };
    // The first click also closes the popups; the tab still takes it.
    ASSERT_EQ(click("tab2"), 0);
    EXPECT_EQ(program.ReadLine(), "tab 2");
    ASSERT_EQ(click("tab1"), 0);
    EXPECT_EQ(program.ReadLine(), "tab 1");
}

} // namespace
