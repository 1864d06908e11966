/*
 * Runs JSignal across threads: workers emit while the test thread, registered in SetUp, drains the
 * queue, so every queued call runs there. TearDown drains before unregistering. One case checks
 * per-worker order and copied values under load. Another races disconnects and receiver
 * destruction against a worker that never stops emitting, and a third serves the queue in blocking
 * mode from a dedicated thread until Quit.
 */
#include <corekit/JSignal.h>

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Runs queued calls on this thread until done() holds or the watchdog fires.
// NOTE: one call at a time: ExecAll returns only once it sees the queue empty,
// which a worker that never stops emitting may never let happen.
template <typename Done> bool DrainUntil(Done done)
{
    // The deadline turns a call that never arrives into a false return rather than a hang.
    auto deadline = Clock::now() + Watchdog;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        JSignalSlot::ExecOne();
        // Yielding between single calls lets the workers keep emitting.
        std::this_thread::yield();
    }
    return true;
}

std::string Text(int worker, int sequence)
{
    return "worker " + std::to_string(worker) + " call " + std::to_string(sequence);
}

class Emitter : public JThread
{
public:
    Emitter(JSignal<int, int, const std::string&>* signal, int worker, int count)
        : mSignal(signal), mWorker(worker), mCount(count)
    {
    }
    // Joining here makes clearing the emitters wait until every worker has finished emitting.
    ~Emitter() override { Join(); }

protected:
    void Run() override
    {
        std::string text;
        for (int i = 0; i < mCount; ++i) {
            int sequence = i;
            text = Text(mWorker, i);
            (*mSignal)(mWorker, sequence, text);
            // The queued call must have copied the values.
            text = "overwritten";
            sequence = -1;
        }
    }

private:
    JSignal<int, int, const std::string&>* mSignal;
    int mWorker;
    int mCount;
};

class SignalThreads : public testing::Test
{
protected:
    void SetUp() override { JSignalSlot::SetThreadID(JThread::CurrentThreadID()); }
    void TearDown() override
    {
        JSignalSlot::ExecAll();
        JSignalSlot::SetThreadID(JThreadID());
    }
};

} // namespace

TEST_F(SignalThreads, FourWorkersDeliverInOrderWithEmissionValues)
{
    constexpr int Workers = 4;
    constexpr int Calls = 10000;
    JSignal<int, int, const std::string&> signal;
    std::vector<int> next(Workers, 0);
    int received = 0;
    int wrong = 0;
    signal.Connect([&](int worker, int sequence, const std::string& text) {
        ++received;
        // A call is wrong unless it runs on the registered slot thread, with a valid worker, that
        // worker's next sequence number and the matching text; workers may interleave, but each
        // must stay in order.
        if (JThread::CurrentThreadID() != JSignalSlot::ThreadID() || worker < 0 || worker >= Workers ||
            sequence != next[worker] || text != Text(worker, sequence))
            ++wrong;
        else
            ++next[worker];
    });

    std::vector<std::unique_ptr<Emitter>> emitters;
    for (int w = 0; w < Workers; ++w) {
        emitters.push_back(std::make_unique<Emitter>(&signal, w, Calls));
        ASSERT_TRUE(emitters.back()->Start());
    }
    EXPECT_TRUE(DrainUntil([&] { return received >= Workers * Calls; }));
    // Once all 40000 calls have arrived the workers are joined; the last ExecAll would show any
    // extra call as a count above 40000.
    emitters.clear();
    JSignalSlot::ExecAll();
    EXPECT_EQ(received, Workers * Calls);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(next, std::vector<int>(Workers, Calls));
}

namespace {

// Receivers alive on the slot thread; a call for any other address is late.
std::set<const void*> gLiveReceivers;
int gLateCalls = 0;

class Counter : public JSlotOwner
{
public:
    Counter() { gLiveReceivers.insert(this); }
    ~Counter() { gLiveReceivers.erase(this); }

    void OnValue(int)
    {
        // An address missing from the set means the call arrived after its Counter was destroyed.
        if (!gLiveReceivers.count(this)) {
            ++gLateCalls;
            return;
        }
        ++mCalls;
    }

    int mCalls = 0;
};

enum class Ending
{
    DestroyReceiver,
    DisconnectConnection,
    DisconnectReceiver,
};

} // namespace

TEST_F(SignalThreads, DisconnectAndReceiverDeathRaceAnEmittingWorker)
{
    JSignal<int> signal;
    std::atomic<bool> running = true;
    std::thread worker([&] {
        for (int i = 0; running; ++i)
            signal(i);
    });

    for (Ending ending :
         {Ending::DestroyReceiver, Ending::DisconnectConnection, Ending::DisconnectReceiver}) {
        for (int round = 0; round < 100; ++round) {
            auto receiver = std::make_unique<Counter>();
            auto connection = signal.Connect(receiver.get(), &Counter::OnValue);
            // A first delivered call shows the connection is live, with calls flowing, before it
            // is ended.
            ASSERT_TRUE(DrainUntil([&] { return receiver->mCalls > 0; }));
            switch (ending) {
            case Ending::DestroyReceiver:
                break;
            case Ending::DisconnectConnection:
                EXPECT_TRUE(signal.Disconnect(connection));
                break;
            case Ending::DisconnectReceiver:
                EXPECT_TRUE(signal.Disconnect(receiver.get()));
                break;
            }
            if (ending != Ending::DestroyReceiver) {
                // Draining after a disconnect must add no call: calls already queued for the
                // connection are dropped too.
                int callsAtEnd = receiver->mCalls;
                JSignalSlot::ExecAll();
                EXPECT_EQ(receiver->mCalls, callsAtEnd);
            }
            // For DestroyReceiver, destruction is the only ending; any call still queued for it
            // would count in gLateCalls.
            receiver.reset();
            JSignalSlot::ExecAll();
        }
    }
    running = false;
    worker.join();
    JSignalSlot::ExecAll();
    EXPECT_EQ(gLateCalls, 0);
}

TEST(SignalBlockingMode, DedicatedThreadRunsCallsUntilQuit)
{
    // In blocked mode the runner's ExecAll keeps waiting for pushed calls instead of returning on
    // an empty queue, and returns after Quit so the join can finish.
    JSignalSlot::SetBlocked(true);
    std::atomic<int> runs = 0;
    std::thread runner([] { JSignalSlot::ExecAll(); });
    // Push queues a plain callable, without any signal.
    for (int i = 0; i < 3; ++i)
        JSignalSlot::Push([&] { ++runs; });
    auto deadline = Clock::now() + Watchdog;
    while (runs < 3 && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(runs, 3);
    JSignalSlot::Quit();
    runner.join();
    JSignalSlot::SetBlocked(false);
}
