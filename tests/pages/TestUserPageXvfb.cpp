#include "DemoProgram.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

// The online users page on a private X server: a click on the second
// device's tab asks that device who is logged in and lists it. A screenshot
// of the list.
namespace {

TEST(UserPageXvfb, ClickADeviceTab)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    XvfbSession x;
    ASSERT_TRUE(x.Start(1024, 600));
    ChildProcess host({PAGE_HOST, "UserPage", MakeTestFolder("UserPageXvfb")});
    ASSERT_TRUE(host.IsRunning());
    DemoPositions positions;
    ASSERT_TRUE(ReadUntilReady(host, positions));
    const auto [tabX, tabY] = positions.at("Tab1");

    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", tabX, tabY, "click", "1"}), 0);
    EXPECT_EQ(ReadUntil(host, "shown "), "shown 1 1");
    // Off the tabs, so that the picture shows the marked tab as it is.
    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", "1000", "590"}), 0);
    ASSERT_TRUE(SaveSettledScreenshot(x, "UserPageDeviceTab"));
}

} // namespace
