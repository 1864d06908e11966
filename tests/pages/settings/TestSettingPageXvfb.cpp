#include "DemoProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <iostream>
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

TEST(SettingPageXvfb, SaveARingCountThenRefuseAWord)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    XvfbSession x;
    ASSERT_TRUE(x.Start(1024, 768));
    ChildProcess host({PAGE_HOST, "SettingPage"});
    ASSERT_TRUE(host.IsRunning());
    const std::string fixtureLine = ReadUntil(host, "fixture ");
    ASSERT_FALSE(fixtureLine.empty());
    const std::string fixture = fixtureLine.substr(8);
    DemoPositions at;
    ASSERT_TRUE(ReadUntilReady(host, at));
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
    EXPECT_EQ(ReadUntil(host, "request "), "request POST /Device/SetChannelSetting");
    EXPECT_EQ(ReadUntil(host, "request "), "request GET /Device/GetChannelSetting");
    EXPECT_EQ(ReadUntil(host, "tip "), "tip 2 Operation succeeded");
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
    EXPECT_EQ(ReadUntil(host, "tip "), "tip 2 Check the value of \"Rings before answer\"");
    screenshot("SettingPageRefused");
}

} // namespace
