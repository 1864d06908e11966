#pragma once

#include <chrono>
#include <compare>
#include <cstddef>

namespace VirtualDevice {

// How much one connection of the web server has moved lately, either way:
// the bytes of the current and of the previous window, and when it last
// moved any. A full server closes the connection that ranks lowest, whatever
// it is doing, so that one held without progress gives way to a new client
// and one that keeps moving stays. A connection is judged so only once it has
// had a whole window to move in: a client that has just sent its request has
// moved little, not too little.
class WebProgress
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Window{1000};

    // Lower ranks first: fewer bytes in the last one to two windows, then
    // longer since the last byte.
    struct Rank
    {
        size_t recentBytes = 0;
        Clock::time_point lastMoved;
        auto operator<=>(const Rank&) const = default;
    };

    explicit WebProgress(Clock::time_point start) : mStart(start), mWindowStart(start), mLastMoved(start) {}

    void Moved(size_t bytes, Clock::time_point now);
    // For a connection with nothing left to do but end: it ranks below any
    // that may still progress, however much it moved.
    void Finish() { mFinished = true; }
    Rank RankAt(Clock::time_point now) const;
    // Whether its rank says anything yet: a window has passed since it
    // came, or it has nothing left to do but end.
    bool Judged(Clock::time_point now) const { return mFinished || now - mStart >= Window; }
    Clock::time_point Started() const { return mStart; }

private:
    // How many whole windows lie between the current one's start and now.
    long WindowsSince(Clock::time_point now) const;

    Clock::time_point mStart;
    Clock::time_point mWindowStart;
    size_t mCurrent = 0;
    size_t mPrevious = 0;
    Clock::time_point mLastMoved;
    bool mFinished = false;
};

} // namespace VirtualDevice
