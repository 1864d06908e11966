#include "ParlonAppSession.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

// The operator's clicks and keys under openbox, where the window manager
// decides which window has the keyboard: a call popup takes none of it and
// takes nothing from an open list, Esc reaches a wait window that never has
// it, and no popup covers the program's file chooser.

namespace {

// The call popups' place: 440 x 270, 10 pixels from the bottom-right corner
// of the 1280 x 800 screen.
constexpr int PopupLeft = 1280 - 11 - 439;
constexpr int PopupTop = 800 - 11 - 269;
// Within the main window: the speed box (730 to 799 across), the record
// page's tab button and its Query button.
constexpr int SpeedX = 765, SpeedY = 625;
constexpr int RecordTabX = 60, RecordTabY = 185;
constexpr int QueryX = 921, QueryY = 163;
// Within the preferences: the button that opens the backup folder chooser.
constexpr int SelectPathX = 680, SelectPathY = 92;

class OperatorInput : public ParlonAppSession
{
protected:
    OperatorInput() { mUnderWindowManager = true; }

    // English, a call popup for every number at the bottom-right corner,
    // until it is closed.
    void WritePopupSettings()
    {
        std::filesystem::create_directories(mConfigFolder);
        std::ofstream(mConfigFolder + "/ParlonApp.json")
            << R"({"Language": 2, "StatusPopup": true, "StatusPopupLocation": 1, "StatusPopupTime": 0,)"
               R"( "StatusPopupComingCall": true, "StatusPopupStrangeNumber": true})";
    }

    // The line rings for the second time, which opens its popup.
    void Ring(int line, const std::string& number)
    {
        ASSERT_EQ(mRecorder.PushStatus(R"({"ChannelList":[{"Channel":)" + std::to_string(line) +
                                       R"(,"State":3,"Ring":2,"PhoneNumber":")" + number + R"("}]})"),
                  1u);
    }

    // The program's shown windows of that size, as xdotool names them.
    std::vector<std::string> WindowsSized(int width, int height) const
    {
        std::vector<std::string> found;
        for (auto& window : ShownWindows(mProgram->Pid()))
            if (window["WIDTH"] == width && window["HEIGHT"] == height)
                found.push_back(std::to_string(window["WINDOW"]));
        return found;
    }

    // Until the program shows that many windows of that size.
    bool WaitForWindowsSized(int width, int height, size_t count,
                             std::chrono::milliseconds timeout = std::chrono::milliseconds(Watchdog))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (WindowsSized(width, height).size() != count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // The window with the keyboard focus, as the X server has it.
    std::string Focus() const
    {
        std::string focused;
        EXPECT_EQ(XvfbSession::XDoTool({"getwindowfocus", "-f"}, &focused), 0);
        return focused;
    }

    // Screen pixels of the box that differ between two screens.
    static int Changed(const JImage& before, const JImage& after, int left, int top, int width, int height)
    {
        int changed = 0;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                changed += ScreenPixel(before, x, y) != ScreenPixel(after, x, y);
        return changed;
    }

    void Screenshot(const std::string& name)
    {
        JImage screen;
        const std::string path = ScreenshotPath(name);
        ASSERT_TRUE(SaveScreenshot(mX, path, screen));
        std::cout << "screenshot: " << path << "\n";
    }
};

// A call popup shows without the keyboard, which stays with the main window.
// With the speed list open, the next popup comes beneath the list, over the
// same place, and the operator's click on "0.5x" there chooses it; Esc
// closes the list.
TEST_F(OperatorInput, ACallPopupTakesNoKeyboardAndAnOpenListKeepsTheNextChoice)
{
    WritePopupSettings();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    const std::string window = WindowNamed(mX, "^ParlonApp$");
    ASSERT_TRUE(WaitForFocus(mX, window));
    ASSERT_NO_FATAL_FAILURE(Ring(1, "5551234"));
    ASSERT_TRUE(WaitForPixel(PopupLeft + 6, PopupTop + 6, Accent)) << "no call popup";
    EXPECT_EQ(Focus(), window);
    // Its Close button: the popup covers the speed box.
    ASSERT_EQ(Click(PopupLeft + 290, PopupTop + 240), 0);
    ASSERT_TRUE(WaitForWindowsSized(440, 270, 0)) << "the popup stayed";
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "5", "795"}), 0);
    JImage before;
    ASSERT_TRUE(SaveScreenshot(mX, MakeTestFolder("probe") + "/speed.png", before));

    // The list opens above the box: "0.5x", its last row, lies where the
    // next popup comes. Esc closes it; opened again, it is as it was.
    auto listShown = [&](bool shown) {
        return WaitForScreen([&](const JImage& screen) {
            return (Changed(before, screen, mLeft + 735, mTop + 490, 60, 110) > 100) == shown;
        });
    };
    ASSERT_EQ(Click(mLeft + SpeedX, mTop + SpeedY), 0);
    ASSERT_TRUE(listShown(true)) << "the list did not open";
    ASSERT_EQ(mX.XDoTool({"key", "Escape"}), 0);
    ASSERT_TRUE(listShown(false)) << "Esc left the list open";
    // Elsewhere on the box: a press within a few pixels of the last one, as
    // soon after it as a fast machine sends it, would be a double-click,
    // which opens nothing.
    ASSERT_EQ(Click(mLeft + SpeedX - 15, mTop + SpeedY), 0);
    ASSERT_TRUE(listShown(true)) << "the list did not open again";
    ASSERT_NO_FATAL_FAILURE(Ring(2, "5559876"));
    ASSERT_TRUE(WaitForWindowsSized(440, 270, 1)) << "no second popup";
    ASSERT_TRUE(WaitForPixel(PopupLeft + 6, PopupTop + 6, Accent));
    EXPECT_EQ(Focus(), window);
    ASSERT_NO_FATAL_FAILURE(Screenshot("CallPopupUnderTheSpeedList"));
    ASSERT_EQ(Click(mLeft + SpeedX - 20, mTop + SpeedY - 28), 0);

    ASSERT_EQ(Click(PopupLeft + 290, PopupTop + 240), 0);
    ASSERT_TRUE(WaitForWindowsSized(440, 270, 0)) << "the popup stayed";
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "5", "795"}), 0);
    JImage after;
    ASSERT_TRUE(SaveScreenshot(mX, ScreenshotPath("SpeedChosenUnderACallPopup"), after));
    std::cout << "screenshot: " << ScreenshotPath("SpeedChosenUnderACallPopup") << "\n";
    // The box shows another speed, and the list is closed.
    EXPECT_GT(Changed(before, after, mLeft + 735, mTop + 615, 40, 20), 20) << "the choice was lost";
    EXPECT_EQ(Changed(before, after, mLeft + 735, mTop + 490, 60, 110), 0) << "the list stayed";
    mProgram->Signal(SIGTERM);
    ExpectACleanExit();
}

// The record query waits on a recorder that never answers; once the wait
// window offers Cancel, Esc ends the job, though the window manager never
// gave the wait window the keyboard. The tip that says so takes no keyboard
// either: the main window keeps it while the tip shows.
TEST_F(OperatorInput, EscCancelsAStalledJobWhereverTheKeyboardIs)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    const std::string window = WindowNamed(mX, "^ParlonApp$");
    ASSERT_TRUE(WaitForFocus(mX, window));
    // The query needs the device's accounts, which the first pass reads.
    ASSERT_TRUE(WaitForRequest("GetUserList"));
    mRecorder.Stall("GetLatestRecordTime");
    JImage form;
    ASSERT_TRUE(SaveScreenshot(mX, MakeTestFolder("probe") + "/form.png", form));
    ASSERT_EQ(Click(mLeft + RecordTabX, mTop + RecordTabY), 0);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(form, screen, mLeft + 121, mTop + 50, 900, 140) > 1000;
    })) << "no record page";
    ASSERT_EQ(Click(mLeft + QueryX, mTop + QueryY), 0);
    ASSERT_TRUE(WaitForRequest("GetLatestRecordTime")) << "no query";
    // The wait window grows to show Cancel.
    ASSERT_TRUE(WaitForWindowsSized(100, 140, 1)) << "no Cancel offered";
    const std::string waitWindow = WindowsSized(100, 140).front();
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "5", "795"}), 0);
    ASSERT_NO_FATAL_FAILURE(Screenshot("CancelOfferedUnderWindowManager"));
    EXPECT_NE(Focus(), waitWindow);
    ASSERT_EQ(mX.XDoTool({"key", "Escape"}), 0);
    // Long before the request's own time-out of a minute.
    EXPECT_TRUE(WaitForWindowsSized(100, 140, 0, std::chrono::seconds(20))) << "Esc did not cancel";
    EXPECT_TRUE(WaitForWindowsSized(100, 100, 0, std::chrono::seconds(20)));
    // The tip: as high as the wait window, and wider.
    auto tipShown = [&] {
        for (auto& shown : ShownWindows(mProgram->Pid()))
            if (shown["HEIGHT"] == 100 && shown["WIDTH"] > 100)
                return true;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
    while (!tipShown())
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no tip";
    ASSERT_NO_FATAL_FAILURE(Screenshot("CancelledByEscUnderWindowManager"));
    while (tipShown()) {
        ASSERT_EQ(Focus(), window) << "the tip took the keyboard";
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the tip stayed";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(Focus(), window);
    mProgram->Signal(SIGTERM);
    ExpectACleanExit();
}

// While the backup folder chooser is open, the call popup that was shown
// hides and the one of a new call waits; both show once the chooser closes.
TEST_F(OperatorInput, NoPopupCoversTheFileChooser)
{
    if (std::string missing = XvfbSession::MissingTools({"zenity"}); !missing.empty())
        GTEST_SKIP() << missing;
    WritePopupSettings();
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    ASSERT_NO_FATAL_FAILURE(Ring(1, "5551234"));
    ASSERT_TRUE(WaitForPixel(PopupLeft + 6, PopupTop + 6, Accent)) << "no call popup";
    ASSERT_NO_FATAL_FAILURE(OpenPreferences());
    ASSERT_EQ(Click(mPreferencesLeft + SelectPathX, mPreferencesTop + SelectPathY), 0);
    std::string chooser;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
    while ((chooser = WindowNamed(mX, "^Select the backup folder$")).empty()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no chooser";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(WaitForWindowsSized(440, 270, 0)) << "the popup stayed over the chooser";
    ASSERT_NO_FATAL_FAILURE(Ring(2, "5559876"));
    // The chooser's buttons at its bottom right, where the popups go.
    ASSERT_TRUE(WaitForScreen(
        [&](const JImage& screen) { return ScreenPixel(screen, PopupLeft + 6, PopupTop + 6) != Accent; }));
    ASSERT_NO_FATAL_FAILURE(Screenshot("FileChooserWithoutPopups"));
    EXPECT_TRUE(WindowsSized(440, 270).empty());
    // Esc, in the chooser, cancels it.
    ASSERT_EQ(mX.XDoTool({"windowactivate", "--sync", chooser, "key", "Escape"}), 0);
    ASSERT_TRUE(WaitForWindowsSized(440, 270, 2)) << "the popups did not come back";
    ASSERT_NO_FATAL_FAILURE(Screenshot("PopupsAfterTheFileChooser"));
    mProgram->Signal(SIGTERM);
    ExpectACleanExit();
}

} // namespace
