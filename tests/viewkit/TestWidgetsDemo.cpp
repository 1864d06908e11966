#include "DemoProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <thread>

// The demonstration program on a private X server, driven from outside as a
// user would: real clicks, the real clipboard, a screenshot of the result.
// Takes a few seconds: a real X server and the program start and talk.

namespace {

TEST(WidgetsDemo, ClicksClipBoardAndScreenshotUnderX)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    XvfbSession x;
    ASSERT_TRUE(x.Start(800, 600)) << "Xvfb did not start";
    ChildProcess program({WIDGETS_DEMO});
    ASSERT_TRUE(program.IsRunning());
    DemoPositions positions;
    ASSERT_TRUE(ReadUntilReady(program, positions));
    ASSERT_EQ(positions.size(), 4u);
    auto click = [&](const std::string& name) {
        auto [px, py] = positions[name];
        return x.XDoTool({"mousemove", "--sync", px, py, "click", "1"});
    };

    ASSERT_EQ(click("record"), 0);
    EXPECT_EQ(program.ReadLine(), "toggled record 1");
    ASSERT_EQ(click("backup"), 0);
    EXPECT_EQ(program.ReadLine(), "toggled backup 1");
    // Not twice in a row on one control: that would be a double click.
    ASSERT_EQ(click("record"), 0);
    EXPECT_EQ(program.ReadLine(), "toggled record 0");

    ASSERT_EQ(click("copy"), 0);
    EXPECT_EQ(program.ReadLine(), "copied Copied from the demo");
    EXPECT_EQ(x.ClipBoardText(), "Copied from the demo");

    const std::string pasted = "Pasted through xclip: d\xC3\xA9j\xC3\xA0 vu \xE2\x82\xAC";
    ASSERT_TRUE(x.SetClipBoardText(pasted));
    // xclip takes the selection from its background process, after the
    // command has returned: wait until it serves the text.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (x.ClipBoardText() != pasted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(click("paste"), 0);
    EXPECT_EQ(program.ReadLine(), "pasted " + pasted);

    // The pointer rests away from the controls, so the picture shows no hover.
    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", "700", "500"}), 0);
    JImage screen;
    const std::string path = ScreenshotPath("WidgetsDemo");
    ASSERT_TRUE(SaveScreenshot(x, path, screen));
    std::cout << "screenshot: " << path << "\n";
    // The caption band of the window at (40, 40), clear of the title text.
    EXPECT_EQ(ScreenPixel(screen, 40 + 250, 40 + 4), 0x52B2FAu);
    // The boxes show what the clicks left: "Back up every night" checked,
    // its mark in the accent colour; "Record incoming calls" clear.
    auto accentPixels = [&](int top) {
        int count = 0;
        for (int y = top; y < top + 24; ++y)
            for (int x = 40 + 16; x < 40 + 16 + 30; ++x)
                count += ScreenPixel(screen, x, y) == 0x2D7FF9u;
        return count;
    };
    EXPECT_GT(accentPixels(40 + 120), 10);
    EXPECT_EQ(accentPixels(40 + 80), 0);
}

} // namespace
