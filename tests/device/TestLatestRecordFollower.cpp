#include <app/device/LatestRecordFollower.h>

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

// The follower of finished recordings: requests of a line coalesce while
// they wait, a line asked for again while its lookup runs is looked up once
// more, and the lines take turns.
namespace {

class Lookups
{
public:
    // The first lookup waits until Release.
    void LookUp(int line)
    {
        std::unique_lock lock(mMutex);
        mLines.push_back(line);
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mReleased; });
    }
    void Release()
    {
        std::lock_guard lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }
    std::vector<int> Lines()
    {
        std::lock_guard lock(mMutex);
        return mLines;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<int> mLines;
    bool mReleased = false;
};

TEST(LatestRecordFollower, RequestsOfALineCoalesceAndTheLinesTakeTurns)
{
    Lookups lookups;
    LatestRecordFollower follower([&](int line) { lookups.LookUp(line); });
    follower.Request(0);
    ASSERT_TRUE(PollUntil([&] { return Seen(lookups.Lines().size(), 1); }));
    // Line 0's lookup runs: ten more requests of it, three of line 5, one
    // of the last of 64 lines, and lines outside the range.
    for (int time = 0; time < 10; ++time)
        follower.Request(0);
    for (int time = 0; time < 3; ++time)
        follower.Request(5);
    follower.Request(63);
    follower.Request(-1);
    follower.Request(64);
    EXPECT_EQ(follower.Pending(), 4u);
    lookups.Release();
    ASSERT_TRUE(PollUntil([&] { return Seen(follower.Pending(), 0); }));
    EXPECT_EQ(lookups.Lines(), (std::vector<int>{0, 5, 63, 0}));

    follower.Stop();
    follower.Request(7);
    EXPECT_EQ(follower.Pending(), 0u);
    EXPECT_EQ(lookups.Lines().size(), 4u);
}

} // namespace
