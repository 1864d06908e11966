#include "DemoProgram.h"
#include "recorder/RecorderFixture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The monitor page on a private X server, driven with real input: a right
// press on a line opens its menu, and "Listen in" starts the line's live
// sound, or says why the recorder refused it. Screenshots of the open menu,
// of the listening line and of the refusal's tip.
namespace {

std::string Shifted(const std::string& value, int by)
{
    return std::to_string(std::stoi(value) + by);
}

TEST(MonitorPageXvfb, RightPressALineAndListenIn)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    XvfbSession x;
    ASSERT_TRUE(x.Start(1024, 600));
    const std::string folder = MakeTestFolder("MonitorPageXvfb");
    ChildProcess host({PAGE_HOST, "MonitorPage", folder});
    ASSERT_TRUE(host.IsRunning());
    DemoPositions positions;
    ASSERT_TRUE(ReadUntilReady(host, positions));
    const auto [rowX, rowY] = positions.at("Row2");

    // A left press first selects the line and gives the window the pointer.
    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", rowX, rowY, "click", "1"}), 0);
    ASSERT_EQ(ReadUntil(host, "handled "), "handled 1");
    ASSERT_EQ(x.XDoTool({"mousedown", "3"}), 0);
    ASSERT_EQ(x.XDoTool({"mouseup", "3"}), 0);
    // The menu opens at the cursor: 5 pixels of margin, then rows of 20.
    ASSERT_TRUE(WaitForWindowCornerAt(host, rowX, rowY)) << "no menu at the pointer";
    ASSERT_TRUE(SaveSettledScreenshot(x, "MonitorPageMenu"));
    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", Shifted(rowX, 30), Shifted(rowY, 35), "click", "1"}), 0);
    EXPECT_EQ(ReadUntil(host, "monitoring "), "monitoring on");
    // Moves the pointer off the grid, so that the picture shows the line as it is.
    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", "1000", "590"}), 0);
    ASSERT_TRUE(SaveSettledScreenshot(x, "MonitorPageListening"));

    // The next line has no live sound: the recorder refuses, and a tip says so.
    std::filesystem::remove(folder + "/EMONITORPAGEHOST0001/" + RecorderFixture::AudioFile(4));
    const std::string nextY = Shifted(rowY, 25);
    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", rowX, nextY, "click", "1"}), 0);
    // The fourth release of a button, after the three above.
    std::string handled;
    do
        handled = ReadUntil(host, "handled ");
    while (!handled.empty() && handled != "handled 4");
    ASSERT_EQ(handled, "handled 4");
    ASSERT_EQ(x.XDoTool({"mousedown", "3"}), 0);
    ASSERT_EQ(x.XDoTool({"mouseup", "3"}), 0);
    ASSERT_TRUE(WaitForWindowCornerAt(host, rowX, nextY)) << "no menu at the pointer";
    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", Shifted(rowX, 30), Shifted(nextY, 35), "click", "1"}), 0);
    EXPECT_EQ(ReadUntil(host, "tip "),
              R"(tip Listening in on channel 4 of "Front desk" failed: Operation failed)");
    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", "1000", "590"}), 0);
    ASSERT_TRUE(SaveSettledScreenshot(x, "MonitorPageListenRefused"));
}

} // namespace
