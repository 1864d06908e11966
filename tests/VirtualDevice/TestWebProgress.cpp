#include <app/VirtualDevice/WebProgress.h>

#include <gtest/gtest.h>

using namespace VirtualDevice;
using namespace std::chrono_literals;

namespace {

const WebProgress::Clock::time_point Start{std::chrono::hours(1)};

WebProgress::Rank Rank(size_t recentBytes, std::chrono::milliseconds lastMoved)
{
    return {recentBytes, Start + lastMoved};
}

} // namespace

// What a connection moved counts for the window it moved in and the next
// one (each a second here), then no more; when it last moved counts until
// it moves again.
TEST(WebProgress, CountsTheBytesOfTheLastOneToTwoSeconds)
{
    WebProgress progress(Start);
    EXPECT_EQ(progress.RankAt(Start), Rank(0, 0ms)) << "a new connection has moved nothing since it came";
    progress.Moved(100, Start + 200ms);
    progress.Moved(50, Start + 900ms);
    EXPECT_EQ(progress.RankAt(Start + 999ms), Rank(150, 900ms));
    EXPECT_EQ(progress.RankAt(Start + 1999ms), Rank(150, 900ms));
    EXPECT_EQ(progress.RankAt(Start + 2000ms), Rank(0, 900ms));

    progress.Moved(7, Start + 1500ms);
    EXPECT_EQ(progress.RankAt(Start + 1500ms), Rank(157, 1500ms)) << "the last window's and this one's";
    EXPECT_EQ(progress.RankAt(Start + 2999ms), Rank(7, 1500ms));
    progress.Moved(0, Start + 2500ms);
    EXPECT_EQ(progress.RankAt(Start + 2500ms), Rank(7, 1500ms)) << "nothing moved is no move";
    progress.Moved(1, Start + 4200ms);
    EXPECT_EQ(progress.RankAt(Start + 4200ms), Rank(1, 4200ms)) << "windows with nothing in between";
    EXPECT_EQ(progress.RankAt(Start + 5000ms), Rank(1, 4200ms));
    EXPECT_EQ(progress.RankAt(Start + 6000ms), Rank(0, 4200ms));
}

// Lower ranks go first: fewer recent bytes, then the longer still; a
// connection that has only its end left goes before any other.
TEST(WebProgress, RanksTheLeastMovedLatelyFirst)
{
    WebProgress bulk(Start), trickle(Start), idle(Start), finished(Start);
    bulk.Moved(8 << 20, Start + 100ms); // a large answer that its client stopped reading
    trickle.Moved(1, Start + 2500ms);
    trickle.Moved(1, Start + 2900ms);
    idle.Moved(0, Start + 2900ms);
    finished.Moved(1 << 20, Start + 2900ms);
    finished.Finish();
    const auto now = Start + 3000ms;
    EXPECT_LT(finished.RankAt(now), idle.RankAt(now));
    EXPECT_LT(idle.RankAt(now), bulk.RankAt(now)) << "both moved nothing lately: the longer still first";
    EXPECT_LT(bulk.RankAt(now), trickle.RankAt(now)) << "what moved long ago does not count";
    trickle.Moved(1, Start + 3100ms);
    bulk.Moved(2, Start + 3200ms);
    EXPECT_LT(bulk.RankAt(Start + 3200ms), trickle.RankAt(Start + 3200ms))
        << "fewer bytes lately go first, however recent the last";
}

// A connection is judged only once a window has passed since it came, or
// once it has nothing left to do but end.
TEST(WebProgress, JudgesAConnectionOnlyAfterItsFirstWindow)
{
    WebProgress progress(Start);
    progress.Moved(100, Start + 10ms);
    EXPECT_FALSE(progress.Judged(Start));
    EXPECT_FALSE(progress.Judged(Start + 999ms));
    EXPECT_TRUE(progress.Judged(Start + 1000ms));
    EXPECT_EQ(progress.Started(), Start);

    WebProgress finished(Start);
    finished.Finish();
    EXPECT_TRUE(finished.Judged(Start));
}
