/*
 * Exercises JSignal emission and the shared JSignalSlot queue on the test thread. The fixture
 * unregisters the slot thread and drains the queue around each case, so no queued call crosses
 * from one case into another. Direct slots run at emission in connection order. Auto connections
 * queue until the emitting thread is registered. Queued calls keep copies of their arguments, run
 * whatever they queue in the same pass, and vanish with their signal, receiver or connection.
 */
#include <corekit/JSignal.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Every case starts with no registered thread and an empty queue.
class JSignalTest : public testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Unregisters the slot thread, then runs whatever an earlier emission left queued, so the next
    // case starts with an empty queue.
    static void Reset()
    {
        JSignalSlot::SetThreadID(JThreadID());
        JSignalSlot::ExecAll();
    }

    static void RegisterThisThread() { JSignalSlot::SetThreadID(JThread::CurrentThreadID()); }
};

// Deriving from JSlotOwner lets a destroyed Receiver stop getting calls without a Disconnect of
// its own.
class Receiver : public JSlotOwner
{
public:
    explicit Receiver(std::vector<std::string>* log) : mLog(log) {}
    void OnText(const std::string& text) { mLog->push_back(text); }

private:
    std::vector<std::string>* mLog;
};

// A receiver without a token, which disconnects itself.
class PlainReceiver
{
public:
    PlainReceiver(JSignal<const std::string&>* signal, std::vector<std::string>* log)
        : mSignal(signal), mLog(log)
    {
    }
    // This Disconnect keeps queued and later direct calls from reaching the object once it is
    // destroyed.
    ~PlainReceiver() { mSignal->Disconnect(this); }
    void OnText(const std::string& text) { mLog->push_back(text); }

private:
    JSignal<const std::string&>* mSignal;
    std::vector<std::string>* mLog;
};

} // namespace

TEST_F(JSignalTest, DirectSlotsRunInConnectionOrderBeforeReturning)
{
    JSignal<int> signal;
    std::vector<std::string> log;
    Receiver receiver(&log);
    signal.Connect([&](int v) { log.push_back("first " + std::to_string(v)); }, DirectConnection);
    JSignal<const std::string&> text;
    text.Connect(&receiver, &Receiver::OnText, DirectConnection);
    // The nested emission runs the Receiver at once, so "second 5" lands between the other two
    // entries.
    signal.Connect([&](int v) { text("second " + std::to_string(v)); }, DirectConnection);
    signal.Connect([&](int v) { log.push_back("third " + std::to_string(v)); }, DirectConnection);
    signal(5);
    EXPECT_EQ(log, (std::vector<std::string>{"first 5", "second 5", "third 5"}));
}

TEST_F(JSignalTest, AutoConnectionIsQueuedUntilThreadRegistered)
{
    JSignal<int> signal;
    std::vector<int> calls;
    signal.Connect([&](int v) { calls.push_back(v); });
    signal(1);
    EXPECT_TRUE(calls.empty());
    JSignalSlot::ExecAll();
    EXPECT_EQ(calls, std::vector<int>{1});

    RegisterThisThread();
    signal(2);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST_F(JSignalTest, QueuedCallKeepsEmissionValues)
{
    RegisterThisThread();
    JSignal<const std::string&, int> signal;
    std::vector<std::string> calls;
    signal.Connect([&](const std::string& s, int n) { calls.push_back(s + std::to_string(n)); },
                   QueuedConnection);
    std::string text = "before";
    int number = 1;
    signal(text, number);
    // Changing both variables after emission leaves "before1" as the answer only if the queued
    // call stored copies.
    text = "after";
    number = 2;
    EXPECT_TRUE(calls.empty());
    JSignalSlot::ExecAll();
    EXPECT_EQ(calls, std::vector<std::string>{"before1"});
}

TEST_F(JSignalTest, ConnectionTypesOutsideTheEnumAreNeverCalled)
{
    RegisterThisThread();
    JSignal<> signal;
    int calls = 0;
    // The test treats these as values outside JConnectionType; connections with them neither run
    // at emission nor leave a call for ExecAll.
    for (int type : {3, -1, 100})
        signal.Connect([&] { ++calls; }, JConnectionType(type));
    signal();
    JSignalSlot::ExecAll();
    EXPECT_EQ(calls, 0);
}

TEST_F(JSignalTest, CallsQueuedByQueuedCallsRunInTheSamePass)
{
    JSignal<int> outer;
    JSignal<int> inner;
    std::vector<int> calls;
    outer.Connect([&](int v) {
        calls.push_back(v);
        inner(v + 1);
    });
    inner.Connect([&](int v) { calls.push_back(v); });
    outer(1);
    outer(10);
    JSignalSlot::ExecAll();
    // Both outer calls run first in emission order, then the inner calls they queued during the
    // pass: 1, 10, 2, 11.
    EXPECT_EQ(calls, (std::vector<int>{1, 10, 2, 11}));
}

TEST_F(JSignalTest, ExecOneRunsAtMostOneCall)
{
    JSignalSlot::ExecOne();
    JSignal<int> signal;
    std::vector<int> calls;
    signal.Connect([&](int v) { calls.push_back(v); });
    signal(1);
    signal(2);
    JSignalSlot::ExecOne();
    EXPECT_EQ(calls, std::vector<int>{1});
    JSignalSlot::ExecAll();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST_F(JSignalTest, ThrowingQueuedCallLeavesTheRestQueued)
{
    JSignal<int> signal;
    std::vector<int> calls;
    signal.Connect([&](int v) {
        if (v == 1)
            throw std::runtime_error("slot failed");
        calls.push_back(v);
    });
    signal(1);
    signal(2);
    // The call with 1 throws out of ExecAll and is not retried; the call with 2 stays queued for
    // the next ExecAll.
    EXPECT_THROW(JSignalSlot::ExecAll(), std::runtime_error);
    EXPECT_TRUE(calls.empty());
    JSignalSlot::ExecAll();
    EXPECT_EQ(calls, std::vector<int>{2});
}

TEST_F(JSignalTest, DestroyedSignalReleasesSlotsAndRunsNoQueuedCall)
{
    auto captured = std::make_shared<int>(0);
    std::vector<std::string> log;
    Receiver receiver(&log);
    {
        JSignal<const std::string&> signal;
        signal.Connect([captured](const std::string&) { ++*captured; });
        signal.Connect(&receiver, &Receiver::OnText);
        signal("queued");
        // Besides the local, the signal holds the only reference to the captured pointer; leaving
        // the block drops the count to 1.
        EXPECT_EQ(captured.use_count(), 2);
    }
    EXPECT_EQ(captured.use_count(), 1);
    JSignalSlot::ExecAll();
    // The call queued by "queued" died with its signal: neither the lambda nor the Receiver ran.
    EXPECT_EQ(*captured, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(JSignalTest, DestroyedReceiverGetsNoQueuedCall)
{
    JSignal<const std::string&> signal;
    std::vector<std::string> log;
    auto owner = std::make_unique<Receiver>(&log);
    auto plain = std::make_unique<PlainReceiver>(&signal, &log);
    signal.Connect(owner.get(), &Receiver::OnText);
    signal.Connect(plain.get(), &PlainReceiver::OnText);
    signal("queued");
    // A call is queued for both; the plain one disconnects itself, the owner relies on JSlotOwner.
    plain.reset();
    owner.reset();
    JSignalSlot::ExecAll();
    EXPECT_TRUE(log.empty());

    RegisterThisThread();
    // With the thread registered this emission would run directly, so the empty log shows both
    // connections are gone.
    signal("direct");
    EXPECT_TRUE(log.empty());
}

TEST_F(JSignalTest, DisconnectOneConnection)
{
    JSignal<int> signal;
    std::vector<int> calls;
    auto first = signal.Connect([&](int v) { calls.push_back(v); });
    signal.Connect([&](int v) { calls.push_back(-v); });
    signal(1);
    EXPECT_TRUE(signal.Disconnect(first));
    EXPECT_FALSE(signal.Disconnect(first));
    signal(2);
    JSignalSlot::ExecAll();
    // The first emission queued both slots, yet only -1 runs: disconnecting also drops the
    // connection's queued call.
    EXPECT_EQ(calls, (std::vector<int>{-1, -2}));
}

TEST_F(JSignalTest, DisconnectEverythingOfOneReceiver)
{
    RegisterThisThread();
    JSignal<const std::string&> signal;
    std::vector<std::string> log;
    std::vector<std::string> otherLog;
    Receiver receiver(&log);
    Receiver other(&otherLog);
    signal.Connect(&receiver, &Receiver::OnText);
    signal.Connect(&other, &Receiver::OnText);
    signal.Connect(&receiver, &Receiver::OnText, DirectConnection);
    signal("both");
    EXPECT_TRUE(signal.Disconnect(&receiver));
    EXPECT_FALSE(signal.Disconnect(&receiver));
    signal("other only");
    // The receiver's auto and direct connections both run directly here, hence "both" twice; one
    // Disconnect by pointer removes both.
    EXPECT_EQ(log, (std::vector<std::string>{"both", "both"}));
    EXPECT_EQ(otherLog, (std::vector<std::string>{"both", "other only"}));
}

TEST_F(JSignalTest, SlotMayDestroyItsSignalWhileItRuns)
{
    RegisterThisThread();
    auto signal = std::make_unique<JSignal<>>();
    int later = 0;
    // Destroying the signal from inside its own emission ends that emission, so the second slot
    // never runs.
    signal->Connect([&] { signal.reset(); }, DirectConnection);
    signal->Connect([&] { ++later; }, DirectConnection);
    (*signal)();
    EXPECT_EQ(signal, nullptr);
    EXPECT_EQ(later, 0);
}
