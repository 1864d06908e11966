/*
 * Tests the three queues. JQueue and JQueueSafe must act as plain first-in first-out queues whose
 * Pop returns false at once when empty, and JQueueSafe must also take pushes from several threads.
 * JQueueBlock's Pop waits, with an optional time-out in milliseconds, until an element or Quit
 * arrives. Waits on other threads are bounded by Watchdog, so a Pop that never returns shows up as
 * a future that is not ready.
 */
#include <corekit/JQueue.h>

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Size, Count and Length are each checked, and Clear must empty the queue even with an element
// still in it.
template <typename Queue> void CheckFifo(Queue& queue)
{
    std::string item;
    EXPECT_TRUE(queue.Empty());
    EXPECT_FALSE(queue.Pop(item));
    queue.Push("a");
    queue.Push("b");
    queue.Push("c");
    EXPECT_EQ(queue.Size(), 3);
    EXPECT_EQ(queue.Count(), 3);
    ASSERT_TRUE(queue.Pop(item));
    EXPECT_EQ(item, "a");
    ASSERT_TRUE(queue.Pop(item));
    EXPECT_EQ(item, "b");
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Length(), 0);
}

} // namespace

TEST(JQueue, FirstInFirstOut)
{
    JQueue<std::string> queue;
    CheckFifo(queue);
}

TEST(JQueueSafe, FirstInFirstOutWithoutWaiting)
{
    JQueueSafe<std::string> queue;
    CheckFifo(queue);
}

TEST(JQueueSafe, ManyProducersLoseNothing)
{
    JQueueSafe<int> queue;
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p)
        producers.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                queue.Push(i);
        });
    for (auto& producer : producers)
        producer.join();
    // Four producers of 10000 pushes each give 40000 elements when no push is lost.
    EXPECT_EQ(queue.Size(), 40000);
}

TEST(JQueueBlock, FirstInFirstOutWithElementsQueued)
{
    JQueueBlock<std::string> queue;
    queue.Push("x");
    std::string item;
    ASSERT_TRUE(queue.Pop(item, 1000));
    EXPECT_EQ(item, "x");
    queue.Push("y");
    ASSERT_TRUE(queue.Pop(item));
    EXPECT_EQ(item, "y");
}

TEST(JQueueBlock, TimedPopFailsWhenNothingArrives)
{
    JQueueBlock<int> queue;
    int item = 7;
    auto start = Clock::now();
    EXPECT_FALSE(queue.Pop(item, 200));
    // The failed Pop must wait the whole 200 ms and leave item at 7.
    EXPECT_GE(Clock::now() - start, 200ms);
    EXPECT_EQ(item, 7);
}

TEST(JQueueBlock, PushWakesWaitingPop)
{
    // Each case waits in Pop with that time-out (below 1: no limit) until a
    // push 100 ms later delivers.
    for (int ms : {0, -5, 60000}) {
        JQueueBlock<int> queue;
        // std::launch::async puts Pop on its own thread, so the 100 ms sleep happens while it
        // waits.
        auto popped = std::async(std::launch::async, [&] {
            int item = 0;
            bool ok = queue.Pop(item, ms);
            return ok ? item : -1;
        });
        std::this_thread::sleep_for(100ms);
        queue.Push(42);
        ASSERT_EQ(popped.wait_for(Watchdog), std::future_status::ready) << ms;
        EXPECT_EQ(popped.get(), 42) << ms;
    }
}

TEST(JQueueBlock, QuitReleasesEveryWaiter)
{
    JQueueBlock<int> queue;
    std::atomic<int> waiting = 0;
    std::vector<std::future<bool>> waiters;
    for (int ms : {0, -5, 0, 600000})
        waiters.push_back(std::async(std::launch::async, [&, ms] {
            int item = 0;
            // waiting only counts threads that are about to call Pop. A thread that enters Pop
            // after Quit still gets false, as the last test shows, so every future must end with
            // false.
            ++waiting;
            return queue.Pop(item, ms);
        }));
    while (waiting < 4)
        std::this_thread::yield();
    queue.Quit();
    for (auto& waiter : waiters) {
        ASSERT_EQ(waiter.wait_for(Watchdog), std::future_status::ready);
        EXPECT_FALSE(waiter.get());
    }
}

TEST(JQueueBlock, OnePushWakesOneOfTwoWaitersAndQuitTheOther)
{
    JQueueBlock<int> queue;
    std::atomic<int> delivered = 0;
    auto waiter = [&] {
        int item = 0;
        bool ok = queue.Pop(item);
        if (ok)
            ++delivered;
        return ok;
    };
    auto first = std::async(std::launch::async, waiter);
    auto second = std::async(std::launch::async, waiter);
    queue.Push(1);
    auto deadline = Clock::now() + Watchdog;
    // Polls until one waiter has taken the single element, giving up after Watchdog.
    while (delivered == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(delivered, 1);
    // The other waiter is still inside Pop; only Quit lets it go.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(delivered, 1);
    queue.Quit();
    ASSERT_EQ(first.wait_for(Watchdog), std::future_status::ready);
    ASSERT_EQ(second.wait_for(Watchdog), std::future_status::ready);
    // One waiter got the element and returned true, and the other was released by Quit with false,
    // so the two results differ.
    EXPECT_NE(first.get(), second.get());
}

TEST(JQueueBlock, AfterQuitPopFailsEvenWithElements)
{
    JQueueBlock<int> queue;
    queue.Push(1);
    queue.Quit();
    // A push after Quit is still stored, as the size of 2 shows, yet no Pop hands it out.
    queue.Push(2);
    int item = 0;
    EXPECT_FALSE(queue.Pop(item));
    EXPECT_FALSE(queue.Pop(item, 100000));
    EXPECT_EQ(queue.Size(), 2);
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
}
