/*
 * Tests the waiting helpers: PollUntil with a condition another thread fulfils and with conditions
 * that never hold, Seen's comparison and messages, and PumpUntil running slot calls queued to the
 * test thread.
 */
#include "support/WaitFor.h"

#include <corekit/JSignalSlot.h>
#include <corekit/JThread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(PollUntil, HoldsOnceAnotherThreadBringsTheConditionAbout)
{
    std::atomic<int> count = 0;
    std::thread worker([&] {
        for (int step = 0; step < 3; ++step) {
            std::this_thread::sleep_for(10ms);
            ++count;
        }
    });
    // The worker raises count every 10 ms, so the condition holds after about 30 ms.
    EXPECT_TRUE(PollUntil([&] { return Seen(count, 3); }));
    worker.join();
}

TEST(PollUntil, ATimedOutWaitSaysWhatItLastSaw)
{
    int polls = 0;
    const testing::AssertionResult result = PollUntil(
        [&] {
            ++polls;
            // Polls 1 and 2 report their own number and every later poll reports 7, so the last
            // value seen is 7.
            return Seen(polls > 2 ? 7 : polls, 8);
        },
        50ms);
    ASSERT_FALSE(result);
    EXPECT_GT(polls, 2);
    EXPECT_NE(std::string(result.message()).find("saw 7, waiting for 8"), std::string::npos) << result.message();
    EXPECT_NE(std::string(result.message()).find("50 ms"), std::string::npos) << result.message();
}

TEST(PollUntil, ATimedOutPlainConditionSaysItHadNoDetail)
{
    const testing::AssertionResult result = PollUntil([] { return false; }, 20ms);
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("no detail"), std::string::npos) << result.message();
}

TEST(Seen, ComparesWholeNumbersByValueAndNamesBothSides)
{
    EXPECT_TRUE(Seen(size_t(3), 3));
    // Whole numbers compare by value, so an unsigned 3 and a signed -3 differ.
    EXPECT_FALSE(Seen(size_t(3), -3));
    EXPECT_TRUE(Seen(std::string("on"), "on"));
    const testing::AssertionResult result = Seen(std::string("off"), "on");
    ASSERT_FALSE(result);
    EXPECT_STREQ(result.message(), "saw \"off\", waiting for \"on\"");
}

// Slot calls queued to the test's thread run only while it pumps them.
TEST(PumpUntil, RunsTheCallsQueuedToThisThread)
{
    // Marks this thread as the one pushed calls run on, so the worker's pushes queue here.
    JSignalSlot::SetThreadID(JThread::CurrentThreadID());
    int delivered = 0;
    std::thread worker([&] {
        for (int call = 0; call < 3; ++call)
            JSignalSlot::Push([&] { ++delivered; });
    });
    worker.join();
    EXPECT_EQ(delivered, 0);
    EXPECT_TRUE(PumpUntil([&] { return Seen(delivered, 3); }));
    // Clears the thread mark, so later tests in this process do not inherit it.
    JSignalSlot::SetThreadID({});
}
