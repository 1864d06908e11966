#include "DemoProgram.h"
#include "ParlonAppProcess.h"

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>

#include "support/ProgramEnvironment.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

// ParlonApp as an operator starts it, on a private X server, with the test
// recorder on loopback registered for automatic login (RegisterRecorder, as
// scripts/run --demo registers it). Discovery stays on
// loopback and a private port; the update server is a closed loopback port.

namespace {

constexpr int Watchdog = 60000;
const std::string Program = PARLON_APP;
constexpr uint32_t Accent = 0x52B2FA;
constexpr uint32_t White = 0xFFFFFF;

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

class ParlonAppTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(mX.Start(1280, 800)) << "Xvfb did not start";
        RecorderIdentity identity;
        // A model the registry supports.
        identity.ID = mDeviceId;
        identity.Model = "VQM6204P";
        identity.Password = "front-desk-secret";
        const std::string fixture = MakeTestFolder("recorder");
        ASSERT_TRUE(WriteDefaultFixture(fixture, identity));
        ASSERT_TRUE(mRecorder.Start(fixture));
        // Registered as the device management page would, the login saved
        // for automatic login with the program's key.
        ASSERT_EQ(XvfbSession::Run({REGISTER_RECORDER, fixture, std::to_string(mRecorder.Port()),
                                    Environment("XDG_DATA_HOME"), Environment("XDG_CONFIG_HOME"), "Front desk"},
                                   nullptr, identity.UserName + " " + identity.Password + "\n"),
                  0);
    }

    void Start()
    {
        ParlonAppProcess::Environment environment = ProgramVariables(FreePort(SOCK_DGRAM));
        environment.emplace_back("LSAN_OPTIONS", "suppressions=" LSAN_SUPPRESSIONS);
        mProgram =
            std::make_unique<ParlonAppProcess>(Program, environment, MakeTestFolder("program") + "/stderr.txt");
        ASSERT_TRUE(mProgram->IsRunning());
    }

    // Until the main window is on screen and the device online; the window's
    // top-left corner.
    void WaitForMainWindowOnline()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
        std::string window;
        while ((window = WindowNamed(mX, "^ParlonApp$")).empty()) {
            ASSERT_TRUE(mProgram->IsRunning()) << mProgram->ErrorOutput();
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no main window";
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::string geometry;
        ASSERT_EQ(mX.XDoTool({"getwindowgeometry", "--shell", window}, &geometry), 0);
        std::istringstream lines(geometry);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("X="))
                mLeft = std::stoi(line.substr(2));
            if (line.starts_with("Y="))
                mTop = std::stoi(line.substr(2));
        }
        ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, std::chrono::milliseconds(Watchdog)))
            << "the device did not come online";
        // The first frame is on screen once the caption shows.
        ASSERT_TRUE(WaitForPixel(mLeft + 700, mTop + 40, Accent));
    }

    // Takes screenshots until the pixel has that colour.
    bool WaitForPixel(int x, int y, uint32_t colour)
    {
        return WaitForScreen([&](const JImage& screen) { return ScreenPixel(screen, x, y) == colour; });
    }

    // Takes screenshots until one satisfies the condition.
    bool WaitForScreen(const std::function<bool(const JImage&)>& condition)
    {
        const std::string path = MakeTestFolder("probe") + "/screen.png";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
        JImage screen;
        while (std::chrono::steady_clock::now() < deadline) {
            if (SaveScreenshot(mX, path, screen) && condition(screen))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    int Click(int x, int y)
    {
        return mX.XDoTool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
    }

    // Opens the preferences from the top bar's settings button and waits for
    // them: the window is centred over the main window.
    void OpenPreferences()
    {
        ASSERT_EQ(Click(mLeft + 845 + 22, mTop + 25), 0);
        mPreferencesLeft = mLeft + (1023 - 719) / 2;
        mPreferencesTop = mTop + (659 - 499) / 2;
        ASSERT_TRUE(WaitForPixel(mPreferencesLeft + 10, mPreferencesTop + 5, Accent)) << "no preferences";
    }

    // What the program keeps on disk: the settings and the device's file.
    std::map<std::string, std::string> UserFiles() const
    {
        std::map<std::string, std::string> files;
        for (const std::string& folder : {mConfigFolder, mDevicesFolder})
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                if (entry.is_regular_file())
                    files[entry.path().string()] = ReadFile(entry.path().string());
        return files;
    }

    void ExpectACleanExit()
    {
        EXPECT_EQ(mProgram->WaitForExit(Watchdog), 0) << mProgram->ErrorOutput();
        const std::string errors = mProgram->ErrorOutput();
        for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error"})
            EXPECT_EQ(errors.find(report), std::string::npos) << errors;
    }

    const std::string mDeviceId = "E0TESTRECORDER000001";
    const std::string mDevicesFolder = Environment("XDG_DATA_HOME") + "/ParlonApp/Devices/";
    const std::string mConfigFolder = Environment("XDG_CONFIG_HOME") + "/ParlonApp";
    XvfbSession mX;
    TestRecorder mRecorder;
    std::unique_ptr<ParlonAppProcess> mProgram;
    int mLeft = 0;
    int mTop = 0;
    int mPreferencesLeft = 0;
    int mPreferencesTop = 0;
};

// Columns of the strip that hold something other than the background,
// grouped where they lie within a few pixels of each other.
int InkClusters(const JImage& screen, int left, int right, int top, int bottom)
{
    int clusters = 0;
    int blank = 1000;
    for (int x = left; x <= right; ++x) {
        bool ink = false;
        for (int y = top; y <= bottom && !ink; ++y)
            ink = ScreenPixel(screen, x, y) != White;
        if (ink && blank > 4)
            ++clusters;
        blank = ink ? 0 : blank + 1;
    }
    return clusters;
}

TEST_F(ParlonAppTest, MainWindowWithTheOnlineDeviceAndThePreferences)
{
    Start();
    WaitForMainWindowOnline();
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "5", "795"}), 0);
    JImage screen;
    const std::string path = ScreenshotPath("ParlonApp");
    ASSERT_TRUE(SaveScreenshot(mX, path, screen));
    std::cout << "screenshot: " << path << "\n";
    EXPECT_EQ(ScreenPixel(screen, mLeft + 700, mTop + 40), Accent);
    // The monitor page's device tabs, right of the tab buttons: "All" and the
    // device's own tab.
    EXPECT_GE(InkClusters(screen, mLeft + 121, mLeft + 700, mTop + 58, mTop + 86), 2);

    OpenPreferences();
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "5", "795"}), 0);
    const std::string preferences = ScreenshotPath("ParlonAppPreferences");
    ASSERT_TRUE(SaveScreenshot(mX, preferences, screen));
    std::cout << "screenshot: " << preferences << "\n";

    // Cancel, then the main window's close button.
    ASSERT_EQ(Click(mPreferencesLeft + 435, mPreferencesTop + 467), 0);
    ASSERT_TRUE(WaitForPixel(mPreferencesLeft + 10, mPreferencesTop + 5, White));
    ASSERT_EQ(Click(mLeft + 1023 - 22, mTop + 25), 0);
    ExpectACleanExit();
}

TEST_F(ParlonAppTest, ASystemQuitWithThePreferencesOpenEndsCleanly)
{
    Start();
    WaitForMainWindowOnline();
    const auto before = UserFiles();
    OpenPreferences();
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
    Start();
    WaitForMainWindowOnline();
    const auto before = UserFiles();
    OpenPreferences();
    JImage screen;
    ASSERT_TRUE(SaveScreenshot(mX, ScreenshotPath("ParlonAppBeforeDisplayLoss"), screen));
    mX.Stop();
    ExpectACleanExit();
    EXPECT_EQ(mProgram->ErrorOutput().find("XIO"), std::string::npos) << mProgram->ErrorOutput();
    EXPECT_EQ(UserFiles(), before);
}

TEST_F(ParlonAppTest, TheCloseButtonWithADropDownOpenEndsCleanly)
{
    Start();
    WaitForMainWindowOnline();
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
    Start();
    WaitForMainWindowOnline();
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

TEST(ParlonAppWithoutDisplay, SaysSoAndExits)
{
    ParlonAppProcess::Environment environment = ProgramVariables(FreePort(SOCK_DGRAM));
    environment.insert(environment.end(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}});
    ParlonAppProcess program(Program, environment, MakeTestFolder("no display") + "/stderr.txt");
    EXPECT_EQ(program.WaitForExit(Watchdog), 1);
    EXPECT_NE(program.ErrorOutput().find("display"), std::string::npos) << program.ErrorOutput();
}

} // namespace
