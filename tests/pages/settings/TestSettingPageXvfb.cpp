#include "DemoProgram.h"
#include "pages/HostLines.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The settings page on a private X server, driven with real input: the
// operator picks the second device's tab, jumps to the channel section,
// turns the auto reply on, types a ring count and saves it; then types a
// word, which is refused before anything is sent. Then, on the second
// device: logging out and in again from the device information section,
// adding a user, and reading and saving the running log.
namespace {

// Releases xdotool sends for "key ctrl+a" and for typing plain text.
constexpr int SelectAllReleases = 2;
int TypedReleases(const std::string& text)
{
    return int(text.size());
}

// The positions up to "ready", then the window on screen.
bool ReadPositions(ChildProcess& host, HostLines& lines, DemoPositions& positions)
{
    for (std::string line = lines.Line(); !line.empty(); line = lines.Line()) {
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
    HostLines lines(host);
    const std::string fixtureLine = lines.Next("fixture ");
    ASSERT_FALSE(fixtureLine.empty());
    const std::string fixture = fixtureLine.substr(8);
    DemoPositions at;
    ASSERT_TRUE(ReadPositions(host, lines, at));
    auto click = [&](const std::string& name) {
        ASSERT_EQ(x.XDoTool({"mousemove", "--sync", at.at(name).first, at.at(name).second, "click", "1"}), 0);
        ASSERT_TRUE(lines.Handled(1)) << "the click on " << name << " was not handled";
    };
    auto screenshot = [&](const std::string& name) { ASSERT_TRUE(SaveSettledScreenshot(x, name)) << name; };

    click("Tab2");
    screenshot("SettingPageSecondDevice");
    click("ChannelBookmark");
    click("AutoReply");
    click("RingCount");
    ASSERT_EQ(x.XDoTool({"key", "ctrl+a"}), 0);
    ASSERT_EQ(x.XDoTool({"type", "7"}), 0);
    ASSERT_TRUE(lines.Handled(SelectAllReleases + TypedReleases("7")));
    screenshot("SettingPageRingCount");
    click("Save");
    EXPECT_EQ(lines.Next("request "), "request POST /Device/SetChannelSetting");
    EXPECT_EQ(lines.Next("request "), "request GET /Device/GetChannelSetting");
    EXPECT_EQ(lines.Next("tip "), "tip 2 Operation succeeded");
    screenshot("SettingPageSaved");
    const nlohmann::json stored =
        nlohmann::json::parse(std::ifstream(fixture + "/Settings/ChannelSetting01.json"), nullptr, false);
    EXPECT_EQ(stored["AutoReplyRingCount"], 7);
    EXPECT_EQ(stored["EnableAutoReply"], 1);

    click("RingCount");
    ASSERT_EQ(x.XDoTool({"key", "ctrl+a"}), 0);
    ASSERT_EQ(x.XDoTool({"type", "abc"}), 0);
    ASSERT_TRUE(lines.Handled(SelectAllReleases + TypedReleases("abc")));
    click("Save");
    // Still the two requests of the first save.
    EXPECT_EQ(lines.Next("tip "), "tip 2 Check the value of \"Rings before answer\"");
    screenshot("SettingPageRefused");
}

// The host with its positions read, and the X server it draws on.
struct HostSession
{
    XvfbSession x;
    std::unique_ptr<ChildProcess> host;
    std::unique_ptr<HostLines> lines;
    std::string fixture;
    DemoPositions at;

    void Start()
    {
        ASSERT_TRUE(x.Start(1024, 768));
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        host = std::make_unique<ChildProcess>(std::vector<std::string>{
            PAGE_HOST, "SettingPage", MakeTestFolder(std::string("SettingPageXvfb-") + test->name())});
        ASSERT_TRUE(host->IsRunning());
        lines = std::make_unique<HostLines>(*host);
        const std::string fixtureLine = lines->Next("fixture ");
        ASSERT_FALSE(fixtureLine.empty());
        fixture = fixtureLine.substr(8);
        ASSERT_TRUE(ReadPositions(*host, *lines, at));
    }
    void Click(const std::string& name)
    {
        ASSERT_EQ(x.XDoTool({"mousemove", "--sync", at.at(name).first, at.at(name).second, "click", "1"}), 0);
        ASSERT_TRUE(lines->Handled(1)) << "the click on " << name << " was not handled";
    }
    void Type(const std::string& text)
    {
        ASSERT_EQ(x.XDoTool({"key", "ctrl+a"}), 0);
        ASSERT_EQ(x.XDoTool({"type", text}), 0);
        ASSERT_TRUE(lines->Handled(SelectAllReleases + TypedReleases(text)));
    }
    void Screenshot(const std::string& name)
    {
        // Off the controls, so that the picture shows them at rest.
        ASSERT_EQ(x.XDoTool({"mousemove", "--sync", "1010", "760"}), 0);
        ASSERT_TRUE(SaveSettledScreenshot(x, name)) << name;
    }
    // The editor's positions arrive once it is open.
    bool ReadEditorPositions()
    {
        for (std::string line = lines->Line(); !line.empty(); line = lines->Line()) {
            std::istringstream fields(line);
            std::string word, name, px, py;
            if (fields >> word >> name >> px >> py && word == "at")
                at[name] = {px, py};
            if (name == "EditorSave")
                return true;
        }
        return false;
    }
};

TEST(SettingPageXvfb, DeviceInformationLogsOutAndIn)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    HostSession session;
    ASSERT_NO_FATAL_FAILURE(session.Start());
    session.Click("Tab2");
    session.Click("Login");
    EXPECT_EQ(session.lines->Next("state "), "state 0");
    session.Screenshot("DeviceInfoLoggedOut");
    session.Click("Login");
    // States are told as the device changes them, requests as the host next
    // looks at the recorder: their lines may come in either order.
    std::set<std::string> seen;
    const std::set<std::string> awaited = {"state 1", "request POST /Device/Login", "state 2"};
    for (std::string line = session.lines->Line(); !line.empty(); line = session.lines->Line()) {
        if (awaited.count(line))
            seen.insert(line);
        if (seen == awaited || line == "state 0")
            break;
    }
    EXPECT_EQ(seen, awaited);
    session.Screenshot("DeviceInfoLoggedIn");
}

TEST(SettingPageXvfb, AddAUserWithTwoChannels)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    HostSession session;
    ASSERT_NO_FATAL_FAILURE(session.Start());
    session.Click("Tab2");
    session.Click("UsersBookmark");
    session.Click("AddUser");
    ASSERT_TRUE(session.ReadEditorPositions());
    session.Click("EditorName");
    session.Type("clerk");
    session.Click("EditorPassword");
    session.Type("pass1234");
    session.Click("EditorConfirmation");
    session.Type("pass1234");
    session.Click("EditorChannel1");
    session.Click("EditorChannel2");
    session.Screenshot("UserEditorFilled");
    session.Click("EditorSave");
    EXPECT_EQ(session.lines->Next("request "), "request POST /Device/CreateUser");
    EXPECT_EQ(session.lines->Next("request "), "request GET /Device/GetUserList");
    EXPECT_EQ(session.lines->Next("tip "), "tip 2 Operation succeeded");
    session.Screenshot("UserAdded");
    const nlohmann::json users =
        nlohmann::json::parse(std::ifstream(session.fixture + "/Users.json"), nullptr, false);
    nlohmann::json clerk;
    for (const nlohmann::json& user : users["UserList"]) {
        if (user["UserName"] == "clerk")
            clerk = user;
    }
    ASSERT_TRUE(clerk.is_object()) << users.dump();
    std::vector<int> channels = clerk["ChannelsPermission"];
    EXPECT_EQ(std::count(channels.begin(), channels.end(), 1), 2);
    EXPECT_EQ(channels[0], 1);
    EXPECT_EQ(channels[1], 1);
}

TEST(SettingPageXvfb, ReadAndSaveTheRunningLog)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    HostSession session;
    ASSERT_NO_FATAL_FAILURE(session.Start());
    const std::string log = "boot\r\nline 1 lost\r\nline 1 on hook\r\n";
    std::ofstream(session.fixture + "/Log.txt", std::ios::binary) << log;
    session.Click("Tab2");
    session.Click("LogBookmark");
    session.Click("LogUpdate");
    EXPECT_EQ(session.lines->Next("request "), "request GET /Log.txt");
    session.Screenshot("RunningLogShown");
    session.Click("LogDownload");
    EXPECT_EQ(session.lines->Next("request "), "request GET /Log.txt");
    EXPECT_EQ(session.lines->Next("tip "), "tip 2 Operation succeeded");
    session.Screenshot("RunningLogSaved");
    std::ifstream saved(session.fixture + "/../SavedLog.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), log);
}

// The peak resident memory of a process, in KiB.
long PeakKiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

// A recorder that announces a gigabyte of running log and sends it slowly:
// the section refuses it at once with the client's message, the window's
// memory stays where it was, and it keeps answering. A refusal whose text
// runs to a megabyte shows in a tip that fits the screen.
TEST(SettingPageXvfb, AHugeLogAndALongRefusalAreShownSafely)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    HostSession session;
    ASSERT_NO_FATAL_FAILURE(session.Start());
    session.Click("Tab2");
    session.Click("LogBookmark");
    const std::string faults = session.fixture + "/Faults.json";
    // Every line up to the one the condition picks; the running log's reads counted.
    int logReads = 0;
    auto await = [&](const std::function<bool(const std::string&)>& condition) {
        for (std::string line = session.lines->Line(); !line.empty(); line = session.lines->Line()) {
            logReads += line == "request GET /Log.txt";
            if (condition(line))
                return line;
        }
        return std::string();
    };
    auto isTip = [](const std::string& line) { return line.rfind("tip ", 0) == 0; };

    std::ofstream(faults) << R"({"Log.txt":"oversize:1073741824,drip:65536"})";
    const long before = PeakKiB(session.host->Pid());
    const auto start = std::chrono::steady_clock::now();
    session.Click("LogUpdate");
    const std::string refusal = await(isTip);
    const auto answered =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const long after = PeakKiB(session.host->Pid());
    EXPECT_EQ(refusal.substr(refusal.find(' ', 4) + 1), "The device's answer was too large and was refused");
    std::cout << "a gigabyte of log announced: refused in " << answered.count()
              << " ms after the click; peak resident memory " << before << " KiB before, " << after
              << " KiB after\n";
    EXPECT_LT(after - before, 256 * 1024);
    session.Screenshot("RunningLogTooLarge");

    std::ofstream(faults, std::ios::trunc) << R"({"Log.txt":"longerror:1048576"})";
    session.Click("LogUpdate");
    const std::string longRefusal = await(isTip);
    EXPECT_NE(longRefusal.find("The recorder refused this request. The recorder"), std::string::npos);
    EXPECT_GT(longRefusal.size(), 1000000u);
    session.Screenshot("RunningLogLongRefusal");

    // Mended, the recorder's log is read and shown as always.
    std::remove(faults.c_str());
    std::ofstream(session.fixture + "/Log.txt", std::ios::binary) << "boot\r\n";
    session.Click("LogUpdate");
    EXPECT_NE(await([&](const std::string&) { return logReads == 3; }), "");
    session.Screenshot("RunningLogAfterRefusals");
}

} // namespace
