/*
 * Exercises the base widget and a few controls built on it: size limits, geometry events, hiding,
 * event propagation, coordinate mapping, native windows chosen by flags, close requests, relayout
 * coalescing, the JWindow caption hit test and button and check box behaviour. Recorder is a
 * JContainer that logs the type of every event it receives, so a test can assert which events were
 * sent, in what order and how often. Tests that need a native window create an
 * OffscreenApplication first and keep it for the whole test.
 */
#include "support/OffscreenApplication.h"

#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JContainer.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JProgressBar.h>
#include <viewkit/JWindow.h>
#include <viewkit/PlatformWindow.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

class Recorder : public JContainer
{
public:
    // acceptsClose is the answer Event gives to Close, so only the refused-close test needs to
    // pass false.
    explicit Recorder(JWidget* parent = nullptr, bool acceptsClose = true)
        : JContainer(parent), mAcceptsClose(acceptsClose)
    {
    }
    bool Event(JEvent* event) override
    {
        // The type is logged before any handling, so Close and MouseWheel are counted even though
        // they never reach JContainer.
        mEvents.push_back(event->Type());
        // Returning false refuses the close, which the test at RefusedCloseLeavesTheWindowInPlace
        // relies on to keep the native window.
        if (event->Type() == JEvent::Close)
            return mAcceptsClose;
        // Claiming every wheel event lets the propagation test show a child's refused wheel event
        // ending here.
        if (event->Type() == JEvent::MouseWheel)
            return true;
        // Every other event gets JContainer's normal handling, so layout and visibility still
        // behave as usual.
        return JContainer::Event(event);
    }
    // Counts over the whole log, which grows until a test clears mEvents itself.
    int Count(JEvent::EventType type) const { return int(std::count(mEvents.begin(), mEvents.end(), type)); }
    // Kept as plain uint32_t so the log compares directly with a vector of JEvent enumerators.
    std::vector<uint32_t> mEvents;
    bool mAcceptsClose;
};

TEST(JWidget, SizeLimitsClampTheGeometryAndTheMinimumWins)
{
    JWidget widget;
    widget.SetMinimumSize({50, 20});
    // JRect holds inclusive edges, so 10..19 is 10 pixels wide; the 50x20 minimum grows it to
    // right 10+50-1=59 and bottom 10+20-1=29.
    widget.SetGeometry({10, 10, 19, 19});
    EXPECT_EQ(widget.Geometry(), (JRect{10, 10, 59, 29}));
    // A maximum of 30x10 is below the minimum on both axes, so the geometry stays 50x20 and
    // TrimSize also returns the minimum.
    widget.SetMaximumSize({30, 10});
    EXPECT_EQ(widget.Geometry(), (JRect{10, 10, 59, 29}));
    EXPECT_EQ(widget.TrimSize({100, 100}), (JSize{50, 20}));
}

TEST(JWidget, GeometryChangesSendOnlyWhatChanged)
{
    Recorder widget;
    widget.SetGeometry({0, 0, 99, 49});
    // Clears whatever the first placement sent, so only the following calls are judged.
    widget.mEvents.clear();
    widget.SetGeometry({0, 0, 99, 49});
    EXPECT_TRUE(widget.mEvents.empty());
    // Same 100x50 size moved by 5 on each axis: only Move is sent.
    widget.SetGeometry({5, 5, 104, 54});
    EXPECT_EQ(widget.mEvents, (std::vector<uint32_t>{JEvent::Move}));
    widget.mEvents.clear();
    // Width grows from 100 to 120 at the same origin: Relayout then Resize, in that order, and no
    // Move.
    widget.SetGeometry({5, 5, 124, 54});
    EXPECT_EQ(widget.mEvents, (std::vector<uint32_t>{JEvent::Relayout, JEvent::Resize}));
}

TEST(JWidget, HidingAContainerTellsEveryWidgetBelowIt)
{
    Recorder outer;
    auto* hidden = new Recorder(&outer);
    // hidden receives its first Hide here, before outer is hidden.
    hidden->SetVisible(false);
    auto* inner = new Recorder(hidden);
    // Hiding outer sends Hide again to the already hidden child and once to inner, giving the
    // counts 1, 2 and 1 below.
    outer.SetVisible(false);
    EXPECT_EQ(outer.Count(JEvent::Hide), 1);
    EXPECT_EQ(hidden->Count(JEvent::Hide), 2);
    EXPECT_EQ(inner->Count(JEvent::Hide), 1);
    // The test expects inner's own visible flag to stay set while the check that counts ancestors
    // reports it hidden.
    EXPECT_FALSE(inner->Visible(true));
    EXPECT_TRUE(inner->Visible(false));
}

TEST(JWidget, PropagatedEventReachesTheParentWhenRefused)
{
    Recorder parent;
    JWidget child(&parent);
    JMouseEvent wheel(JEvent::MouseWheel, {1, 1}, 1);
    // A plain JWidget does not claim the wheel event, so with propagation on, Notify returns the
    // widget that finally took it.
    EXPECT_EQ(child.Notify(&wheel, true), &parent);
    EXPECT_EQ(parent.Count(JEvent::MouseWheel), 1);
    child.SetParent(nullptr);
}

TEST(JWidget, MapsBetweenParentAndChild)
{
    JWidget parent;
    auto* child = new JWidget(&parent);
    // The child sits at (10, 20) with a 20x20 size, so mapping adds or subtracts (10, 20).
    child->SetGeometry({10, 20, 29, 39});
    EXPECT_EQ(child->MapToParent({1, 2}), (JPoint{11, 22}));
    EXPECT_EQ(child->MapFromParent({11, 22}), (JPoint{1, 2}));
    EXPECT_EQ(parent.GetChildAt({15, 25}, true, true, true), child);
    child->SetEnabled(false);
    // With these flags a disabled child is no longer found at the same point.
    EXPECT_EQ(parent.GetChildAt({15, 25}, true, true, true), nullptr);
    EXPECT_TRUE(parent.IsAncestorOf(child));
    EXPECT_FALSE(child->IsAncestorOf(&parent));
}

TEST(JWidget, WindowFlagsCreateAndDropTheNativeWindow)
{
    const OffscreenApplication application;
    JWidget top;
    top.SetWindowFlags(JWindowFlagWindow);
    auto* popup = new JWidget(&top);
    auto* inside = new JWidget(popup);
    // Setting Popup also sets Window, and the popup gets its own native window which its child
    // inside shares.
    popup->SetWindowFlags(JWindowFlagPopup);
    EXPECT_EQ(popup->WindowFlags(), JWindowFlagWindow | JWindowFlagPopup);
    EXPECT_NE(popup->Window(), top.Window());
    EXPECT_EQ(inside->Window(), popup->Window());
    // Clearing the flags drops the popup's native window, and both it and inside fall back to
    // top's.
    popup->SetWindowFlags(JWindowFlagNone);
    EXPECT_EQ(popup->Window(), top.Window());
    EXPECT_EQ(inside->Window(), top.Window());
}

TEST(JWidget, RefusedCloseLeavesTheWindowInPlace)
{
    const OffscreenApplication application;
    Recorder window(nullptr, false);
    window.SetWindowFlags(JWindowFlagWindow);
    JWindowEvent request(JWindowEvent::CloseRequest);
    // The close request reaches Recorder as one Close event; refusing it keeps Window non-null.
    window.Notify(&request, true);
    EXPECT_EQ(window.Count(JEvent::Close), 1);
    EXPECT_NE(window.Window(), nullptr);
}

TEST(JWidget, TwoQueuedRelayoutRequestsPostOneEvent)
{
    const OffscreenApplication application;
    Recorder window;
    window.SetWindowFlags(JWindowFlagWindow);
    // Two requests before the loop runs leave one pending flag and post one Relayout event.
    window.RequestRelayout(false);
    window.RequestRelayout(false);
    EXPECT_TRUE(window.RelayoutPending());
    // A Quit posted after the relayouts ends the loop in the same tick.
    JApplication::PostEvent(&window, new JEvent(JEvent::Quit));
    JApplication::Exec(&window);
    EXPECT_EQ(window.Count(JEvent::Relayout), 1);
    EXPECT_FALSE(window.RelayoutPending());
}

// A point in the 400x300 window, the window's maximized and movable state, and the hit code
// expected there.
struct HitCase
{
    int x, y;
    bool maximized, movable;
    int code;
};

class JWindowHitTest : public testing::TestWithParam<HitCase>
{
};

TEST_P(JWindowHitTest, AnswersTheNativeHitTest)
{
    const OffscreenApplication application;
    const HitCase& c = GetParam();
    JWindow window;
    window.SetGeometry({0, 0, 399, 299});
    // Relayout places the caption buttons before the hit test looks at them.
    window.Relayout();
    window.SetMovable(c.movable);
    // Writes the platform window's state directly so HitTest sees a maximized window without
    // asking the platform to maximize.
    window.Window()->mWindowState = c.maximized ? PlatformWindow::Maximized : PlatformWindow::Normal;
    EXPECT_EQ(window.HitTest(c.x, c.y), c.code);
}

// Buttons are 45 wide from the right edge: x=335 lies in the maximize button's 310..354, while
// x=380 in the close button's 355..399 is reported as client. Maximized, the corner and the right
// edge give caption and client instead of resize codes, and a non-movable caption still counts as
// caption.
INSTANTIATE_TEST_SUITE_P(Table, JWindowHitTest,
                         testing::Values(HitCase{2, 2, false, true, JWindow::HitTopLeft},
                                         HitCase{398, 100, false, true, JWindow::HitRight},
                                         HitCase{200, 2, false, true, JWindow::HitTop},
                                         HitCase{200, 10, false, true, JWindow::HitCaption},
                                         HitCase{200, 10, false, false, JWindow::HitClient},
                                         HitCase{2, 297, false, true, JWindow::HitBottomLeft},
                                         HitCase{200, 100, false, true, JWindow::HitClient},
                                         HitCase{400 - 45 - 20, 16, false, true, JWindow::HitMaximizeButton},
                                         HitCase{400 - 20, 16, false, true, JWindow::HitClient},
                                         HitCase{2, 2, true, true, JWindow::HitCaption},
                                         HitCase{200, 10, true, false, JWindow::HitCaption},
                                         HitCase{398, 100, true, true, JWindow::HitClient},
                                         HitCase{400 - 45 - 20, 16, true, true, JWindow::HitMaximizeButton}));

TEST(JWindow, CaptionHeightMovesTheDockedChildren)
{
    const OffscreenApplication application;
    JWindow window;
    window.SetGeometry({0, 0, 399, 299});
    auto* top = new JWidget(&window);
    top->SetGeometry({0, 0, 9, 19});
    top->SetDock(JDockTop);
    window.Relayout();
    // The default caption height of 32 pushes the top-docked child down to 32.
    EXPECT_EQ(top->Geometry().top, 32);
    window.SetCaptionHeight(40);
    window.Relayout();
    EXPECT_EQ(top->Geometry().top, 40);
    // The close button keeps a 32-pixel height (0..31) and a 45-pixel width at the right edge
    // (355..399) after the caption grows to 40.
    EXPECT_EQ(window.CloseButton()->Geometry(), (JRect{355, 0, 399, 31}));
}

TEST(JButton, OnlyTheLeftButtonPressesAndClicks)
{
    JButton button;
    int clicks = 0;
    // A direct connection runs the slot within Notify, so clicks can be checked without running an
    // event loop.
    button.mClicked.Connect([&](JButton*) { ++clicks; }, DirectConnection);
    // The right button runs first, so the single click counted can only come from the left button.
    for (int32_t mouseButton : {JMouseButtonRight, JMouseButtonLeft}) {
        JMouseEvent press(JEvent::MousePress, {1, 1}, 0, mouseButton);
        button.Notify(&press, false);
        EXPECT_EQ(button.Pressed(), mouseButton == JMouseButtonLeft);
        JMouseEvent release(JEvent::MouseRelease, {1, 1}, 0, mouseButton);
        button.Notify(&release, false);
        EXPECT_FALSE(button.Pressed());
        JMouseEvent click(JEvent::MouseClick, {1, 1}, 0, mouseButton);
        button.Notify(&click, false);
    }
    EXPECT_EQ(clicks, 1);
}

TEST(JButton, HidingAndDisablingClearTheLook)
{
    JButton button;
    JEvent enter(JEvent::MouseEnter);
    button.Notify(&enter, false);
    JMouseEvent press(JEvent::MousePress, {1, 1}, 0, JMouseButtonLeft);
    button.Notify(&press, false);
    // Hiding clears both the pressed and the hovering look at once.
    button.SetVisible(false);
    EXPECT_FALSE(button.Pressed());
    EXPECT_FALSE(button.Hovering());
    button.SetVisible(true);
    button.Notify(&enter, false);
    // Disabling alone clears the hover entered just before.
    button.SetEnabled(false);
    EXPECT_FALSE(button.Hovering());
}

TEST(JCheckBox, ToggledOnlyWhenTheStateChanges)
{
    JCheckBox box;
    std::vector<bool> toggles;
    box.mToggled.Connect([&](bool on) { toggles.push_back(on); }, DirectConnection);
    // The box starts unchecked, so this call changes nothing and emits nothing.
    box.SetChecked(false);
    JMouseEvent right(JEvent::MouseClick, {1, 1}, 0, JMouseButtonRight);
    box.Notify(&right, false);
    JMouseEvent left(JEvent::MouseClick, {1, 1}, 0, JMouseButtonLeft);
    // Only the left click toggles, emitting true; the right click before it is ignored.
    box.Notify(&left, false);
    EXPECT_TRUE(box.Checked());
    // Setting the state it already has emits nothing, so the only later signal is false.
    box.SetChecked(true);
    box.SetChecked(false);
    EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
}

TEST(JCheckBox, SameMarkColourSharesOneBitmap)
{
    JCheckBox first, second;
    // A colour of 0 leaves the indicator bitmap empty.
    first.SetCheckIndicatorColorNormal(0);
    EXPECT_TRUE(first.CheckIndicatorNormal().IsEmpty());
    first.SetCheckIndicatorColorNormal(0xFF123456);
    second.SetCheckIndicatorColorNormal(0xFF123456);
    EXPECT_FALSE(first.CheckIndicatorNormal().IsEmpty());
    // Equal pixel pointers show both boxes share one recoloured bitmap.
    EXPECT_EQ(first.CheckIndicatorNormal().Pixel(), second.CheckIndicatorNormal().Pixel());
}

} // namespace
