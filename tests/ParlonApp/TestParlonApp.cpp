#include "ParlonAppSession.h"

#include "support/ProgramEnvironment.h"

#include "support/TestEnvironment.h"
#include "support/TextFiles.h"

#include <app/device/DeviceJson.h>

#include <tests/recorder/RecorderIndexFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using ParlonAppTest = ParlonAppSession;

// Columns of the strip that hold something other than the background,
// grouped where they lie within a few pixels of each other.
int InkClusters(const JImage& screen, int left, int right, int top, int bottom)
{
    int clusters = 0;
    int blank = 1000;
    for (int x = left; x <= right; ++x) {
        bool ink = false;
        for (int y = top; y <= bottom && !ink; ++y)
            ink = ScreenPixel(screen, x, y) != ParlonAppSession::White;
        if (ink && blank > 4)
            ++clusters;
        blank = ink ? 0 : blank + 1;
    }
    return clusters;
}

TEST_F(ParlonAppTest, MainWindowWithTheOnlineDeviceAndThePreferences)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "5", "795"}), 0);
    JImage screen;
    const std::string path = ScreenshotPath("ParlonApp");
    ASSERT_TRUE(SaveScreenshot(mX, path, screen));
    std::cout << "screenshot: " << path << "\n";
    EXPECT_EQ(ScreenPixel(screen, mLeft + 700, mTop + 40), Accent);
    // The monitor page's device tabs, right of the tab buttons: "All" and the
    // device's own tab.
    EXPECT_GE(InkClusters(screen, mLeft + 121, mLeft + 700, mTop + 58, mTop + 86), 2);

    ASSERT_NO_FATAL_FAILURE(OpenPreferences());
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "5", "795"}), 0);
    const std::string preferences = ScreenshotPath("ParlonAppPreferences");
    ASSERT_TRUE(SaveScreenshot(mX, preferences, screen));
    std::cout << "screenshot: " << preferences << "\n";
    // The main window and the preferences show the program's 64 x 64 icon.
    std::string windows;
    ASSERT_EQ(mX.XDoTool({"search", "--all", "--onlyvisible", "--pid", std::to_string(mProgram->Pid()),
                          "--name", ""},
                         &windows),
              0);
    std::istringstream ids(windows);
    int shown = 0;
    for (std::string id; std::getline(ids, id); ++shown)
        EXPECT_EQ(XvfbSession::Property("_NET_WM_ICON", id, 2), "64, 64") << "window " << id;
    EXPECT_GE(shown, 2);

    // Cancel, then the main window's close button.
    ASSERT_EQ(Click(mPreferencesLeft + 435, mPreferencesTop + 467), 0);
    ASSERT_TRUE(WaitForPixel(mPreferencesLeft + 10, mPreferencesTop + 5, White));
    ASSERT_EQ(Click(mLeft + 1023 - 22, mTop + 25), 0);
    ExpectACleanExit();
}

TEST_F(ParlonAppTest, ASystemQuitWithThePreferencesOpenEndsCleanly)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    const auto before = UserFiles();
    ASSERT_NO_FATAL_FAILURE(OpenPreferences());
    JImage screen;
    ASSERT_TRUE(SaveScreenshot(mX, ScreenshotPath("ParlonAppBeforeSigterm"), screen));
    mProgram->Signal(SIGTERM);
    ExpectACleanExit();
    EXPECT_EQ(UserFiles(), before);
}

// The X server goes away under the program, as when the session ends: the
// loop ends as for a signal and the program shuts down in order instead of
// Xlib ending it with status 1 and every service still running.
TEST_F(ParlonAppTest, ALostDisplayWithThePreferencesOpenEndsCleanly)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    const auto before = UserFiles();
    ASSERT_NO_FATAL_FAILURE(OpenPreferences());
    JImage screen;
    ASSERT_TRUE(SaveScreenshot(mX, ScreenshotPath("ParlonAppBeforeDisplayLoss"), screen));
    mX.Stop();
    ExpectACleanExit();
    EXPECT_EQ(mProgram->ErrorOutput().find("XIO"), std::string::npos) << mProgram->ErrorOutput();
    EXPECT_EQ(UserFiles(), before);
}

TEST_F(ParlonAppTest, TheCloseButtonWithADropDownOpenEndsCleanly)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    const auto before = UserFiles();
    // The speed box's list opens over the window, above the box.
    const int comboX = mLeft + 765;
    const int comboY = mTop + 590 + 35;
    JImage closed;
    ASSERT_TRUE(SaveScreenshot(mX, MakeTestFolder("probe") + "/closed.png", closed));
    ASSERT_EQ(Click(comboX, comboY), 0);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        for (int y = comboY - 200; y < comboY - 15; ++y)
            for (int x = comboX - 35; x < comboX + 35; ++x)
                if (ScreenPixel(screen, x, y) != ScreenPixel(closed, x, y))
                    return true;
        return false;
    })) << "the list did not open";
    JImage open;
    ASSERT_TRUE(SaveScreenshot(mX, ScreenshotPath("ParlonAppDropDown"), open));
    ASSERT_EQ(Click(mLeft + 1023 - 22, mTop + 25), 0);
    ExpectACleanExit();
    EXPECT_EQ(UserFiles(), before);
}

// Pixels of the box near the colour, each channel within 60 of it; the
// rightmost one's x, -1 for none.
int RightmostNear(const JImage& screen, uint32_t colour, int left, int top, int right, int bottom, int* count)
{
    auto near = [](uint32_t a, uint32_t b, int shift) {
        return std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) <= 60;
    };
    int rightmost = -1;
    *count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const uint32_t pixel = ScreenPixel(screen, x, y);
            if (near(pixel, colour, 16) && near(pixel, colour, 8) && near(pixel, colour, 0)) {
                ++*count;
                rightmost = std::max(rightmost, x);
            }
        }
    return rightmost;
}

// A status message over its limit, which the client refuses and logs in
// again for: the device information section shows the state in its field,
// and the reason whole, across the section, in English and in Chinese.
TEST_F(ParlonAppTest, AStatusMessageOverItsLimitLeavesTheStateAndShowsTheWholeReason)
{
    std::string message = R"({"ChannelList":[]})";
    message.resize(DeviceJson::MaxAnswerBytes + 1, ' ');
    constexpr uint32_t Green = 0x32E632, Red = 0xFF0000;
    for (const auto& [language, name] : {std::pair{2, "English"}, std::pair{0, "Chinese"}}) {
        SCOPED_TRACE(name);
        std::filesystem::create_directories(mConfigFolder);
        std::ofstream(mConfigFolder + "/ParlonApp.json") << R"({"Language": )" << language << "}";
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
        // The settings page's tab; its first section is the device's
        // information: the state's field from (411, 153) to (610, 178) of the
        // window, the line below the buttons from (291, 499) as far as the
        // section shows, up to the page's scroll bar.
        const int stateLeft = mLeft + 411, stateTop = mTop + 153;
        const int reasonLeft = mLeft + 291, reasonTop = mTop + 499, shownRight = mLeft + 990;
        ASSERT_EQ(Click(mLeft + 60, mTop + 365), 0);
        int count = 0;
        ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
            return RightmostNear(screen, Green, stateLeft, stateTop, stateLeft + 199, stateTop + 25,
                                 &count) >= 0;
        })) << "no state shown";
        const size_t monitors = mRecorder.CountRequests("StatusMonitor");
        ASSERT_EQ(mRecorder.PushStatus(message), 1u);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
        while (mRecorder.CountRequests("StatusMonitor") == monitors ||
               !mRecorder.WaitForSockets("StatusMonitor", 1, std::chrono::milliseconds(100)))
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the device did not log in again";
        // Once the tip that says why has gone.
        auto tipShown = [&] {
            for (auto& shown : ShownWindows(mProgram->Pid()))
                if (shown["HEIGHT"] == 100 && shown["WIDTH"] > 100)
                    return true;
            return false;
        };
        JImage screen;
        ASSERT_TRUE(WaitForScreen([&](const JImage& now) {
            screen = now;
            int reds = 0;
            return !tipShown() &&
                   RightmostNear(now, Red, reasonLeft, reasonTop, shownRight, reasonTop + 21, &reds) >= 0 &&
                   RightmostNear(now, Green, stateLeft, stateTop, stateLeft + 199, stateTop + 25, &count) >=
                       0;
        })) << "no reason shown, or the state not";
        ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "5", "795"}), 0);
        const std::string path = ScreenshotPath(std::string("DeviceInformationAfterOversizeStatus") + name);
        ASSERT_TRUE(SaveScreenshot(mX, path, screen));
        std::cout << "screenshot: " << path << "\n";
        // The state's field shows the state alone; the reason ends inside
        // the section.
        int reds = 0;
        EXPECT_EQ(RightmostNear(screen, Red, stateLeft, stateTop, stateLeft + 199, stateTop + 25, &reds), -1);
        const int end =
            RightmostNear(screen, Red, reasonLeft, reasonTop, shownRight + 30, reasonTop + 21, &reds);
        std::cout << name << ": the reason ends at " << end - mLeft << " of the window, " << reds
                  << " red pixels\n";
        EXPECT_LT(end, shownRight - 20) << "the reason runs out of the section";
        mProgram->Signal(SIGTERM);
        ExpectACleanExit();
    }
}

class ParlonAppUnderWindowManager : public ParlonAppSession
{
protected:
    ParlonAppUnderWindowManager() { mUnderWindowManager = true; }
};

// After the window manager moved the main window, the preferences' language
// list opens under its box the first time.
TEST_F(ParlonAppUnderWindowManager, TheLanguageListOpensUnderItsBoxAfterAMove)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    const std::string window = WindowNamed(mX, "^ParlonApp$");
    ASSERT_EQ(mX.XDoTool({"windowmove", window, "200", "100"}), 0);
    ASSERT_TRUE(WaitForPixel(200 + 700, 100 + 40, Accent)) << "the window did not move";
    ASSERT_TRUE(WindowTopLeft(mX, window, mLeft, mTop));
    ASSERT_NO_FATAL_FAILURE(OpenPreferences());
    // The box spans (130, 50) to (249, 75) of the preferences; its list hangs
    // from its bottom border.
    const int left = mPreferencesLeft + 130;
    const int top = mPreferencesTop + 76;
    JImage closed;
    ASSERT_TRUE(SaveScreenshot(mX, MakeTestFolder("probe") + "/closed.png", closed));
    ASSERT_EQ(Click(left + 60, mPreferencesTop + 62), 0);
    auto changed = [&](const JImage& screen, int x1, int y1) {
        int differing = 0;
        for (int y = y1; y < y1 + 40; ++y)
            for (int x = x1; x < x1 + 110; ++x)
                differing += ScreenPixel(screen, x, y) != ScreenPixel(closed, x, y);
        return differing;
    };
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return changed(screen, left + 5, top + 2) > 100; }))
        << "no list under the box";
    JImage open;
    ASSERT_TRUE(SaveScreenshot(mX, ScreenshotPath("ParlonAppLanguageListAfterAMove"), open));
    // Nothing where a list placed from a stale position would lie.
    EXPECT_EQ(changed(open, left + mPreferencesLeft + 5, top + mPreferencesTop + 2), 0);
    mProgram->Signal(SIGTERM);
    ExpectACleanExit();
}

// The window manager keeps the main window at the smallest size that keeps
// every control in reach, and the maximize button maximizes and restores.
TEST_F(ParlonAppUnderWindowManager, TheMainWindowKeepsItsSmallestSizeAndMaximizesBothWays)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    const std::string window = WindowNamed(mX, "^ParlonApp$");
    ASSERT_EQ(mX.XDoTool({"windowsize", window, "198", "50"}), 0);
    auto sizeIs = [&](const std::string& size) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
        std::string geometry;
        while (std::chrono::steady_clock::now() < deadline) {
            if (mX.XDoTool({"getwindowgeometry", window}, &geometry) == 0 &&
                geometry.find("Geometry: " + size) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << geometry;
        return false;
    };
    // Six tabs of 90 lie between the caption and the panel; the record page's
    // query form reaches as far right as the window is drawn.
    ASSERT_TRUE(sizeIs("1024x660"));

    const std::string maximized = "_NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ";
    ASSERT_EQ(Click(mLeft + 1023 - 45 - 22, mTop + 25), 0);
    ASSERT_TRUE(sizeIs("1280x800"));
    EXPECT_EQ(XvfbSession::Property("_NET_WM_STATE", window), maximized);
    // The restore button at the screen's top right; the window redrawn there.
    ASSERT_TRUE(WaitForPixel(1280 - 45 - 45 - 22, 40, Accent));
    JImage screen;
    ASSERT_TRUE(SaveScreenshot(mX, ScreenshotPath("ParlonAppMaximized"), screen));
    ASSERT_EQ(Click(1280 - 45 - 22, 25), 0);
    ASSERT_TRUE(sizeIs("1024x660"));
    EXPECT_EQ(XvfbSession::Property("_NET_WM_STATE", window), "");
    mProgram->Signal(SIGTERM);
    ExpectACleanExit();
}

TEST_F(ParlonAppTest, ARingingLineOpensTheCallPopupAndTheMainWindowsCloseEndsCleanly)
{
    // Call popups for every number, in English, at the bottom-right corner,
    // until closed; and a phone book that knows the caller.
    std::filesystem::create_directories(mConfigFolder);
    std::ofstream(mConfigFolder + "/ParlonApp.json")
        << R"({"Language": 2, "StatusPopup": true, "StatusPopupLocation": 1, "StatusPopupTime": 0,)"
           R"( "StatusPopupComingCall": true, "StatusPopupOutgoingCall": true, "StatusPopupStrangeNumber": true})";
    std::ofstream(mConfigFolder + "/Contacts.json")
        << R"([{"Name": "Ada Lovelace", "CompanyName": "Analytical Engines", "PhoneNumber": "5551234",)"
           R"( "Note": "Prefers mornings"}])";
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    ASSERT_EQ(
        mRecorder.PushStatus(R"({"ChannelList":[{"Channel":1,"State":3,"Ring":2,"PhoneNumber":"5551234"}]})"),
        1u);
    // 440 x 270, 10 pixels from the bottom-right corner of the 1280 x 800
    // screen: its caption in the accent colour.
    const int left = 1280 - 11 - 439;
    const int top = 800 - 11 - 269;
    ASSERT_TRUE(WaitForPixel(left + 6, top + 6, Accent)) << "no call popup";
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "5", "795"}), 0);
    JImage screen;
    const std::string path = ScreenshotPath("CallPopup");
    ASSERT_TRUE(SaveScreenshot(mX, path, screen));
    std::cout << "screenshot: " << path << "\n";
    EXPECT_EQ(ScreenPixel(screen, left + 6, top + 6), Accent);

    // The main window's close button, with the popup open.
    ASSERT_EQ(Click(mLeft + 1023 - 22, mTop + 25), 0);
    ExpectACleanExit();
}

// A number from the program's /proc/PID/status ("VmRSS", in KiB, or
// "Threads"); -1 when it cannot be read.
long ProcessStatus(pid_t pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(key + ":"))
            return std::stol(line.substr(key.size() + 1));
    return -1;
}

// A recorder whose lines ring, talk and hang up without pause, every popup
// option on: the program's memory and threads stay as they were, and the
// preferences still open and close at the operator's clicks. Under
// AddressSanitizer the program keeps freed memory back to catch late uses:
// that store is kept small here, so that resident memory shows what the
// program holds.
TEST_F(ParlonAppTest, AStatusFloodLeavesMemoryFlatAndTheWindowAnswering)
{
    std::filesystem::create_directories(mConfigFolder);
    std::ofstream(mConfigFolder + "/ParlonApp.json")
        << R"({"Language": 2, "StatusPopup": true, "StatusPopupLocation": 1, "StatusPopupTime": 1,)"
           R"( "StatusPopupComingCall": true, "StatusPopupOutgoingCall": true, "StatusPopupStrangeNumber": true,)"
           R"( "NotesPopup": true, "NotesPopupLocation": 0, "NotesPopupTime": 1})";
    for (int line = 1; line <= RecorderIdentity().Channels; ++line)
        ASSERT_TRUE(RecorderIndexFile::WriteDay(
            mFixture, 2024, 5, 3, line,
            {{0, RecorderSlot{2024, 5, 3, 10, 20, 30, 0, 0, 65, "5559876", "", ""}}}));
    ASSERT_NO_FATAL_FAILURE(
        Start({{"ASAN_OPTIONS", Environment("ASAN_OPTIONS") + ":quarantine_size_mb=16"}}));
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    const pid_t pid = mProgram->Pid();
    const long startKiB = ProcessStatus(pid, "VmRSS");
    const long startThreads = ProcessStatus(pid, "Threads");
    long mostKiB = startKiB, mostThreads = startThreads;

    mRecorder.Delay("GetLatestRecordInfo", std::chrono::milliseconds(20));
    mRecorder.StartStatusFlood(std::chrono::milliseconds(10));
    // The operator opens the preferences and cancels them, over and over;
    // each answer is timed from the click to the screenshot that shows it,
    // so it includes the time a screenshot takes.
    std::vector<double> answers;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        auto clicked = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(OpenPreferences());
        answers.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count());
        clicked = std::chrono::steady_clock::now();
        ASSERT_EQ(Click(mPreferencesLeft + 435, mPreferencesTop + 467), 0);
        ASSERT_TRUE(WaitForPixel(mPreferencesLeft + 10, mPreferencesTop + 5, White))
            << "the preferences stay";
        answers.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count());
        mostKiB = std::max(mostKiB, ProcessStatus(pid, "VmRSS"));
        mostThreads = std::max(mostThreads, ProcessStatus(pid, "Threads"));
    }
    JImage screen;
    const std::string path = ScreenshotPath("StatusFlood");
    ASSERT_TRUE(SaveScreenshot(mX, path, screen));
    mRecorder.StopStatusFlood();
    const long endKiB = ProcessStatus(pid, "VmRSS");
    std::sort(answers.begin(), answers.end());
    std::cout << "status flood: " << mRecorder.StatusFlood().Messages() << " messages, "
              << mRecorder.CountRequests("GetLatestRecordInfo") << " latest-record lookups\n"
              << "resident memory: " << startKiB << " KiB at the start, " << mostKiB << " KiB at most, "
              << endKiB << " KiB at the end (" << endKiB - startKiB << " KiB more)\n"
              << "threads: " << startThreads << " at the start, " << mostThreads << " at most\n"
              << "clicks answered (screenshot included) in " << answers[answers.size() / 2]
              << " s at the median, " << answers.back() << " s at worst, over " << answers.size()
              << " clicks\n"
              << "screenshot: " << path << "\n";
    EXPECT_GT(mRecorder.StatusFlood().Messages(), 100u);
    EXPECT_LE(endKiB - startKiB, 50 * 1024);
    EXPECT_LE(mostThreads, startThreads + 8);

    ASSERT_EQ(Click(mLeft + 1023 - 22, mTop + 25), 0);
    ExpectACleanExit();
}

// The seconds from a click on the top bar's settings button until the
// preferences are on screen, and from a click on their Cancel until they are
// gone; the program's windows are looked up as fast as xdotool answers. The
// click's own command and one look are counted in, so looks counts them.
std::vector<double> PreferencesAnswers(pid_t pid, int left, int top, int* looks = nullptr)
{
    const auto preferencesShown = [pid] {
        for (auto& window : ShownWindows(pid))
            if (window["WIDTH"] == 720 && window["HEIGHT"] == 500)
                return true;
        return false;
    };
    std::vector<double> answers;
    for (const bool opening : {true, false}) {
        const auto clicked = std::chrono::steady_clock::now();
        const int x = opening ? left + 845 + 22 : left + (1023 - 719) / 2 + 435;
        const int y = opening ? top + 25 : top + (659 - 499) / 2 + 467;
        if (XvfbSession::XDoTool(
                {"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}) != 0)
            return {};
        while (preferencesShown() != opening) {
            if (std::chrono::steady_clock::now() - clicked >
                std::chrono::seconds(ParlonAppSession::Watchdog / 1000))
                return {};
            if (looks)
                ++*looks;
        }
        answers.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count());
    }
    return answers;
}

// A recorder that answers the play-back file list with 350,000 short names
// (3.4 MB, within the size limit of an answer) at a login: the list is
// refused and the login with it, a tip says so, the window answers every
// click at once throughout, and memory stays as it was.
TEST_F(ParlonAppTest, AVeryLongPlayBackListIsRefusedWithATipAndTheWindowKeepsAnswering)
{
    std::filesystem::create_directories(mConfigFolder);
    std::ofstream(mConfigFolder + "/ParlonApp.json") << R"({"Language": 2})";
    std::string names = R"({"List":[)";
    for (int name = 0; name < 350000; ++name)
        names += (name == 0 ? "\"" : ",\"") + std::to_string(1000000 + name).substr(1) + "\"";
    names += "]}";
    std::ofstream(mFixture + "/PlayBackFiles.json") << names;
    ASSERT_NO_FATAL_FAILURE(
        Start({{"ASAN_OPTIONS", Environment("ASAN_OPTIONS") + ":quarantine_size_mb=16"}}));
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    const pid_t pid = mProgram->Pid();
    // The same clicks before, for the time this way of looking takes.
    std::vector<double> before;
    for (int pair = 0; pair < 3; ++pair) {
        const std::vector<double> answers = PreferencesAnswers(pid, mLeft, mTop);
        ASSERT_EQ(answers.size(), 2u);
        before.insert(before.end(), answers.begin(), answers.end());
    }
    const long startKiB = ProcessStatus(pid, "VmRSS");
    long mostKiB = startKiB;

    // The device logs in again, and this time gets the long list: a status
    // message past the client's limit of 4 MiB ends its status socket.
    // (Going off line would not do: the program holds the recorder's
    // listening socket, inherited at its start.)
    std::string error;
    ASSERT_TRUE(mRecorder.AddFault("GetPlayBackFileList=file:PlayBackFiles.json", error)) << error;
    ASSERT_EQ(mRecorder.PushStatus(std::string((size_t(4) << 20) + 1, ' ')), 1u);
    // The drop shows its own tip first, the reason the connection was
    // renewed; the list's refusal is the second tip window seen.
    std::vector<int> tips;
    const auto tipShown = [pid, &tips] {
        bool later = false;
        for (auto& window : ShownWindows(pid))
            if (window["HEIGHT"] >= 100 && window["HEIGHT"] < 400 && window["WIDTH"] != 720) {
                if (std::find(tips.begin(), tips.end(), window["WINDOW"]) == tips.end())
                    tips.push_back(window["WINDOW"]);
                later = later || window["WINDOW"] != tips.front();
            }
        return later;
    };
    // The operator opens and cancels the preferences until the tip shows,
    // and a few times more.
    std::vector<double> answers;
    // Looks beyond the first that a click needed before its answer showed.
    int looks = 0;
    std::string path;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
    for (int after = 0; after < 5 && std::chrono::steady_clock::now() < deadline;) {
        const std::vector<double> pair = PreferencesAnswers(pid, mLeft, mTop, &looks);
        ASSERT_EQ(pair.size(), 2u) << "the preferences did not answer: " << mProgram->Diagnosis();
        answers.insert(answers.end(), pair.begin(), pair.end());
        mostKiB = std::max(mostKiB, ProcessStatus(pid, "VmRSS"));
        if (after == 0 && tipShown()) {
            JImage screen;
            path = ScreenshotPath("LongPlayBackListRefused");
            ASSERT_TRUE(SaveScreenshot(mX, path, screen));
        }
        after += path.empty() ? 0 : 1;
    }
    const long endKiB = ProcessStatus(pid, "VmRSS");
    std::sort(before.begin(), before.end());
    std::sort(answers.begin(), answers.end());
    std::cout << "resident memory: " << startKiB << " KiB before the login, " << mostKiB << " KiB at most, "
              << endKiB << " KiB at the end (" << endKiB - startKiB << " KiB more)\n"
              << "clicks answered in " << answers[answers.size() / 2] << " s at the median, "
              << answers.back() << " s at worst, over " << answers.size() << " clicks; before the login "
              << before[before.size() / 2] << " s at the median, " << before.back()
              << " s at worst (the click's command and the looking "
              << "included); " << looks << " looks more than one after the login\n"
              << "screenshot: " << path << "\n";
    ASSERT_FALSE(path.empty()) << "no tip: " << mProgram->Diagnosis();
    EXPECT_GE(mRecorder.CountRequests("GetPlayBackFileList"), 2u);
    EXPECT_LE(mostKiB - startKiB, 50 * 1024);
    // Generous, so that a loaded machine's pauses pass: the program answers
    // as fast as before, click after click, and never stands still for
    // seconds, as a window that filled its lists with the names did.
    EXPECT_LT(answers[answers.size() / 2], before[before.size() / 2] + 0.5);
    EXPECT_LT(answers.back(), before.back() + 5.0);

    ASSERT_EQ(Click(mLeft + 1023 - 22, mTop + 25), 0);
    ExpectACleanExit();
}

TEST(ParlonAppWithoutDisplay, SaysSoAndExits)
{
    ParlonAppProcess::Environment environment = ProgramVariables(FreePort(SOCK_DGRAM));
    environment.insert(environment.end(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    ParlonAppProcess program(PARLON_APP, environment, MakeTestFolder("no display") + "/stderr.txt");
    EXPECT_EQ(program.WaitForExit(ParlonAppSession::Watchdog), 1);
    EXPECT_NE(program.ErrorOutput().find("display"), std::string::npos) << program.ErrorOutput();
}

// scripts/run looks for the display first: without one it installs, builds
// and starts nothing. A copy of it runs beside a stand-in for the installer
// that notes that it ran.
TEST(ParlonAppWithoutDisplay, ScriptsRunSaysSoBeforeAnything)
{
    const std::filesystem::path tree = MakeTestFolder("run without display");
    std::filesystem::create_directories(tree / "scripts");
    std::filesystem::copy_file(std::filesystem::path(PARLON_SOURCE_DIR) / "scripts/run", tree / "scripts/run",
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(tree / "scripts/install-deps")
        << "#!/bin/sh\ntouch \"$(dirname \"$0\")/../installed\"\nexit 3\n";
    std::filesystem::permissions(tree / "scripts/install-deps", std::filesystem::perms::owner_all);
    for (const char* mode : {"", "--demo"}) {
        SCOPED_TRACE(mode);
        std::string output;
        const int status = XvfbSession::Run(
            {"env", "-u", "DISPLAY", "sh", "-c", "\"$0\" $1 2>&1", (tree / "scripts/run").string(), mode},
            &output);
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find("no display"), std::string::npos) << output;
        EXPECT_FALSE(std::filesystem::exists(tree / "installed"));
        EXPECT_FALSE(std::filesystem::exists(tree / "build"));
    }
}

// scripts/run --demo keeps the recorder's login in build/demo: that folder and
// its files are for their user alone, whatever the caller's umask, and
// ParlonApp starts with that umask. A copy of the script runs with stand-ins
// for the build, the display, the recorder and the program, which notes its
// umask.
TEST(ParlonAppDemo, ScriptsRunKeepsTheRecordersLoginToItsUser)
{
    const std::filesystem::path tree = MakeTestFolder("run demo");
    const std::filesystem::path bin = tree / "build/run/bin";
    const std::filesystem::path tools = tree / "tools";
    for (const auto& folder : {tree / "scripts", bin, tools})
        std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(PARLON_SOURCE_DIR) / "scripts/run", tree / "scripts/run");
    const std::vector<std::pair<std::filesystem::path, std::string>> standIns = {
        {tree / "scripts/install-deps", "#!/bin/sh\n"},
        {tree / "scripts/build-trees", "configure_tree() { :; }\n"},
        {tools / "cmake", "#!/bin/sh\n"},
        {tools / "xdpyinfo", "#!/bin/sh\n"},
        {bin / "TestRecorder",
         "#!/bin/sh\nfor folder; do :; done\nmkdir -p \"$folder\"\necho '[]' >\"$folder/PhoneBook.json\"\n"
         "printf '4000\\ndevice E0DEMO000000000001 user admin password front-desk\\ndiscovery 4001\\n'\n"
         "exec sleep 60\n"},
        {bin / "RegisterRecorder", "#!/bin/sh\ncat >/dev/null\n"},
        {bin / "ParlonApp", "#!/bin/sh\numask >umask.txt\n"},
    };
    for (const auto& [path, text] : standIns) {
        std::ofstream(path) << text;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::string output;
    const int status = XvfbSession::Run({"env", "DISPLAY=:99", "PATH=" + tools.string() + ":/usr/bin:/bin", "sh",
                                         "-c", "umask 022 && \"$0\" --demo 2>&1", (tree / "scripts/run").string()},
                                        &output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("front-desk"), std::string::npos) << output;
    // Modes in octal, as ls shows them.
    auto mode = [](const std::filesystem::path& path) {
        char text[8];
        std::snprintf(text, sizeof text, "%o", unsigned(std::filesystem::status(path).permissions()));
        return std::string(text);
    };
    const std::filesystem::path demo = tree / "build/demo";
    EXPECT_EQ(mode(demo), "700");
    for (const char* file : {"login.txt", "recorder.out", "port", "recorder/PhoneBook.json"})
        EXPECT_EQ(mode(demo / file), "600") << file;
    EXPECT_EQ(ReadText((bin / "umask.txt").string()), "0022\n");
}

} // namespace
