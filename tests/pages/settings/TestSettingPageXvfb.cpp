#include "DemoProgram.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

// The settings page on a private X server, driven with real input: the
// operator picks the second device's tab, jumps to the channel section,
// turns the auto reply on, types a ring count and saves it; then types a
// word, which is refused before anything is sent.
namespace {

void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
}

// The host logs two devices in before it reports, which takes long on a
// busy machine: a generous watchdog per line.
constexpr int LineWatchdogMs = 180000;

std::string Next(ChildProcess& host, const std::string& prefix)
{
    for (std::string line = host.ReadLine(LineWatchdogMs); !line.empty();
         line = host.ReadLine(LineWatchdogMs)) {
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line;
    }
    return {};
}

// The positions up to "ready", then the window on screen.
bool ReadPositions(ChildProcess& host, DemoPositions& positions)
{
    for (std::string line = host.ReadLine(LineWatchdogMs); !line.empty();
         line = host.ReadLine(LineWatchdogMs)) {
        if (line == "ready")
            return WaitForWindowAt(host, positions.begin()->second.first, positions.begin()->second.second);
        std::istringstream fields(line);
        std::string word, name, x, y;
        if (fields >> word >> name >> x >> y && word == "at")
            positions[name] = {x, y};
    }
    return false;
}

TEST(SettingPageXvfb, SaveARingCountThenRefuseAWord)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    XvfbSession x;
    ASSERT_TRUE(x.Start(1024, 768));
    ChildProcess host({PAGE_HOST, "SettingPage", MakeTestFolder("SettingPageXvfb")});
    ASSERT_TRUE(host.IsRunning());
    const std::string fixtureLine = Next(host, "fixture ");
    ASSERT_FALSE(fixtureLine.empty());
    const std::string fixture = fixtureLine.substr(8);
    DemoPositions at;
    ASSERT_TRUE(ReadPositions(host, at));
    auto click = [&](const std::string& name) {
        ASSERT_EQ(x.XDoTool({"mousemove", "--sync", at.at(name).first, at.at(name).second, "click", "1"}), 0);
        Pause();
    };
    auto screenshot = [&](const std::string& name) {
        const std::string path = ScreenshotPath(name);
        ASSERT_TRUE(x.SaveScreenshot(path));
        std::cout << "screenshot: " << path << "\n";
    };

    click("Tab2");
    screenshot("SettingPageSecondDevice");
    click("ChannelBookmark");
    click("AutoReply");
    click("RingCount");
    ASSERT_EQ(x.XDoTool({"key", "ctrl+a"}), 0);
    ASSERT_EQ(x.XDoTool({"type", "7"}), 0);
    Pause();
    screenshot("SettingPageRingCount");
    click("Save");
    EXPECT_EQ(Next(host, "request "), "request POST /Device/SetChannelSetting");
    EXPECT_EQ(Next(host, "request "), "request GET /Device/GetChannelSetting");
    EXPECT_EQ(Next(host, "tip "), "tip 2 Operation succeeded");
    screenshot("SettingPageSaved");
    const nlohmann::json stored =
        nlohmann::json::parse(std::ifstream(fixture + "/Settings/ChannelSetting01.json"), nullptr, false);
    EXPECT_EQ(stored["AutoReplyRingCount"], 7);
    EXPECT_EQ(stored["EnableAutoReply"], 1);

    click("RingCount");
    ASSERT_EQ(x.XDoTool({"key", "ctrl+a"}), 0);
    ASSERT_EQ(x.XDoTool({"type", "abc"}), 0);
    click("Save");
    // Still the two requests of the first save.
    EXPECT_EQ(Next(host, "tip "), "tip 2 Check the value of \"Rings before answer\"");
    screenshot("SettingPageRefused");
}

} // namespace
