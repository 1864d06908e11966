/*
 * Tests that CoalescedRefresh turns any number of Request calls made before a drain of queued
 * calls into one run of its function on the GUI thread. Workers may request too, a request made
 * during the run schedules one more run, and a helper destroyed before the drain runs nothing.
 */
#include <app/pages/CoalescedRefresh.h>

#include <corekit/JSignalSlot.h>
#include <corekit/JThread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The GUI thread's drain of queued calls, as one tick runs it.
class CoalescedRefreshTest : public ::testing::Test
{
protected:
    // Marks this thread as the signal-slot thread so that ExecAll acts as the GUI drain, and
    // drains calls left over from earlier tests.
    void SetUp() override
    {
        JSignalSlot::SetThreadID(JThread::CurrentThreadID());
        JSignalSlot::ExecAll();
    }
};

TEST_F(CoalescedRefreshTest, ManyRequestsInOneTickRunOnce)
{
    int runs = 0;
    CoalescedRefresh refresh([&] { ++runs; });
    for (int i = 0; i < 1000; ++i)
        refresh.Request();
    EXPECT_EQ(runs, 0);
    JSignalSlot::ExecAll();
    EXPECT_EQ(runs, 1);
    JSignalSlot::ExecAll();
    EXPECT_EQ(runs, 1);
    // Calling the helper directly also leads to exactly one more run by the next drain.
    refresh();
    JSignalSlot::ExecAll();
    EXPECT_EQ(runs, 2);
}

TEST_F(CoalescedRefreshTest, RequestsFromWorkersRunOnceOnTheGuiThread)
{
    std::atomic<int> runs = 0;
    bool onGuiThread = true;
    const JThreadID gui = JThread::CurrentThreadID();
    CoalescedRefresh refresh([&] {
        ++runs;
        // Any run off the GUI thread clears the flag for good.
        onGuiThread = onGuiThread && JThread::CurrentThreadID() == gui;
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                refresh.Request();
        });
    for (std::thread& worker : workers)
        worker.join();
    JSignalSlot::ExecAll();
    EXPECT_EQ(runs.load(), 1);
    EXPECT_TRUE(onGuiThread);
}

TEST_F(CoalescedRefreshTest, ARequestMadeByTheRefreshRunsOnceMore)
{
    int runs = 0;
    std::unique_ptr<CoalescedRefresh> refresh;
    refresh = std::make_unique<CoalescedRefresh>([&] {
        // Requests again only during the first run, so a third run would show that requests are
        // not coalesced.
        if (++runs == 1)
            refresh->Request();
    });
    refresh->Request();
    JSignalSlot::ExecAll();
    EXPECT_EQ(runs, 2);
}

TEST_F(CoalescedRefreshTest, NothingRunsAfterTheHelperIsGone)
{
    int runs = 0;
    auto refresh = std::make_unique<CoalescedRefresh>([&] { ++runs; });
    refresh->Request();
    refresh.reset();
    JSignalSlot::ExecAll();
    EXPECT_EQ(runs, 0);
}

} // namespace
