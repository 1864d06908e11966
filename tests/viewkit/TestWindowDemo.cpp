#include "DemoProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// A main window and its dialog driven from outside on a private X server,
// once with no window manager and once under openbox, which places, sizes,
// maximizes and focuses windows as a desktop does.

namespace {

enum class Manager
{
    None,
    Openbox,
};

std::string Name(const testing::TestParamInfo<Manager>& info)
{
    return info.param == Manager::Openbox ? "Openbox" : "BareX";
}

// Where the demo puts things inside its windows: the dialog's combo box and
// the main window's menu button.
constexpr int ComboLeft = 20;
constexpr int ComboBottom = 97;
constexpr int MenuButtonLeft = 120 + 20;
constexpr int MenuButtonBottom = 50 + 99;

class WindowDemoTest : public testing::TestWithParam<Manager>
{
protected:
    void SetUp() override
    {
        std::vector<std::string> tools{"Xvfb", "xdotool", "import", "xprop"};
        if (GetParam() == Manager::Openbox)
            tools.insert(tools.end(), {"openbox", "wmctrl"});
        if (std::string missing = XvfbSession::MissingTools(tools); !missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(GetParam() == Manager::Openbox ? mX.StartWithWindowManager() : mX.Start())
            << "the X server or the window manager did not start";
        Launch({});
    }

    void Launch(const std::vector<std::string>& size)
    {
        std::vector<std::string> command{WINDOW_DEMO};
        command.insert(command.end(), size.begin(), size.end());
        mPositions.clear();
        mProgram = std::make_unique<ChildProcess>(command);
        ASSERT_TRUE(mProgram->IsRunning());
        ASSERT_TRUE(ReadUntilReady(*mProgram, mPositions));
        mWindow = WindowNamed(mX, "Window demo");
        ASSERT_FALSE(mWindow.empty());
    }

    int ClickAt(int x, int y)
    {
        // "--sync" waits for the pointer to move, which it does not when it
        // is there already; a window that came under it meanwhile has not
        // seen it come in either.
        const JPoint at{x, y};
        if (at == mPointer &&
            mX.XDoTool({"mousemove", "--sync", std::to_string(x + 1), std::to_string(y)}) != 0)
            return -1;
        mPointer = at;
        return mX.XDoTool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
    }

    // A control of the main window, wherever the window now is: the report
    // gave it for the window's first place.
    int Click(const std::string& name)
    {
        int left = 0, top = 0;
        if (!WindowTopLeft(mX, mWindow, left, top))
            return -1;
        return ClickAt(std::stoi(mPositions[name].first) - mFirst.x + left,
                       std::stoi(mPositions[name].second) - mFirst.y + top);
    }

    std::string Read(const std::string& prefix) { return ReadUntil(*mProgram, prefix); }

    // Reads until the program has said each of the lines, in any order; false
    // when it ends or falls silent first.
    bool ReadAll(std::vector<std::string> lines)
    {
        while (!lines.empty()) {
            const std::string line = mProgram->ReadLine();
            if (line.empty())
                return false;
            std::erase(lines, line);
        }
        return true;
    }

    // Presses the left button at the point, takes the pointer the travel's
    // way in that many even steps, at once one after the other, and lets the
    // button go: one command, so that the steps come as fast as a flick.
    int Drag(JPoint press, JPoint travel, int steps = 1)
    {
        std::vector<std::string> drag{"mousemove", "--sync", std::to_string(press.x), std::to_string(press.y),
                                      "mousedown", "1"};
        for (int step = 1; step <= steps; ++step)
            drag.insert(drag.end(), {"mousemove", std::to_string(press.x + travel.x * step / steps),
                                     std::to_string(press.y + travel.y * step / steps)});
        drag.insert(drag.end(), {"mouseup", "1"});
        mPointer = {press.x + travel.x, press.y + travel.y};
        return mX.XDoTool(drag);
    }

    // Until the window's top-left corner is at the point, as the X server
    // has it; false when it does not get there within 10 s.
    bool WaitForPlace(int left, int top)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            int x = 0, y = 0;
            if (WindowTopLeft(mX, mWindow, x, y) && x == left && y == top)
                return true;
            if (std::chrono::steady_clock::now() > deadline) {
                std::cout << "the window is at " << x << " " << y << "\n";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::string Screenshot(const std::string& name, const std::string& window = "root")
    {
        const std::string path = ScreenshotPath(name);
        std::filesystem::remove(path);
        EXPECT_TRUE(mX.SaveScreenshot(path, window));
        std::cout << "screenshot: " << path << "\n";
        return path;
    }

    XvfbSession mX;
    std::unique_ptr<ChildProcess> mProgram;
    DemoPositions mPositions;
    std::string mWindow;
    // Where the demo puts its window.
    const JPoint mFirst{40, 40};
    JPoint mPointer{-1, -1};
};

// Window properties that need no window manager to see.
class WindowProperties : public WindowDemoTest
{
};

// The program's icon on its main window and on a dialog opened later: the
// property holds the width, the height, then the pixels as ARGB.
TEST_P(WindowProperties, EveryTopLevelWindowShowsTheIcon)
{
    const std::string icon = "16, 16, " + std::to_string(0xFF2D7FF9u);
    EXPECT_EQ(XvfbSession::Property("_NET_WM_ICON", mWindow, 3), icon);
    ASSERT_EQ(Click("set"), 0);
    ASSERT_FALSE(Read("dialog").empty());
    const std::string dialog = WindowNamed(mX, "Preferences demo");
    ASSERT_FALSE(dialog.empty());
    EXPECT_EQ(XvfbSession::Property("_NET_WM_ICON", dialog, 3), icon);
}

// Without a window manager nobody maximizes a window.
class UnderWindowManager : public WindowDemoTest
{
};

// The maximize button follows what the window manager did, whoever asked:
// it restores after its own maximize and after one the window manager made.
TEST_P(UnderWindowManager, MaximizeAndRestoreFollowTheWindowManager)
{
    const std::string maximized = "_NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ";
    ASSERT_EQ(Click("maximize"), 0);
    ASSERT_TRUE(ReadAll({"state 2", "size 1024 768"}));
    EXPECT_EQ(XvfbSession::Property("_NET_WM_STATE", mWindow), maximized);
    Screenshot("WindowDemoMaximized");
    // The button now sits at the screen's top right.
    ASSERT_EQ(ClickAt(1024 - 45 - 23, 25), 0);
    ASSERT_TRUE(ReadAll({"state 0", "size 800 540"}));
    EXPECT_EQ(XvfbSession::Property("_NET_WM_STATE", mWindow), "");

    ASSERT_EQ(XvfbSession::Run({"wmctrl", "-i", "-r", mWindow, "-b", "add,maximized_vert,maximized_horz"}),
              0);
    ASSERT_TRUE(ReadAll({"state 2", "size 1024 768"}));
    // A press elsewhere first: two on the button in quick succession are a
    // double click, which clicks nothing.
    ASSERT_EQ(ClickAt(600, 400), 0);
    ASSERT_EQ(ClickAt(1024 - 45 - 23, 25), 0);
    ASSERT_TRUE(ReadAll({"state 0", "size 800 540"}));
    EXPECT_EQ(XvfbSession::Property("_NET_WM_STATE", mWindow), "");
    Screenshot("WindowDemoRestored");
}

// A click on the caption, released at once, leaves the window where it is;
// the pointer moving on takes nothing with it, and the next click reaches a
// button. A press dragged with the button held moves the window by the
// drag, from the press on, while the button is held, and ends with the
// release.
TEST_P(UnderWindowManager, TheCaptionMovesTheWindowOnlyWhileDragged)
{
    int left = 0, top = 0;
    ASSERT_TRUE(WindowTopLeft(mX, mWindow, left, top));
    // Between the logo and the top bar's buttons.
    const int x = left + 300, y = top + 25;
    ASSERT_EQ(ClickAt(x, y), 0);
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", std::to_string(x + 200), std::to_string(y + 150)}), 0);
    ASSERT_EQ(Click("get"), 0);
    ASSERT_EQ(Read("clicked"), "clicked get");
    int now = 0, nowTop = 0;
    ASSERT_TRUE(WindowTopLeft(mX, mWindow, now, nowTop));
    EXPECT_EQ(now, left);
    EXPECT_EQ(nowTop, top);
    Screenshot("WindowDemoCaptionClicked");

    // Two pixels with the button held move nothing yet; the rest of the way
    // the window follows.
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "mousedown", "1"}), 0);
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", std::to_string(x + 2), std::to_string(y)}), 0);
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", std::to_string(x + 60), std::to_string(y + 30)}), 0);
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", std::to_string(x + 120), std::to_string(y + 70)}), 0);
    // The window follows while the button is held.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!WindowTopLeft(mX, mWindow, now, nowTop) || now != left + 120 || nowTop != top + 70) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline)
            << "the window did not follow: " << now << " " << nowTop;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(mX.XDoTool({"mouseup", "1"}), 0);
    mPointer = {x + 120, y + 70};
    const std::string moved = "moved " + std::to_string(left + 120) + " " + std::to_string(top + 70);
    EXPECT_EQ(Read(moved), moved);
    Screenshot("WindowDemoCaptionDragged");
    // The first click after the drag.
    ASSERT_EQ(Click("get"), 0);
    EXPECT_EQ(Read("clicked"), "clicked get");
}

// A double-click on the caption maximizes the window, as the window
// manager's own title bars do, and another on the caption at the screen's
// top restores it to where it was. The first comes where a drag of one step
// left the pointer, over which the top bar's first button lay before the
// window followed: the caption has it, not the button.
TEST_P(UnderWindowManager, ADoubleClickOnTheCaptionMaximizesAndRestores)
{
    // Between the logo and the top bar's buttons, the first of which starts
    // 230 pixels right of there.
    ASSERT_EQ(Drag({mFirst.x + 300, mFirst.y + 25}, {240, 0}), 0);
    ASSERT_TRUE(WaitForPlace(mFirst.x + 240, mFirst.y));
    // Two clicks well within the double-click time.
    ASSERT_EQ(mX.XDoTool({"click", "--repeat", "2", "--delay", "100", "1"}), 0);
    for (std::vector<std::string> awaited{"state 2", "size 1024 768"}; !awaited.empty();) {
        const std::string line = mProgram->ReadLine();
        ASSERT_FALSE(line.empty()) << "the window was not maximized";
        EXPECT_FALSE(line.starts_with("clicked")) << line;
        std::erase(awaited, line);
    }
    EXPECT_EQ(XvfbSession::Property("_NET_WM_STATE", mWindow),
              "_NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ");
    Screenshot("WindowDemoMaximizedByDoubleClick");
    ASSERT_EQ(
        mX.XDoTool({"mousemove", "--sync", "300", "25", "click", "--repeat", "2", "--delay", "100", "1"}), 0);
    ASSERT_TRUE(ReadAll({"state 0", "size 800 540"}));
    EXPECT_EQ(XvfbSession::Property("_NET_WM_STATE", mWindow), "");
    EXPECT_TRUE(WaitForPlace(mFirst.x + 240, mFirst.y));
}

// Ten drags of the caption in a row, each pressed where the last one left
// the pointer and with no click between them, move the window by exactly
// the pointer's travel, whether the pointer gets there in one step, in a
// quick flick of three or in fifteen; the borders size it alike. The
// program knows where the window went, and its menu opens under its button.
// The menu, which asks for a shadow, shows an edge over the window's
// near-white content.
TEST_P(WindowDemoTest, SuccessiveDragsMoveAndSizeByThePointersTravel)
{
    // Each ten add up to (20, 10), so that the window stays on the screen.
    const JPoint travels[] = {{120, 0},    {-120, 0}, {0, 90},  {0, -90},  {100, 60},
                              {-100, -60}, {7, 5},    {-7, -5}, {60, -30}, {-40, 40}};
    JPoint at = mFirst;
    ASSERT_TRUE(WaitForPlace(at.x, at.y));
    for (int steps : {1, 3, 15}) {
        for (const JPoint travel : travels) {
            SCOPED_TRACE(testing::Message() << steps << " steps of " << travel.x << ", " << travel.y
                                            << " from " << at.x << ", " << at.y);
            // The caption between the logo and the top bar's buttons.
            ASSERT_EQ(Drag({at.x + 300, at.y + 25}, travel, steps), 0);
            at = {at.x + travel.x, at.y + travel.y};
            ASSERT_TRUE(WaitForPlace(at.x, at.y));
        }
    }
    // The borders size it the same way: the bottom-right corner by one step,
    // the left border to past the smallest width the layout allows (390),
    // where the right border stays.
    ASSERT_EQ(Drag({at.x + 797, at.y + 537}, {43, 23}), 0);
    ASSERT_TRUE(ReadAll({"size 843 563"}));
    ASSERT_TRUE(WaitForPlace(at.x, at.y));
    ASSERT_EQ(Drag({at.x + 1, at.y + 300}, {500, 0}), 0);
    ASSERT_TRUE(ReadAll({"size 390 563"}));
    at.x += 843 - 390;
    ASSERT_TRUE(WaitForPlace(at.x, at.y));
    ASSERT_EQ(Click("menu"), 0);
    const std::string menu = Read("menu");
    std::istringstream fields(menu.substr(5));
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(fields >> l >> t >> r >> b) << menu;
    EXPECT_EQ(l, at.x + MenuButtonLeft);
    EXPECT_EQ(t, at.y + MenuButtonBottom + 1);
    JImage screen;
    ASSERT_TRUE(screen.Load(JString(Screenshot("WindowDemoMenuEdge" + Name({GetParam(), 0})).c_str())));
    const uint32_t edge = 0xB8B8B8, back = 0xFFFFFF, content = 0xF6F8FB;
    const int middle = (t + b) / 2;
    for (auto [x, y, colour] :
         {std::tuple{l, middle, edge}, std::tuple{r, middle, edge}, std::tuple{l + 30, t, edge},
          std::tuple{l + 30, b, edge}, std::tuple{l + 1, middle, back}, std::tuple{l - 1, middle, content},
          std::tuple{l + 30, b + 1, content}})
        EXPECT_EQ(ScreenPixel(screen, x, y), colour) << x << ", " << y;
}

// Esc closes the dialog's open list and the main window's open menu,
// choosing nothing, wherever the window manager left the keyboard.
TEST_P(WindowDemoTest, EscClosesTheListAndTheMenu)
{
    ASSERT_EQ(Click("set"), 0);
    ASSERT_FALSE(Read("dialog").empty());
    const std::string dialog = WindowNamed(mX, "Preferences demo");
    int left = 0, top = 0;
    ASSERT_TRUE(WindowTopLeft(mX, dialog, left, top));
    ASSERT_EQ(ClickAt(left + ComboLeft + 100, top + ComboBottom - 13), 0);
    ASSERT_FALSE(Read("list").empty());
    Screenshot("WindowDemoListBeforeEsc" + Name({GetParam(), 0}));
    ASSERT_EQ(mX.XDoTool({"key", "Escape"}), 0);
    for (std::string line = mProgram->ReadLine(); line != "list hidden"; line = mProgram->ReadLine()) {
        ASSERT_FALSE(line.empty()) << "the list stayed open";
        EXPECT_FALSE(line.starts_with("language")) << line;
    }
    ASSERT_EQ(ClickAt(left + 240 + 50, top + 190 + 15), 0);
    ASSERT_EQ(Read("closed"), "closed");

    ASSERT_EQ(Click("menu"), 0);
    ASSERT_FALSE(Read("menu").empty());
    ASSERT_EQ(mX.XDoTool({"key", "Escape"}), 0);
    for (std::string line = mProgram->ReadLine(); line != "menu hidden"; line = mProgram->ReadLine()) {
        ASSERT_FALSE(line.empty()) << "the menu stayed open";
        EXPECT_FALSE(line.starts_with("chose")) << line;
    }
    Screenshot("WindowDemoMenuAfterEsc" + Name({GetParam(), 0}));
}

// Dragged down to less than its layout needs and back, the window shows what
// a window started at the final size shows. A window manager keeps it at the
// minimum its layout asks for; without one nothing stops it.
TEST_P(WindowDemoTest, ShrinkingAndGrowingBackEndsInTheSamePicture)
{
    ASSERT_EQ(mX.XDoTool({"windowsize", mWindow, "200", "60"}), 0);
    const std::string minimum = ReadUntil(*mProgram, "size");
    // The logo's 120 pixels, the three top-bar buttons of 45 and their 135 to
    // the right edge; the caption's 50, three tabs of 90 and the panel's 60.
    if (GetParam() == Manager::Openbox)
        EXPECT_EQ(minimum, "size 390 380");
    else
        EXPECT_EQ(minimum, "size 200 60");
    Screenshot("WindowDemoSmallest" + Name({GetParam(), 0}));
    ASSERT_EQ(mX.XDoTool({"windowsize", mWindow, "900", "600"}), 0);
    ASSERT_EQ(Read("size"), "size 900 600");
    JImage resized;
    ASSERT_TRUE(resized.Load(JString(Screenshot("WindowDemoResized" + Name({GetParam(), 0}), mWindow).c_str())));

    mProgram.reset();
    Launch({"900", "600"});
    JImage fresh;
    ASSERT_TRUE(fresh.Load(JString(Screenshot("WindowDemoFresh" + Name({GetParam(), 0}), mWindow).c_str())));
    ASSERT_EQ(resized.Width(), 900);
    ASSERT_EQ(resized.Height(), 600);
    ASSERT_EQ(fresh.Width(), 900);
    ASSERT_EQ(fresh.Height(), 600);
    int differing = 0;
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 900; ++x)
            differing += ScreenPixel(resized, x, y) != ScreenPixel(fresh, x, y);
    }
    EXPECT_EQ(differing, 0);
}

// After the window moved, the dialog's combo list and the main window's menu
// open under their boxes the first time; the keyboard comes back to the
// dialog when the list closes, and to the main window when the dialog does.
TEST_P(WindowDemoTest, PopupsOpenUnderTheirBoxesAfterAMove)
{
    ASSERT_EQ(mX.XDoTool({"windowmove", mWindow, "160", "120"}), 0);
    ASSERT_EQ(Read("moved"), "moved 160 120");
    ASSERT_EQ(Click("set"), 0);
    ASSERT_FALSE(Read("dialog").empty());
    const std::string dialog = WindowNamed(mX, "Preferences demo");
    ASSERT_FALSE(dialog.empty());
    int left = 0, top = 0;
    ASSERT_TRUE(WindowTopLeft(mX, dialog, left, top));
    ASSERT_TRUE(WaitForFocus(mX, dialog));

    // The modal dialog holds the main window's buttons: the press on one,
    // made first, says nothing before the list opens.
    ASSERT_EQ(Click("get"), 0);
    ASSERT_EQ(ClickAt(left + ComboLeft + 100, top + ComboBottom - 13), 0);
    std::string list;
    while (list.empty()) {
        const std::string line = mProgram->ReadLine();
        ASSERT_FALSE(line.empty()) << "the list did not open";
        EXPECT_EQ(line.find("clicked"), std::string::npos) << line;
        if (line.starts_with("list"))
            list = line;
    }
    std::istringstream fields(list.substr(5));
    int l = 0, t = 0;
    ASSERT_TRUE(fields >> l >> t) << list;
    EXPECT_EQ(l, left + ComboLeft) << "dialog at " << left << " " << top;
    // Its top border on the box's bottom one.
    EXPECT_EQ(t, top + ComboBottom) << "dialog at " << left << " " << top;
    Screenshot("WindowDemoComboList" + Name({GetParam(), 0}));
    // The second row.
    ASSERT_EQ(ClickAt(left + ComboLeft + 50, top + ComboBottom + 1 + 5 + 20 + 10), 0);
    EXPECT_TRUE(WaitForFocus(mX, dialog)) << "the keyboard did not come back when the list closed";

    ASSERT_EQ(ClickAt(left + 240 + 50, top + 190 + 15), 0);
    ASSERT_EQ(Read("closed"), "closed");
    EXPECT_TRUE(WaitForFocus(mX, mWindow)) << "the keyboard did not come back when the dialog closed";
    ASSERT_EQ(Click("menu"), 0);
    const std::string menu = Read("menu");
    std::istringstream menuFields(menu.substr(5));
    ASSERT_TRUE(menuFields >> l >> t) << menu;
    EXPECT_EQ(l, 160 + MenuButtonLeft);
    EXPECT_EQ(t, 120 + MenuButtonBottom + 1);
    Screenshot("WindowDemoMenu" + Name({GetParam(), 0}));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowDemoTest, testing::Values(Manager::None, Manager::Openbox),
                         Name);
INSTANTIATE_TEST_SUITE_P(WindowManagers, UnderWindowManager, testing::Values(Manager::Openbox), Name);
INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowProperties, testing::Values(Manager::None), Name);

} // namespace
