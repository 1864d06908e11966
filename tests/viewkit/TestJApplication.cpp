/*
 * Exercises the application event loop on each backend and, under FakeLoop, on the hand-ticked
 * fake platform. It covers signals sent across threads, nested Exec calls and how Quit and
 * system-quit events reach them, events whose receiver is gone, the loop ending when the last
 * ordinary window goes, clipboard text, caret blinking, and the order of events, slot calls and
 * ticks. The LoopTest cases run once per backend. Tick counts are checked only when mFake is
 * non-null.
 */
#include "LoopFixture.h"

#include <corekit/JSignal.h>
#include <corekit/JSignalSlot.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/JClipBoard.h>
#include <viewkit/JWidget.h>
#include <viewkit/Platform.h>
#include <viewkit/PlatformWindow.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

// The slot is connected on the test thread and fired from a worker. After the join it has not run
// yet (value stays 0), so the emission was queued. Exec then runs it on the test thread, and on
// the fake backend during the first tick.
TEST_P(LoopTest, WorkerSignalRunsOnTheGuiThreadAtTheNextTick)
{
    Probe receiver;
    JSignal<int> signal;
    std::thread::id ranOn;
    int value = 0;
    int tick = -1;
    signal.Connect([&](int received) {
        ranOn = std::this_thread::get_id();
        value = received;
        if (mFake)
            tick = mFake->mTicks;
        // Ending the loop from inside the slot makes Exec return only after the slot has run.
        PostQuit(&receiver);
    });
    std::thread worker([&] { signal(7); });
    worker.join();
    EXPECT_EQ(value, 0);

    ASSERT_TRUE(Exec(&receiver));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    if (mFake) {
        EXPECT_EQ(tick, 1);
    }
}

// Exec is re-entered from an event handler. The inner Quit is posted before the inner Exec starts,
// so the inner loop returns at its first delivery. Only then is the outer Quit posted. The
// expected order shows that neither loop ends early.
TEST_P(LoopTest, NestedExecReturnsAfterItsQuitAndTheOuterAfterItsOwn)
{
    Probe outer;
    Probe inner;
    JVector<JString> order;
    outer.mOnEvent = [&](JEvent* event) {
        if (event->Type() != JEvent::Relayout)
            return false;
        order.Append("inner loop");
        PostQuit(&inner);
        EXPECT_TRUE(Exec(&inner));
        order.Append("inner returned");
        PostQuit(&outer);
        return true;
    };
    JApplication::PostEvent(&outer, new JEvent(JEvent::Relayout));
    ASSERT_TRUE(Exec(&outer));
    order.Append("outer returned");
    EXPECT_EQ(order, (JVector<JString>{"inner loop", "inner returned", "outer returned"}));
}

// The outer Quit is queued ahead of the inner Relayout. The inner loop must hold that Quit rather
// than end on it, deliver the Relayout exactly once, and end on its own Quit. It leaves the outer
// Quit for the outer loop, which then returns.
TEST_P(LoopTest, QuitForTheOuterLoopIsKeptUntilControlReturnsToIt)
{
    Probe outer;
    Probe inner;
    int innerTicksAfterOuterQuit = 0;
    inner.mOnEvent = [&](JEvent* event) {
        if (event->Type() == JEvent::Relayout) {
            // The outer loop's Quit arrives first and must not end this one.
            ++innerTicksAfterOuterQuit;
            PostQuit(&inner);
            return true;
        }
        return false;
    };
    outer.mOnEvent = [&](JEvent* event) {
        if (event->Type() != JEvent::Relayout)
            return false;
        PostQuit(&outer);
        JApplication::PostEvent(&inner, new JEvent(JEvent::Relayout));
        EXPECT_TRUE(Exec(&inner));
        return true;
    };
    JApplication::PostEvent(&outer, new JEvent(JEvent::Relayout));
    ASSERT_TRUE(Exec(&outer));
    EXPECT_EQ(innerTicksAfterOuterQuit, 1);
}

// A system quit posted before the inner loop starts is read by that loop. The test expects it to
// end the inner Exec with true and then the outer one, with no PostQuit for the outer probe.
TEST_P(LoopTest, SystemQuitReadByANestedLoopEndsTheOuterOneToo)
{
    Probe outer;
    Probe inner;
    bool innerReturned = false;
    outer.mOnEvent = [&](JEvent* event) {
        if (event->Type() != JEvent::Relayout)
            return false;
        PostSystemQuit();
        EXPECT_TRUE(Exec(&inner));
        innerReturned = true;
        return true;
    };
    JApplication::PostEvent(&outer, new JEvent(JEvent::Relayout));
    ASSERT_TRUE(Exec(&outer));
    EXPECT_TRUE(innerReturned);
}

// The event is posted to a receiver that is destroyed before any loop runs. The loop, run for
// another target, must not deliver it, and the event's mCallback is expected to have run while
// delivered was still 0.
TEST_P(LoopTest, ReceiverDestroyedWithEventsPostedIsSkipped)
{
    Probe target;
    int delivered = 0;
    auto doomed = std::make_unique<Probe>();
    doomed->mOnEvent = [&](JEvent*) { return ++delivered > 0; };
    bool destroyedUnrun = false;
    auto* event = new JEvent(JEvent::Relayout);
    event->mCallback = [&] { destroyedUnrun = delivered == 0; };
    JApplication::PostEvent(doomed.get(), event);
    // Destroys the receiver while its event is still queued.
    doomed.reset();
    PostQuit(&target);
    ASSERT_TRUE(Exec(&target));
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(destroyedUnrun);
}

// The owner gets the CloseRequest and destroys the ordinary window. The popup still exists, yet
// Exec(nullptr) is expected to return, so the popup does not hold the loop open.
TEST_P(LoopTest, LastNonPopupWindowGoingEndsTheLoop)
{
    Probe owner;
    std::unique_ptr<PlatformWindow> window(Platform::CreatePlatformWindow(&owner));
    std::unique_ptr<PlatformWindow> popup(Platform::CreatePlatformWindow(&owner));
    popup->SetPopup(true);
    // Corners are inclusive, so this is 200 x 100 at (10, 10).
    window->SetGeometry({10, 10, 209, 109});
    window->Show();
    bool closeRequested = false;
    owner.mOnEvent = [&](JEvent* event) {
        if (event->Type() == JEvent::WindowEvent &&
            static_cast<JWindowEvent*>(event)->mKind == JWindowEvent::CloseRequest) {
            closeRequested = true;
            window.reset();
            return true;
        }
        return false;
    };
    window->Close();
    ASSERT_TRUE(Exec(nullptr));
    EXPECT_TRUE(closeRequested);
}

// Writes a string with escaped non-ASCII bytes and expects the same bytes back as a JString.
// Setting text is not expected to make an image available.
TEST_P(LoopTest, ClipBoardText)
{
    ASSERT_TRUE(JClipBoard::SetText("h\xC3\xA9llo \xE2\x82\xAC"));
    EXPECT_TRUE(JClipBoard::HasText());
    EXPECT_EQ(JClipBoard::Text(), JString("h\xC3\xA9llo \xE2\x82\xAC"));
    EXPECT_FALSE(Platform::GetPlatformClipBoard()->HasImage());
}

INSTANTIATE_TEST_SUITE_P(Backends, LoopTest, ::testing::Values(Backend::Fake, Backend::Sdl), BackendName);

// Nothing is delivered until Tick. The event posted inside Run is still undelivered, arrives on
// the first tick, and four more ticks deliver nothing. With a quit posted on the fake,
// Exec(nullptr) returns without ticking again, so mTicks stays 5 and the watchdog has not fired.
TEST(FakeLoop, TicksAreDrivenByHand)
{
    FakePlatform fake;
    JApplication application;
    Probe probe;
    int delivered = 0;
    probe.mOnEvent = [&](JEvent*) { return ++delivered > 0; };
    fake.Run([&] { JApplication::PostEvent(&probe, new JEvent(JEvent::Relayout)); });
    fake.Run([&] { EXPECT_EQ(delivered, 0); });
    fake.Tick();
    fake.Run([&] { EXPECT_EQ(delivered, 1); });
    fake.Tick(4);
    fake.PostQuit();
    JApplication::Exec(nullptr);
    EXPECT_EQ(fake.mTicks, 5);
    EXPECT_EQ(delivered, 1);
    EXPECT_FALSE(fake.mWatchdogFired);
}

namespace {
// Counts CaretBlink events (the bool adds 0 or 1) and still passes every event on to JWidget.
class CaretWatcher : public JWidget
{
public:
    bool Event(JEvent* event) override
    {
        mBlinks += event->Type() == JEvent::CaretBlink;
        return JWidget::Event(event);
    }
    int mBlinks = 0;
};
} // namespace

// Gaining focus sends one blink at once. The next comes on the 25th tick, not the 24th.
TEST(FakeLoop, FocusBlinksTheCaretAtOnceAndAgainAfterTwentyFiveTicks)
{
    FakePlatform fake;
    JApplication application;
    CaretWatcher widget;
    JApplication::SetFocus(&widget);
    EXPECT_EQ(widget.mBlinks, 1);
    fake.Tick(24);
    fake.Run([&] { EXPECT_EQ(widget.mBlinks, 1); });
    fake.Tick();
    fake.Run([&] { EXPECT_EQ(widget.mBlinks, 2); });
    fake.PostQuit();
    JApplication::Exec(nullptr);
    EXPECT_FALSE(fake.mWatchdogFired);
    // Clears the focus before widget, declared after application, is destroyed.
    JApplication::SetFocus(nullptr);
}

// Within tick 1 the Relayout handler posts a Move, which is delivered in that same tick. The slot
// pushed before Exec runs after those events, and the Quit it posts waits for tick 2.
TEST(FakeLoop, EventPostedDuringDeliveryComesInTheSameTickBeforeTheSlotCalls)
{
    FakePlatform fake;
    JApplication application;
    Probe dialog;
    std::vector<std::string> order;
    auto note = [&](const char* what) { order.push_back(what + (" " + std::to_string(fake.mTicks))); };
    dialog.mOnEvent = [&](JEvent* event) {
        if (event->Type() == JEvent::Relayout) {
            note("relayout");
            JApplication::PostEvent(&dialog, new JEvent(JEvent::Move));
        } else if (event->Type() == JEvent::Move) {
            note("move");
        } else if (event->Type() == JEvent::Quit) {
            note("quit");
        }
        return true;
    };
    JSignalSlot::Push([&] {
        note("slot");
        JApplication::PostEvent(&dialog, new JEvent(JEvent::Quit));
    });
    JApplication::PostEvent(&dialog, new JEvent(JEvent::Relayout));
    JApplication::Exec(&dialog);
    EXPECT_FALSE(fake.mWatchdogFired);
    EXPECT_EQ(order, (std::vector<std::string>{"relayout 1", "move 1", "slot 1", "quit 2"}));
}

// A Relayout queued before the Quit is delivered first, and both are handled in one tick.
TEST(FakeLoop, DialogEventPostedBeforeItsQuitIsDeliveredFirst)
{
    FakePlatform fake;
    JApplication application;
    Probe dialog;
    bool relayout = false;
    dialog.mOnEvent = [&](JEvent* event) { return relayout |= event->Type() == JEvent::Relayout; };
    JApplication::PostEvent(&dialog, new JEvent(JEvent::Relayout));
    JApplication::PostEvent(&dialog, new JEvent(JEvent::Quit));
    JApplication::Exec(&dialog);
    EXPECT_TRUE(relayout);
    EXPECT_EQ(fake.mTicks, 1);
}
