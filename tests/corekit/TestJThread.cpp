/*
 * Tests JThread. Start runs the subclass's Run on a new thread, and ThreadID is set while the
 * thread lives and is cleared by Join. Start is refused until the previous run is joined. The
 * static sleeps are also tested: below a millisecond they do not block, otherwise they last at
 * least their time, and a long millisecond sleep does not overflow.
 */
#include <corekit/JThread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

// Run records its thread and then blocks until the test sets mRelease, so the test controls when a
// run ends. The destructor joins so the thread never outlives the members Run uses.
class RecordingThread : public JThread
{
public:
    ~RecordingThread() override { Join(); }

    std::atomic<int> mRuns = 0;
    std::atomic<JThreadID> mRunThread;
    std::promise<void> mRelease;
    // A shared future can be waited on by every run; once mRelease is set, a restarted Run passes
    // the wait at once.
    std::shared_future<void> mReleased = mRelease.get_future().share();

protected:
    void Run() override
    {
        // Recorded before the wait so the test can compare it with ThreadID taken while the thread
        // runs.
        mRunThread = CurrentThreadID();
        mReleased.wait();
        ++mRuns;
    }
};

long long MillisecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The times this thread gave up the processor to wait (a sleep counts, giving
// up the time slice does not), as the kernel counts them.
long VoluntarySwitches()
{
    rusage usage{};
    // RUSAGE_THREAD counts only the calling thread, so other threads' waits do not change the
    // measure.
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

} // namespace

TEST(JThread, RunsOnItsOwnThreadAndJoins)
{
    RecordingThread thread;
    EXPECT_EQ(thread.ThreadID(), JThreadID());
    ASSERT_TRUE(thread.Start());
    JThreadID id = thread.ThreadID();
    EXPECT_NE(id, JThreadID());
    EXPECT_NE(id, JThread::CurrentThreadID());
    thread.mRelease.set_value();
    thread.Join();
    EXPECT_EQ(thread.mRuns, 1);
    EXPECT_EQ(thread.mRunThread.load(), id);
    EXPECT_EQ(thread.ThreadID(), JThreadID());
}

TEST(JThread, StartRefusedUntilJoinedThenRestarts)
{
    RecordingThread thread;
    ASSERT_TRUE(thread.Start());
    // A second Start while the first run is still blocked is refused.
    EXPECT_FALSE(thread.Start());
    thread.mRelease.set_value();
    // Finished but not joined still counts as the previous run.
    auto deadline = Clock::now() + std::chrono::seconds(60);
    // Polls until Run has finished, with a 60 s cap so a hang fails the test rather than blocking
    // it.
    while (thread.mRuns == 0 && Clock::now() < deadline)
        JThread::mSleep(1);
    EXPECT_FALSE(thread.Start());
    thread.Join();
    // The future is already ready, so this run returns at once and the count reaches 2.
    ASSERT_TRUE(thread.Start());
    thread.Join();
    EXPECT_EQ(thread.mRuns, 2);
}

TEST(JThread, NeverStartedJoinsAndDestroysAtOnce)
{
    RecordingThread thread;
    // Join on a thread never started returns at once, and so does the destructor's Join.
    thread.Join();
    EXPECT_EQ(thread.mRuns, 0);
}

TEST(JThread, SleepsBelowAMillisecondOnlyGiveUpTheTimeSlice)
{
    struct Case
    {
        void (*sleep)(unsigned);
        unsigned amount;
        bool waits;
    };
    // 999 us is the largest amount under a millisecond; 1000 us and 1 ms are the smallest that
    // must wait.
    const Case cases[] = {
        {JThread::uSleep, 0, false},   {JThread::uSleep, 999, false}, {JThread::mSleep, 0, false},
        {JThread::uSleep, 1000, true}, {JThread::mSleep, 1, true},
    };
    constexpr int Calls = 20;
    for (const Case& c : cases) {
        // One call before counting keeps the first call outside the measured window.
        c.sleep(c.amount);
        const long before = VoluntarySwitches();
        for (int i = 0; i < Calls; ++i)
            c.sleep(c.amount);
        const long waits = VoluntarySwitches() - before;
        // A waiting sleep must switch out at least once per call, so 20 calls give at least 20; a
        // non-waiting one gives none.
        if (c.waits)
            EXPECT_GE(waits, Calls) << c.amount;
        else
            EXPECT_EQ(waits, 0) << c.amount;
    }
}

TEST(JThread, SleepsLastAtLeastTheirTime)
{
    struct Case
    {
        void (*sleep)(unsigned);
        unsigned amount;
        long long minimumMs;
    };
    // Sleep takes seconds, so 1 means at least 1000 ms; 150999 us must last at least its whole 150
    // ms.
    const Case cases[] = {
        {JThread::Sleep, 1, 1000},
        {JThread::mSleep, 150, 150},
        {JThread::uSleep, 150999, 150},
    };
    for (const Case& c : cases) {
        auto start = Clock::now();
        c.sleep(c.amount);
        EXPECT_GE(MillisecondsSince(start), c.minimumMs) << c.amount;
    }
}

TEST(JThread, LongMillisecondSleepDoesNotWrap)
{
    // 4,294,968 ms times 1000 wraps to about 704 us in 32 bits; the sleep must
    // still be long. Run it on a detached helper and only check it has not
    // returned after a while.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Detached because the sleep lasts about 72 minutes; the shared_ptr keeps the flag alive after
    // the test returns.
    std::thread([done] {
        JThread::mSleep(4294968);
        *done = true;
    }).detach();
    // 300 ms is far longer than the wrapped sleep of about 704 us would last.
    JThread::mSleep(300);
    EXPECT_FALSE(*done);
}
