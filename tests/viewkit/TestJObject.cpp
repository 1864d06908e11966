/*
 * Tests JObject's event delivery, event filters, parent and child bookkeeping and deletion order.
 * It also tests how signal connections behave when their receivers are deleted. LogProbe and
 * Filter append what reaches them to a shared Log, so each test compares the whole order of
 * events, filter calls and destructor runs with an expected list; event types appear there as
 * numbers. The signal tests run queued slots on the current thread through JSignalSlot::ExecAll.
 */
#include <corekit/JSignal.h>
#include <corekit/JSignalSlot.h>
#include <corekit/JThread.h>
#include <viewkit/JEvent.h>
#include <viewkit/JObject.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Records what reaches it; consumes the kinds it is told to.
class LogProbe : public JObject
{
public:
    // consumes is the one event type that Event returns true for; the default 0 matches none of
    // the types these tests deliver to a probe.
    LogProbe(const char* name, Log* log, JObject* parent = nullptr, uint32_t consumes = 0)
        : JObject(parent), mLog(log), mConsumes(consumes)
    {
        mName = name;
    }
    // Logs "~name" so destructor order can be checked; the log must outlive the probe.
    ~LogProbe() override { mLog->push_back(std::string("~") + mName.Data()); }

    bool Event(JEvent* event) override
    {
        mLog->push_back(std::string(mName.Data()) + ":" + std::to_string(event->Type()));
        // The return value decides consumption: true stops the event here, false lets it go on.
        return event->Type() == mConsumes;
    }

    void Slot(int value) { mLog->push_back(std::string(mName.Data()) + " slot " + std::to_string(value)); }

private:
    Log* mLog;
    uint32_t mConsumes;
};

class Filter : public JObject
{
public:
    Filter(const char* name, Log* log, bool stops) : mLog(log), mStops(stops) { mName = name; }

    bool EventFilter(JObject* watched, JEvent* event) override
    {
        mLog->push_back(std::string(mName.Data()) + " sees " + watched->mName.Data());
        // A stopping filter ends delivery before the watched object's Event; otherwise the base
        // filter's answer is returned, which passes the event on.
        return mStops || JObject::EventFilter(watched, event);
    }

private:
    Log* mLog;
    bool mStops;
};

TEST(JObject, NewObjectHasEmptyNameAndZeroMark)
{
    JObject object;
    EXPECT_TRUE(object.mName.IsEmpty());
    EXPECT_EQ(object.mMark, 0u);
    EXPECT_EQ(object.Parent(), nullptr);
    EXPECT_FALSE(object.IsWidget());
}

TEST(JObject, BaseEventConsumesAndBaseFilterPassesOn)
{
    JObject object, filter;
    object.InstallEventFilter(&filter);
    JEvent event(JEvent::Show);
    // The base Event consumes, so Notify returns the object itself and the event is left not
    // ignored.
    EXPECT_EQ(object.Notify(&event, false), &object);
    EXPECT_FALSE(event.IsIgnored());
}

TEST(JObject, LaterFilterIsConsultedFirstAndCanStopTheEvent)
{
    Log log;
    LogProbe target("target", &log);
    Filter first("first", &log, false), second("second", &log, true);
    target.InstallEventFilter(&first);
    target.InstallEventFilter(&second);
    // Installing first again does not add a second entry, so two filters remain, and second,
    // installed later, is asked first.
    target.InstallEventFilter(&first);
    EXPECT_EQ(target.EventFilters().Size(), 2);

    JEvent event(JEvent::Show);
    EXPECT_EQ(target.Notify(&event, false), &target);
    EXPECT_EQ(log, (Log{"second sees target"}));

    log.clear();
    target.RemoveEventFilter(&second);
    // With second removed, first passes the event on and the probe does not consume Show (2), so
    // Notify returns nullptr.
    EXPECT_EQ(target.Notify(&event, false), nullptr);
    EXPECT_EQ(log, (Log{"first sees target", "target:2"}));
}

TEST(JObject, PropagationClimbsToTheConsumingAncestor)
{
    Log log;
    LogProbe root("root", &log, nullptr, JEvent::KeyPress);
    auto* middle = new LogProbe("middle", &log, &root);
    auto* leaf = new LogProbe("leaf", &log, middle);
    Filter rootFilter("filter", &log, false);
    root.InstallEventFilter(&rootFilter);
    log.clear();

    JKeyEvent key(JEvent::KeyPress, 65, JModifierCtrl);
    // With propagation on, an unconsumed event climbs from leaf to middle to root, and the root's
    // filter is consulted only when the event reaches root.
    EXPECT_EQ(leaf->Notify(&key, true), &root);
    EXPECT_EQ(log, (Log{"leaf:20", "middle:20", "filter sees root", "root:20"}));

    log.clear();
    // Without propagation the event stops at leaf, which does not consume it, and nullptr comes
    // back.
    EXPECT_EQ(leaf->Notify(&key, false), nullptr);
    EXPECT_EQ(log, (Log{"leaf:20"}));
}

TEST(JObject, KindIsReadWithBitThirtyOneMaskedOff)
{
    Log log;
    LogProbe probe("p", &log, nullptr, JEvent::Resize);
    // Type() masks off IgnoredFlag, so the probe still matches Resize and consumes the event.
    JEvent event(JEvent::Resize | JEvent::IgnoredFlag);
    EXPECT_EQ(event.Type(), JEvent::Resize);
    EXPECT_TRUE(event.IsIgnored());
    EXPECT_EQ(probe.Notify(&event, false), &probe);
    EXPECT_EQ(log, (Log{"p:6"}));
}

TEST(JObject, FindChildLooksOnlyAtDirectChildrenAndTakesTheFirst)
{
    JObject root;
    auto* a = new JObject(&root);
    a->mName = "Button";
    auto* b = new JObject(&root);
    b->mName = "Button";
    auto* nested = new JObject(a);
    nested->mName = "Deep";
    EXPECT_EQ(root.FindChild("Button"), a);
    EXPECT_EQ(root.FindChild("Deep"), nullptr);
    EXPECT_EQ(a->FindChild("Deep"), nested);
    // Looking up an empty name gives nullptr; every child here has a name.
    EXPECT_EQ(root.FindChild(""), nullptr);
}

TEST(JObject, DeletionDeletesChildrenInOrderThenLeavesTheParent)
{
    Log log;
    LogProbe root("root", &log);
    auto* parent = new LogProbe("parent", &log, &root);
    new LogProbe("first", &log, parent);
    new LogProbe("second", &log, parent);
    log.clear();
    delete parent;
    // The parent's own destructor body runs first; then the children go in
    // order without telling it, and the grandparent hears the parent leave
    // (ChildRemoved = 24).
    EXPECT_EQ(log, (Log{"~parent", "~first", "~second", "root:24"}));
    EXPECT_TRUE(root.Children().IsEmpty());
}

TEST(JObject, ChildListAndParentNotifications)
{
    Log log;
    LogProbe a("a", &log), b("b", &log);
    auto* child = new LogProbe("child", &log, &a);
    EXPECT_EQ(log, (Log{"a:23"}));
    log.clear();

    // Setting the same parent again sends nothing.
    child->SetParent(&a);
    EXPECT_TRUE(log.empty());

    child->SetParent(&b);
    // Moving a child tells the old parent, then the new one, then the child itself.
    EXPECT_EQ(log, (Log{"a:24", "b:23", "child:25"}));
    EXPECT_EQ(child->Parent(), &b);
    EXPECT_TRUE(a.Children().IsEmpty());
    ASSERT_EQ(b.Children().Size(), 1);

    // AddChild and RemoveChild leave the child's parent alone; RemoveChild
    // takes every entry.
    log.clear();
    b.AddChild(child);
    EXPECT_EQ(b.Children().Size(), 2);
    b.RemoveChild(child);
    EXPECT_TRUE(b.Children().IsEmpty());
    EXPECT_EQ(child->Parent(), &b);
    EXPECT_EQ(log, (Log{"b:23", "b:24"}));

    // Detached from b before the delete, so no parent is told at deletion.
    child->SetParent(nullptr);
    EXPECT_EQ(child->Parent(), nullptr);
    delete child;
}

TEST(JObject, EventCallbackRunsOnceWhenTheEventIsDestroyed)
{
    int runs = 0;
    {
        JEvent event(JEvent::Quit);
        event.mCallback = [&] { ++runs; };
        // The moved-from event must not run the callback; only the moved-to one runs it, once,
        // when it leaves scope.
        JEvent moved(std::move(event));
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
    {
        auto* text = new JTextEvent("字");
        text->mCallback = [&] { ++runs; };
        JObject object;
        // Notify does not destroy the event; the callback runs only at the explicit delete.
        object.Notify(text, false);
        delete text;
    }
    EXPECT_EQ(runs, 2);
}

class JObjectSignals : public ::testing::Test
{
protected:
    // Queued slots run on the thread registered here; TearDown runs any still queued, so none are
    // left for the next test.
    void SetUp() override { JSignalSlot::SetThreadID(JThread::CurrentThreadID()); }
    void TearDown() override { JSignalSlot::ExecAll(); }
};

TEST_F(JObjectSignals, DestroyedObjectsSlotsNeverRun)
{
    Log log;
    JSignal<int> signal;
    auto* direct = new LogProbe("direct", &log);
    auto* queued = new LogProbe("queued", &log);
    signal.Connect(direct, &LogProbe::Slot, DirectConnection);
    signal.Connect(queued, &LogProbe::Slot, QueuedConnection);
    signal(1);
    JSignalSlot::ExecAll();
    EXPECT_EQ(log, (Log{"direct slot 1", "queued slot 1"}));

    log.clear();
    signal(2);
    // The queued call for 2 is pending when queued is deleted, so it never runs; after direct is
    // deleted, signal(3) reaches neither probe.
    delete queued;
    JSignalSlot::ExecAll();
    delete direct;
    signal(3);
    JSignalSlot::ExecAll();
    EXPECT_EQ(log, (Log{"direct slot 2", "~queued", "~direct"}));
}

TEST_F(JObjectSignals, ChildDeletedWithItsParentIsNotCalled)
{
    Log log;
    JSignal<int> signal;
    auto* parent = new JObject;
    auto* child = new LogProbe("child", &log, parent);
    signal.Connect(child, &LogProbe::Slot, QueuedConnection);
    signal(7);
    // Deleting the parent deletes the child, and the slot call queued for 7 must then be dropped.
    delete parent;
    JSignalSlot::ExecAll();
    EXPECT_EQ(log, (Log{"~child"}));
}

} // namespace
