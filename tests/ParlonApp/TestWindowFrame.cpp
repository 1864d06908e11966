#include "ParlonAppSession.h"

#include "support/TestEnvironment.h"

#include <viewkit/SdlDoubleClick.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// ParlonApp's main window moved and sized by its own frame with real input,
// on a bare X server and under openbox. A press on a border or on the caption
// belongs to the move or resize it starts, as a window manager's frame would
// have it: whatever lies under the press (a caption button, the side bar, the
// grid) gets neither the press, nor its release, nor a click, though the
// moving edge carries it along under the pointer. Each drag is released only
// once the program has laid the window out at its new size and painted it,
// which is when a release would click what the edge carried along.

namespace {

enum class FrameManager
{
    None,
    Openbox,
};

void PrintTo(FrameManager manager, std::ostream* out)
{
    *out << (manager == FrameManager::Openbox ? "openbox" : "bare X");
}

// The main window's size, and the width of its border zones.
constexpr int FrameWidth = 1024;
constexpr int FrameHeight = 660;
constexpr int BorderZone = 5;
// Within the window, on the grid's empty part below its rows: where the
// pointer rests between drags. A press just after the pointer entered the
// window could come before the program has read the entry, which SDL
// answers by letting the pointer go, also the hold of a press made since.
constexpr JPoint Rest{500, 400};

class FrameSession : public ParlonAppSession
{
protected:
    void StartOnline()
    {
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
        mWindow = WindowNamed(mX, "^ParlonApp$");
        ASSERT_FALSE(mWindow.empty());
        ASSERT_EQ(RestAt({mLeft, mTop}), 0);
        ASSERT_TRUE(SettledScreen(mFirst)) << "the screen never settled";
    }

    // The pointer to its resting place in the window with that top-left
    // corner.
    static int RestAt(JPoint corner)
    {
        return XvfbSession::XDoTool(
            {"mousemove", "--sync", Text(corner.x + Rest.x), Text(corner.y + Rest.y)});
    }

    static std::string Text(int value) { return std::to_string(value); }

    // The main window's rectangle on the screen, as the X server has it.
    JRect WindowRect() const
    {
        std::string geometry;
        if (XvfbSession::XDoTool({"getwindowgeometry", "--shell", mWindow}, &geometry) != 0)
            return {};
        std::istringstream lines(geometry);
        std::map<std::string, int> values;
        for (std::string line; std::getline(lines, line);)
            if (const size_t equals = line.find('='); equals != std::string::npos)
                values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
        return {values["X"], values["Y"], values["X"] + values["WIDTH"] - 1,
                values["Y"] + values["HEIGHT"] - 1};
    }

    // Until the window has that rectangle; false when it does not get it
    // within the watchdog's time, or the program ends first.
    bool WaitForRect(const JRect& wanted) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
        for (JRect now = WindowRect(); now != wanted; now = WindowRect()) {
            if (!mProgram->IsRunning() || std::chrono::steady_clock::now() > deadline) {
                std::cout << "the window is at " << now.left << ", " << now.top << " to " << now.right << ", "
                          << now.bottom << "\n";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    std::string WindowState() const { return XvfbSession::Property("_NET_WM_STATE", mWindow); }

    bool WaitForState(const std::string& wanted) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
        while (WindowState() != wanted) {
            if (!mProgram->IsRunning() || std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // A picture of the screen once it is at rest: two in a row alike.
    bool SettledScreen(JImage& screen)
    {
        const std::string path = MakeTestFolder("probe") + "/settled.png";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
        JImage last;
        while (std::chrono::steady_clock::now() < deadline) {
            if (!SaveScreenshot(mX, path, screen))
                return false;
            if (Alike(screen, {0, 0, screen.Width() - 1, screen.Height() - 1}, last, {0, 0}))
                return true;
            last = screen;
        }
        return false;
    }

    // Whether the picture shows in the rectangle what the reference shows
    // at that corner.
    static bool Alike(const JImage& picture, const JRect& area, const JImage& reference, JPoint corner)
    {
        if (picture.Width() != reference.Width() || picture.Height() != reference.Height())
            return false;
        for (int y = 0; y < area.Height(); ++y)
            for (int x = 0; x < area.Width(); ++x)
                if (ScreenPixel(picture, area.left + x, area.top + y) !=
                    ScreenPixel(reference, corner.x + x, corner.y + y))
                    return false;
        return true;
    }

    // Until the window shows in the rectangle what it showed at first, as it
    // was then; false when it does not within the watchdog's time, or the
    // program ends first.
    bool WaitForFirstPicture(const JRect& at)
    {
        const std::string path = MakeTestFolder("probe") + "/compared.png";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
        JImage screen;
        while (mProgram->IsRunning() && std::chrono::steady_clock::now() < deadline) {
            if (SaveScreenshot(mX, path, screen) && Alike(screen, at, mFirst, {mLeft, mTop})) {
                XvfbSession::PressTaken();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        const std::string kept = ScreenshotPath("WindowFrameDiffers-" + name);
        (void)SaveScreenshot(mX, kept, screen);
        std::cout << "the window differs from its first picture: " << kept << "\n";
        return false;
    }

    void Screenshot(const std::string& name)
    {
        JImage screen;
        const std::string path = ScreenshotPath(name);
        ASSERT_TRUE(SaveScreenshot(mX, path, screen));
        std::cout << "screenshot: " << path << "\n";
    }

    std::string mWindow;
    // The screen at rest once the device is online, the pointer resting.
    JImage mFirst;
};

// A border zone or corner pressed where something lies under it, and the
// pointer's travel, outwards, before the release. Points are from the
// window's top-left corner; the edges of the zone the press lies in follow
// the pointer.
struct Zone
{
    const char* name;
    JPoint press;
    JPoint travel;
};

struct ZoneGroup
{
    const char* name;
    std::vector<Zone> zones;
};

// The caption's band is 50 high; its buttons, 45 wide, end at the right edge
// with the close button, then maximize, minimize, and the top bar's
// settings, device management and download buttons. The side bar's tabs are
// 90 high from the caption down (the monitor page's is chosen), the player
// panel the bottom 70; the monitor page's grid reaches the right edge, its
// header from 90 to 119 down.
const ZoneGroup Groups[] = {
    {"TheCaptionsButtons",
     {
         {"TopLeftOverTheLogo", {2, 2}, {-30, -20}},
         {"TopOverTheCaption", {500, 2}, {0, -20}},
         {"TopOverTheDownloadButton", {777, 2}, {0, -20}},
         {"TopOverTheSettingsButton", {867, 2}, {0, -20}},
         {"TopOverTheMinimizeButton", {911, 2}, {0, -20}},
         {"TopOverTheMaximizeButton", {956, 2}, {0, -20}},
         {"TopOverTheCloseButton", {1001, 2}, {0, -20}},
         {"TopRightOverTheCloseButton", {1021, 2}, {30, -20}},
         {"RightOverTheCloseButton", {1021, 25}, {30, 0}},
     }},
    {"TheSideBarTheGridAndThePanel",
     {
         {"LeftOverTheLogo", {2, 25}, {-30, 0}},
         {"LeftOverTheRecordTab", {2, 185}, {-30, 0}},
         {"LeftOverTheContactsTab", {2, 455}, {-30, 0}},
         {"LeftOverThePlayerPanel", {2, 625}, {-30, 0}},
         {"BottomLeft", {2, 657}, {-30, 20}},
         {"Bottom", {512, 657}, {0, 20}},
         {"BottomRight", {1021, 657}, {30, 20}},
         {"RightOverThePlayerPanel", {1021, 625}, {30, 0}},
         {"RightOverTheGridHeader", {1021, 105}, {30, 0}},
         {"RightOverTheGrid", {1021, 132}, {30, 0}},
     }},
};

using FrameParam = std::tuple<FrameManager, int>;

class WindowFrame : public FrameSession, public testing::WithParamInterface<FrameParam>
{
protected:
    WindowFrame() { mUnderWindowManager = std::get<0>(GetParam()) == FrameManager::Openbox; }

    static std::string Manager()
    {
        return std::get<0>(GetParam()) == FrameManager::Openbox ? "Openbox" : "BareX";
    }

    // The window's rectangle once the edges of the zone have followed the
    // pointer's travel: by exactly that much, the other edges where they
    // were.
    JRect Resized(const Zone& zone) const
    {
        JRect to{mLeft, mTop, mLeft + FrameWidth - 1, mTop + FrameHeight - 1};
        if (zone.press.x < BorderZone)
            to.left += zone.travel.x;
        if (zone.press.x >= FrameWidth - BorderZone)
            to.right += zone.travel.x;
        if (zone.press.y < BorderZone)
            to.top += zone.travel.y;
        if (zone.press.y >= FrameHeight - BorderZone)
            to.bottom += zone.travel.y;
        return to;
    }

    // A point of the same border a little along it from the zone's press,
    // far enough for its click and the press not to make a double-click.
    static JPoint AlongTheBorder(JPoint press)
    {
        const int step = SdlDoubleClick::Radius + 2;
        if (press.y < BorderZone || press.y >= FrameHeight - BorderZone)
            return {press.x < FrameWidth / 2 ? press.x + step : press.x - step, press.y};
        return {press.x, press.y + step};
    }

    // First a quick click on the border, as an operator's that moves
    // nothing: it clicks nothing either, which the drag's checks show (the
    // window's size, the program running, the first picture). Then the drag.
    void PressDragAndRelease(const Zone& zone)
    {
        const JPoint press{mLeft + zone.press.x, mTop + zone.press.y};
        const JPoint to{press.x + zone.travel.x, press.y + zone.travel.y};
        const JRect resized = Resized(zone);
        const JPoint click = AlongTheBorder(zone.press);
        ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", Text(mLeft + click.x), Text(mTop + click.y), "click", "1"}),
                  0);
        ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", Text(press.x), Text(press.y), "mousedown", "1",
                              "mousemove", "--sync", Text(to.x), Text(to.y)}),
                  0);
        ASSERT_TRUE(WaitForRect(resized)) << "not resized by the pointer's travel: " << mProgram->Diagnosis();
        JImage carried;
        ASSERT_TRUE(SettledScreen(carried)) << "the screen never settled";
        ASSERT_EQ(mX.XDoTool({"mouseup", "1"}), 0);
        ASSERT_EQ(RestAt({mLeft, mTop}), 0);
        // The release moved nothing.
        EXPECT_EQ(WindowRect(), resized);
        // Back where it was, the window shows what it showed at first: the
        // same page, nothing chosen, pressed or opened, and the program runs.
        ASSERT_EQ(mX.XDoTool({"windowsize", mWindow, Text(FrameWidth), Text(FrameHeight), "windowmove",
                              mWindow, Text(mLeft), Text(mTop)}),
                  0)
            << (mProgram->IsRunning() ? "the window is gone" : "the program ended");
        ASSERT_TRUE(WaitForFirstPicture({mLeft, mTop, mLeft + FrameWidth - 1, mTop + FrameHeight - 1}))
            << (mProgram->IsRunning() ? "the press reached a widget" : "the program ended")
            << mProgram->ErrorOutput();
    }
};

std::string FrameName(const testing::TestParamInfo<FrameParam>& info)
{
    return std::string(Groups[std::get<1>(info.param)].name) +
           (std::get<0>(info.param) == FrameManager::Openbox ? "Openbox" : "BareX");
}

// Every zone of the group, one after the other in one run of the program,
// the window put back in between.
TEST_P(WindowFrame, ABorderPressedOverAWidgetOnlySizesTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(StartOnline());
    const ZoneGroup& group = Groups[std::get<1>(GetParam())];
    for (const Zone& zone : group.zones) {
        SCOPED_TRACE(zone.name);
        ASSERT_NO_FATAL_FAILURE(PressDragAndRelease(zone));
    }
    ASSERT_NO_FATAL_FAILURE(Screenshot(std::string("WindowFrame") + group.name + Manager()));
    EXPECT_TRUE(mProgram->IsRunning());
    mProgram->Signal(SIGTERM);
    ExpectACleanExit();
}

INSTANTIATE_TEST_SUITE_P(Zones, WindowFrame,
                         testing::Combine(testing::Values(FrameManager::None, FrameManager::Openbox),
                                          testing::Values(0, 1)),
                         FrameName);

// Where no window manager runs, the keyboard may be another window's when a
// border is pressed; the window takes it only once the press ends. A drag in
// steps, the window catching up with the pointer after each, follows the
// pointer to the end, and the press after it reaches the side bar.
using KeyboardElsewhere = FrameSession;

TEST_F(KeyboardElsewhere, ABorderDraggedInStepsFollowsThePointerToTheEnd)
{
    ASSERT_NO_FATAL_FAILURE(StartOnline());
    std::string root;
    ASSERT_EQ(mX.XDoTool({"search", "--maxdepth", "0", ""}, &root), 0);
    ASSERT_EQ(mX.XDoTool({"windowfocus", root}), 0);
    ASSERT_TRUE(WaitForFocus(mX, root));
    const JPoint press{mLeft + FrameWidth - 3, mTop + 400};
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", Text(press.x), Text(press.y), "mousedown", "1"}), 0);
    JRect resized{mLeft, mTop, mLeft + FrameWidth - 1, mTop + FrameHeight - 1};
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", Text(press.x + 10 * step), Text(press.y)}), 0);
        resized.right += 10;
        ASSERT_TRUE(WaitForRect(resized)) << "the window stopped following the pointer";
    }
    ASSERT_EQ(mX.XDoTool({"mouseup", "1"}), 0);
    EXPECT_TRUE(WaitForFocus(mX, mWindow)) << "the window did not take the keyboard";
    ASSERT_NO_FATAL_FAILURE(Screenshot("BorderDraggedInSteps"));
    // The record page's tab: it shows chosen, as the monitor page's did.
    const uint32_t chosen = ScreenPixel(mFirst, mLeft + 10, mTop + 60);
    ASSERT_NE(ScreenPixel(mFirst, mLeft + 10, mTop + 150), chosen);
    ASSERT_EQ(Click(mLeft + 60, mTop + 185), 0);
    EXPECT_TRUE(WaitForPixel(mLeft + 10, mTop + 150, chosen)) << "the press after the drag was lost";
    EXPECT_EQ(WindowRect(), resized);
    mProgram->Signal(SIGTERM);
    ExpectACleanExit();
}

// Maximized and restored by the window manager, on the caption's buttons
// and on the caption itself.
class MaximizedWindow : public FrameSession
{
protected:
    MaximizedWindow() { mUnderWindowManager = true; }

    void SetUp() override
    {
        if (std::string missing = XvfbSession::MissingTools({"wmctrl"}); !missing.empty())
            GTEST_SKIP() << missing;
        ParlonAppSession::SetUp();
    }

    static constexpr const char* Maximized = "_NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ";

    int DoubleClick(int x, int y, int delayMs)
    {
        return mX.XDoTool({"mousemove", "--sync", Text(x), Text(y), "click", "--repeat", "2", "--delay",
                           Text(delayMs), "1"});
    }

    // Until openbox has done whatever the program asked of it so far. The
    // program's requests reach openbox in the order the X server took them;
    // a state toggled by this test after them is seen only once openbox has
    // handled them.
    bool WindowManagerCaughtUp(const std::string& state)
    {
        for (const char* toggle : {"add,above", "remove,above"}) {
            if (XvfbSession::Run({"wmctrl", "-i", "-r", mWindow, "-b", toggle}) != 0)
                return false;
            const std::string wanted =
                std::string(toggle).starts_with("add") ? state + ", _NET_WM_STATE_ABOVE" : state;
            if (!WaitForState(wanted)) {
                std::cout << "the state is " << WindowState() << "\n";
                return false;
            }
        }
        return true;
    }
};

// With the window at the screen's top-left corner, the maximize button's
// place lies on the maximized window's caption: the second click of a
// double-click on the button comes there. A caption's double-click is two
// presses on the caption itself, so the window stays maximized. Two on the
// caption still restore it and maximize it again; the maximized window's
// caption, dragged, restores it under the pointer, which keeps its share of
// the width and its height in the caption. The page stays as it was.
TEST_F(MaximizedWindow, ADoubleClickOnTheButtonStaysAndTheCaptionRestores)
{
    ASSERT_NO_FATAL_FAILURE(StartOnline());
    const JRect normal{0, 0, FrameWidth - 1, FrameHeight - 1};
    const JRect screen{0, 0, 1279, 799};
    // By the caption, between the logo and the top bar's buttons.
    ASSERT_EQ(
        mX.XDoTool({"mousemove", "--sync", Text(mLeft + 500), Text(mTop + 25), "mousedown", "1", "mousemove",
                    Text(mLeft / 2 + 500), Text(mTop / 2 + 25), "mousemove", "500", "25", "mouseup", "1"}),
        0);
    ASSERT_TRUE(WaitForRect(normal));

    const int maximizeX = FrameWidth - 2 * 45 + 22;
    ASSERT_EQ(DoubleClick(maximizeX, 25, 300), 0);
    ASSERT_TRUE(WaitForState(Maximized)) << "not maximized, or restored at once";
    ASSERT_TRUE(WaitForRect(screen));
    // The program has taken the second click once it shows the pointer over
    // the maximized window's close button.
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "1257", "25"}), 0);
    ASSERT_TRUE(WaitForPixel(1240, 10, 0xE81123)) << "the close button shows no pointer";
    ASSERT_TRUE(WindowManagerCaughtUp(Maximized)) << "restored by the second click";
    EXPECT_EQ(WindowRect(), screen);
    ASSERT_NO_FATAL_FAILURE(Screenshot("MaximizeButtonDoubleClicked"));

    ASSERT_EQ(DoubleClick(600, 25, 100), 0);
    ASSERT_TRUE(WaitForState("")) << "the caption's double-click did not restore";
    ASSERT_TRUE(WaitForRect(normal));
    XvfbSession::PressTaken();
    ASSERT_EQ(DoubleClick(600, 25, 100), 0);
    ASSERT_TRUE(WaitForState(Maximized)) << "the caption's double-click did not maximize";
    ASSERT_TRUE(WaitForRect(screen));

    // 640 of 1280 across is 512 of 1024, 25 down stays 25: with the pointer
    // let go at (540, 125), the window's corner is at (28, 100).
    std::vector<std::string> drag{"mousemove", "--sync", "640", "25", "mousedown", "1"};
    for (int step = 1; step <= 15; ++step)
        drag.insert(drag.end(), {"mousemove", Text(640 - 100 * step / 15), Text(25 + 100 * step / 15)});
    drag.insert(drag.end(), {"mouseup", "1"});
    ASSERT_EQ(mX.XDoTool(drag), 0);
    ASSERT_TRUE(WaitForRect({28, 100, 28 + FrameWidth - 1, 100 + FrameHeight - 1}))
        << "not restored under the pointer";
    EXPECT_EQ(WindowState(), "");
    ASSERT_EQ(RestAt({28, 100}), 0);
    ASSERT_NO_FATAL_FAILURE(Screenshot("MaximizedCaptionDragged"));
    EXPECT_TRUE(WaitForFirstPicture({28, 100, 28 + FrameWidth - 1, 100 + FrameHeight - 1}));
    mProgram->Signal(SIGTERM);
    ExpectACleanExit();
}

} // namespace
