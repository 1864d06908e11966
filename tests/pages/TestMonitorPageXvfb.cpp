#include "DemoProgram.h"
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
// sound. Screenshots of the open menu and of the listening line.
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
    ChildProcess host({PAGE_HOST, "MonitorPage", MakeTestFolder("MonitorPageXvfb")});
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
}

} // namespace
