/*
 * Counts bytes in rolling 1000 ms windows: Moved first moves the window start forward by whole
 * windows, then counts, and RankAt reads the same counts without moving anything.
 */
#include <app/VirtualDevice/WebProgress.h>

namespace VirtualDevice {

long WebProgress::WindowsSince(Clock::time_point now) const
{
    return now < mWindowStart ? 0 : long((now - mWindowStart) / Window);
}

void WebProgress::Moved(size_t bytes, Clock::time_point now)
{
    const long passed = WindowsSince(now);
    if (passed > 0) {
        // After 2500 ms, passed is 2: the window just before now saw nothing, so the previous
        // count is 0 and the start moves to 2000 ms.
        mPrevious = passed == 1 ? mCurrent : 0;
        mCurrent = 0;
        mWindowStart += passed * Window;
    }
    mCurrent += bytes;
    if (bytes > 0)
        mLastMoved = now;
}

WebProgress::Rank WebProgress::RankAt(Clock::time_point now) const
{
    if (mFinished)
        return {0, Clock::time_point::min()};
    const long passed = WindowsSince(now);
    const size_t recent = passed == 0 ? mCurrent + mPrevious : passed == 1 ? mCurrent : 0;
    return {recent, mLastMoved};
}

} // namespace VirtualDevice
