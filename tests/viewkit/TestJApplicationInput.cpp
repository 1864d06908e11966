/*
 * Checks how native mouse and key input, sent through a fake window, reaches widgets. It covers
 * hit-testing, hover enter and leave, press targets that keep the mouse until release, clicks and
 * double-clicks, wheel bubbling, disabled, transparent and hidden widgets, focus on press, and a
 * stack of captured widgets. The Routing fixture builds one window of Spy widgets that all append
 * to a shared log. Send turns an Input into the native event, and each test compares the log with
 * the expected lines. Input points are in window coordinates and logged points in the receiving
 * widget's own, so A at (10, 10) sees window point (20, 20) as 10,10.
 */
#include "FakePlatform.h"

#include <viewkit/JApplication.h>
#include <viewkit/JWidget.h>
#include <viewkit/JWindow.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Mouse routing on the scripted platform: native input goes in through the
// window's callback and every delivery is written down.

namespace {

using Log = std::vector<std::string>;

// Turns an event into its log text: the name indexed by event type, plus the point for mouse types
// and the button for all mouse types but move and wheel. Types past the table give an empty
// string.
std::string Describe(JEvent* event)
{
    static const char* const names[] = {
        "",      "Quit",  "Show",       "Hide",  "Close",       "Move",    "Resize",
        "Enter", "Leave", "CaretBlink", "Paint", "Relayout",    "FocusIn", "FocusOut",
        "Move",  "Press", "Release",    "Click", "DoubleClick", "Wheel",   "KeyPress"};
    JEvent::EventType type = event->Type();
    if (type >= std::size(names))
        return {};
    std::string text = names[type];
    if (type >= JEvent::MouseMove && type <= JEvent::MouseWheel) {
        auto* mouse = static_cast<JMouseEvent*>(event);
        text += " " + std::to_string(mouse->mPoint.x) + "," + std::to_string(mouse->mPoint.y);
        // In the expected logs the left button shows as b0 and the right as b1.
        if (type != JEvent::MouseMove && type != JEvent::MouseWheel)
            text += " b" + std::to_string(mouse->mButton);
    }
    return text;
}

// Writes down the input events it gets as "name event".
class Spy : public JWidget
{
public:
    // Geometry is set at construction, in the parent's coordinates, with inclusive right and
    // bottom edges.
    Spy(JWidget* parent, const char* name, Log& log, const JRect& rect)
        : JWidget(parent), mName(name), mLog(log)
    {
        SetGeometry(rect);
    }

    // Logs only the types from MouseEnter through CaretBlink and from FocusIn through KeyPress,
    // skipping those in between. It then hands the event to JWidget so the normal handling and
    // return value stay.
    bool Event(JEvent* event) override
    {
        JEvent::EventType type = event->Type();
        if ((type >= JEvent::MouseEnter && type <= JEvent::CaretBlink) ||
            (type >= JEvent::FocusIn && type <= JEvent::KeyPress))
            mLog.push_back(mName + " " + Describe(event));
        return JWidget::Event(event);
    }

    std::string mName;
    // Refers to the fixture's log, which is declared before mWindow and so outlives every Spy.
    Log& mLog;
};

// One scripted native input. x and y are window coordinates, and the button stays none for moves,
// wheels and leaves.
struct Input
{
    JEvent::EventType type;
    int x = 0;
    int y = 0;
    int button = JMouseButtonNone;
};

struct RoutingCase
{
    const char* name;
    std::vector<Input> inputs;
    Log expected;
};

constexpr int L = JMouseButtonLeft;
constexpr int R = JMouseButtonRight;

// mFake and mApplication are declared before mWindow, so the widgets are destroyed before the
// application and the platform.
class Routing : public testing::Test
{
protected:
    // W: a 200 x 100 window at (100, 100) on the screen. A, B: plain widgets;
    // B takes the focus on a press. D: disabled, with a child. T: mouse-
    // transparent. H: hidden.
    Routing()
    {
        // W has no parent, so its rectangle is on the screen. The window flag gives it the native
        // window that Native later reaches.
        mWindow = std::make_unique<Spy>(nullptr, "W", mLog, JRect{100, 100, 299, 199});
        mWindow->SetWindowFlags(JWindowFlagWindow);
        new Spy(mWindow.get(), "A", mLog, {10, 10, 59, 39});
        auto* b = new Spy(mWindow.get(), "B", mLog, {100, 10, 149, 39});
        b->SetFocusPolicy(JWidget::FocusOnPress);
        auto* d = new Spy(mWindow.get(), "D", mLog, {10, 50, 59, 89});
        d->SetEnabled(false);
        // DC lies inside the disabled D, at window (15, 55) to (30, 70).
        new Spy(d, "DC", mLog, {5, 5, 20, 20});
        auto* t = new Spy(mWindow.get(), "T", mLog, {100, 50, 149, 89});
        t->SetMouseTransparent(true);
        auto* h = new Spy(mWindow.get(), "H", mLog, {160, 10, 190, 39});
        h->SetVisible(false);
        // Drops whatever the construction logged, so each test starts from an empty log.
        mLog.clear();
    }

    // MouseLeave carries no point, so it is sent as a plain JEvent. Every other input becomes a
    // JMouseEvent whose third argument is 1 for MouseWheel and 0 otherwise.
    void Send(FakeWindow* window, const Input& input)
    {
        if (input.type == JEvent::MouseLeave) {
            JEvent leave(JEvent::MouseLeave);
            window->Send(&leave);
            return;
        }
        JMouseEvent event(input.type, {input.x, input.y}, input.type == JEvent::MouseWheel ? 1 : 0,
                          input.button);
        window->Send(&event);
    }
    // Valid only under FakePlatform, whose native windows are FakeWindow.
    FakeWindow* Native(JWidget* widget) { return static_cast<FakeWindow*>(widget->Window()); }

    FakePlatform mFake;
    JApplication mApplication;
    Log mLog;
    std::unique_ptr<Spy> mWindow;
};

class RoutingTable : public Routing, public testing::WithParamInterface<RoutingCase>
{
};

// Feeds the case's inputs in order to W's native window and compares the whole log.
TEST_P(RoutingTable, DeliversToTheRightWidget)
{
    for (const Input& input : GetParam().inputs)
        Send(Native(mWindow.get()), input);
    EXPECT_EQ(mLog, GetParam().expected);
}

// Each row gives a case name, its inputs and the log they must produce. In the drag, A keeps the
// press, so the move to window (110, 20) reaches A as 100,10 and the hover stays on A until the
// release; the next move then leaves A and enters B. A click needs the release inside the pressed
// widget. A wheel that A does not consume goes up to W in W's coordinates. A second Leave logs
// nothing.
const RoutingCase RoutingCases[] = {
    {"LeftDragKeepsItsTargetAndTheHover",
     {{JEvent::MouseMove, 20, 20},
      {JEvent::MousePress, 20, 20, L},
      {JEvent::MouseMove, 110, 20},
      {JEvent::MouseRelease, 110, 20, L},
      {JEvent::MouseMove, 110, 21}},
     {"A Enter", "A Move 10,10", "A Press 10,10 b0", "A Move 100,10", "A Release 100,10 b0", "A Leave",
      "B Enter", "B Move 10,11"}},
    {"LeftClick",
     {{JEvent::MousePress, 20, 20, L}, {JEvent::MouseRelease, 22, 21, L}},
     {"A Press 10,10 b0", "A Release 12,11 b0", "A Click 12,11 b0"}},
    {"RightReleaseElsewhereGivesNoClick",
     {{JEvent::MousePress, 20, 20, R}, {JEvent::MouseRelease, 110, 20, R}},
     {"A Press 10,10 b1", "A Release 100,10 b1"}},
    {"RightReleaseInsideClicks",
     {{JEvent::MousePress, 20, 20, R}, {JEvent::MouseRelease, 25, 22, R}},
     {"A Press 10,10 b1", "A Release 15,12 b1", "A Click 15,12 b1"}},
    {"PressOnADisabledWidgetIsDropped",
     {{JEvent::MousePress, 20, 60, L}, {JEvent::MouseRelease, 20, 60, L}, {JEvent::MouseMove, 20, 60}},
     {}},
    {"WheelOverADisabledWidgetReachesItsEnabledAncestor", {{JEvent::MouseWheel, 20, 60}}, {"W Wheel 20,60"}},
    {"UnconsumedWheelGoesUp", {{JEvent::MouseWheel, 20, 20}}, {"A Wheel 10,10", "W Wheel 20,20"}},
    {"DoubleClickThenADroppedRelease",
     {{JEvent::MousePress, 20, 20, L},
      {JEvent::MouseRelease, 20, 20, L},
      {JEvent::MouseDoubleClick, 20, 20, L},
      {JEvent::MouseRelease, 20, 20, L}},
     {"A Press 10,10 b0", "A Release 10,10 b0", "A Click 10,10 b0", "A DoubleClick 10,10 b0"}},
    // The platform counted two presses as a double-click, but the second
    // landed on another widget: a press there, clicked on its release.
    {"DoubleClickOnAnotherWidgetIsAPress",
     {{JEvent::MousePress, 20, 20, L},
      {JEvent::MouseRelease, 20, 20, L},
      {JEvent::MouseDoubleClick, 110, 20, L},
      {JEvent::MouseRelease, 110, 20, L}},
     {"A Press 10,10 b0", "A Release 10,10 b0", "A Click 10,10 b0", "B Press 10,10 b0", "B FocusIn",
      "B CaretBlink", "B Release 10,10 b0", "B Click 10,10 b0"}},
    {"TransparentWidgetPassesToItsParent",
     {{JEvent::MouseMove, 110, 60}, {JEvent::MousePress, 110, 60, L}, {JEvent::MouseRelease, 110, 60, L}},
     {"T Enter", "W Move 110,60", "W Press 110,60 b0", "W Release 110,60 b0", "W Click 110,60 b0"}},
    {"HiddenWidgetIsSkipped", {{JEvent::MousePress, 170, 20, L}}, {"W Press 170,20 b0"}},
    {"ButtonsAboveMiddleAreDropped",
     {{JEvent::MousePress, 20, 20, 3}, {JEvent::MouseRelease, 20, 20, 3}},
     {}},
    {"ReleaseWithoutPressIsDropped", {{JEvent::MouseRelease, 20, 20, L}}, {}},
    {"ClickFromOutsideIsDropped", {{JEvent::MouseClick, 20, 20, L}}, {}},
    {"LeavingTheWindowUnhoversTheWindowItself",
     {{JEvent::MouseMove, 180, 80}, {JEvent::MouseLeave}},
     {"W Enter", "W Move 180,80", "W Leave"}},
    {"LeavingTheWindowUnhoversAChild",
     {{JEvent::MouseMove, 20, 20}, {JEvent::MouseLeave}, {JEvent::MouseLeave}},
     {"A Enter", "A Move 10,10", "A Leave"}},
    {"MovingOverADisabledWidgetKeepsTheHover",
     {{JEvent::MouseMove, 20, 20}, {JEvent::MouseMove, 20, 60}},
     {"A Enter", "A Move 10,10"}},
    {"PressFocusesAWidgetThatAsks",
     {{JEvent::MousePress, 110, 20, L}, {JEvent::MouseRelease, 110, 20, L}},
     {"B Press 10,10 b0", "B FocusIn", "B CaretBlink", "B Release 10,10 b0", "B Click 10,10 b0"}},
};

// Uses each row's name as the test name.
INSTANTIATE_TEST_SUITE_P(Cases, RoutingTable, testing::ValuesIn(RoutingCases),
                         [](const testing::TestParamInfo<RoutingCase>& info) { return info.param.name; });

// Popups take screen rectangles. With W at (100, 100), window point (520, 215) is screen (620,
// 315), which falls in Q at (600, 300) as 20,15. After Q is disabled, (320, 215) is screen (420,
// 315), which is (20, 15) in P and 10,5 in PA.
TEST_F(Routing, CaptureRoutesThroughTheScreenToTheNewestEnabledEntry)
{
    // Popups at (400, 300) and (600, 300), each with a child at (10, 10).
    auto* first = new Spy(mWindow.get(), "P", mLog, {400, 300, 499, 349});
    first->SetWindowFlags(JWindowFlagPopup);
    new Spy(first, "PA", mLog, {10, 10, 39, 29});
    auto* second = new Spy(mWindow.get(), "Q", mLog, {600, 300, 699, 349});
    second->SetWindowFlags(JWindowFlagPopup);
    first->SetVisible(true);
    second->SetVisible(true);
    // Each SetCapture adds an entry, and only the newest entry's native window holds the capture.
    JApplication::SetCapture(first);
    JApplication::SetCapture(second);
    EXPECT_FALSE(Native(first)->mCaptured);
    EXPECT_TRUE(Native(second)->mCaptured);
    EXPECT_EQ(JApplication::CapturedWidget(), second);
    mLog.clear();
    Send(Native(mWindow.get()), {JEvent::MouseMove, 520, 215});
    EXPECT_EQ(mLog, (Log{"Q Enter", "Q Move 20,15"}));

    // The newest entry is disabled: the older one gets the input, in its terms.
    second->SetEnabled(false);
    mLog.clear();
    Send(Native(mWindow.get()), {JEvent::MouseMove, 320, 215});
    EXPECT_EQ(mLog, (Log{"Q Leave", "PA Enter", "PA Move 10,5"}));

    // No captured widget enabled: the input is dropped.
    first->SetEnabled(false);
    mLog.clear();
    Send(Native(mWindow.get()), {JEvent::MousePress, 320, 215, L});
    EXPECT_TRUE(mLog.empty());

    // Hiding forgets the widget's capture; the native capture stays put.
    second->SetVisible(false);
    // Hiding removed Q's entry, so the older P is the captured widget again.
    EXPECT_EQ(JApplication::CapturedWidget(), first);
    JApplication::ReleaseCapture(first);
    EXPECT_EQ(JApplication::CapturedWidget(), nullptr);
}

// Releasing the newest entry gives the native capture back to the one below. Releasing the last
// leaves no window captured.
TEST_F(Routing, ReleasingTheNewestCaptureHandsTheNativeCaptureBack)
{
    auto* popup = new Spy(mWindow.get(), "P", mLog, {400, 300, 499, 349});
    popup->SetWindowFlags(JWindowFlagPopup);
    JApplication::SetCapture(mWindow.get());
    JApplication::SetCapture(popup);
    EXPECT_FALSE(Native(mWindow.get())->mCaptured);
    EXPECT_TRUE(Native(popup)->mCaptured);
    JApplication::ReleaseCapture(popup);
    EXPECT_TRUE(Native(mWindow.get())->mCaptured);
    EXPECT_FALSE(Native(popup)->mCaptured);
    JApplication::ReleaseCapture(mWindow.get());
    EXPECT_FALSE(Native(mWindow.get())->mCaptured);
}

// Uses its own JWindow. A hit test at (200, 10) is a caption hit normally but a client hit while a
// popup of that window holds the capture, which is released before the window goes.
TEST_F(Routing, WindowAnswersClientAreaWhileAPopupHoldsTheMouse)
{
    JWindow window;
    window.SetGeometry({0, 0, 399, 299});
    auto* popup = new JWidget(&window);
    popup->SetWindowFlags(JWindowFlagPopup);
    JWindowEvent caption(JWindowEvent::HitTest);
    caption.mPoint = {200, 10};
    window.Notify(&caption, true);
    EXPECT_EQ(caption.mResult, JWindow::HitCaption);
    JApplication::SetCapture(popup);
    JWindowEvent captured(JWindowEvent::HitTest);
    captured.mPoint = {200, 10};
    window.Notify(&captured, true);
    EXPECT_EQ(captured.mResult, JWindow::HitClient);
    JApplication::ReleaseCapture(popup);
}

// X covers A's rectangle and is hovered and pressed with both buttons, then deleted. Both releases
// must be dropped, and the next move must enter B with no Leave for X.
TEST_F(Routing, PressedAndHoveredWidgetsThatGoAreForgotten)
{
    auto* doomed = new Spy(mWindow.get(), "X", mLog, {10, 10, 59, 39});
    Send(Native(mWindow.get()), {JEvent::MouseMove, 20, 20});
    Send(Native(mWindow.get()), {JEvent::MousePress, 20, 20, L});
    Send(Native(mWindow.get()), {JEvent::MousePress, 20, 20, R});
    delete doomed;
    mLog.clear();
    Send(Native(mWindow.get()), {JEvent::MouseRelease, 20, 20, L});
    Send(Native(mWindow.get()), {JEvent::MouseRelease, 20, 20, R});
    Send(Native(mWindow.get()), {JEvent::MouseMove, 110, 20});
    EXPECT_EQ(mLog, (Log{"B Enter", "B Move 10,10"}));
}

// Hiding A after its press drops the release, and no click follows.
TEST_F(Routing, HidingThePressedWidgetDropsItsRelease)
{
    Send(Native(mWindow.get()), {JEvent::MousePress, 20, 20, L});
    auto* a = static_cast<Spy*>(mWindow->GetChildAt({20, 20}, true, true, true));
    a->SetVisible(false);
    mLog.clear();
    Send(Native(mWindow.get()), {JEvent::MouseRelease, 20, 20, L});
    EXPECT_TRUE(mLog.empty());
}

// With no focus widget, a key is logged nowhere. The press on B gives it the focus, and the same
// key then reaches B.
TEST_F(Routing, KeysGoToTheFocusWidgetOrNowhere)
{
    JKeyEvent key(JEvent::KeyPress, 'A', 0);
    Native(mWindow.get())->Send(&key);
    EXPECT_TRUE(mLog.empty());
    Send(Native(mWindow.get()), {JEvent::MousePress, 110, 20, L});
    Send(Native(mWindow.get()), {JEvent::MouseRelease, 110, 20, L});
    mLog.clear();
    Native(mWindow.get())->Send(&key);
    EXPECT_EQ(mLog, (Log{"B KeyPress"}));
}

} // namespace
