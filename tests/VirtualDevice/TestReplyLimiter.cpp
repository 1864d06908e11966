/*
 * Checks ReplyLimiter's two caps on replies: ten per second to any one sender and two hundred per
 * second in total. Times are passed in explicitly, so the one-second windows are tested without
 * sleeping.
 */
#include <app/VirtualDevice/ReplyLimiter.h>

#include <gtest/gtest.h>

using namespace VirtualDevice;
using namespace std::chrono_literals;

namespace {

// How many of count replies to that sender the limiter lets go at that time.
int Allowed(ReplyLimiter& limiter, const char* sender, ReplyLimiter::Clock::time_point at, int count)
{
    int allowed = 0;
    for (int i = 0; i < count; ++i)
        allowed += limiter.Allow(sender, at);
    return allowed;
}

} // namespace

TEST(ReplyLimiter, TenRepliesASecondToOneSender)
{
    ReplyLimiter limiter;
    const auto start = ReplyLimiter::Clock::now();
    EXPECT_EQ(Allowed(limiter, "192.0.2.1", start, 25), 10);
    // 999 ms later the same sender is still in its first second, so it gets nothing more.
    EXPECT_EQ(Allowed(limiter, "192.0.2.1", start + 999ms, 5), 0);
    EXPECT_EQ(Allowed(limiter, "192.0.2.2", start + 999ms, 5), 5) << "another sender has its own count";
    EXPECT_EQ(Allowed(limiter, "192.0.2.1", start + 1s, 25), 10) << "a second later the count starts again";
}

TEST(ReplyLimiter, TwoHundredRepliesASecondInAll)
{
    ReplyLimiter limiter;
    const auto start = ReplyLimiter::Clock::now();
    int allowed = 0;
    for (int sender = 0; sender < 30; ++sender)
        allowed += Allowed(limiter, ("10.0.0." + std::to_string(sender)).c_str(), start + 10ms * sender, 10);
    EXPECT_EQ(allowed, 200);
    EXPECT_EQ(Allowed(limiter, "10.0.1.1", start + 500ms, 1), 0);
    // One second after the start, the total count starts again.
    EXPECT_EQ(Allowed(limiter, "10.0.1.1", start + 1s, 10), 10);
}
