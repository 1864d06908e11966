/*
 * Counts replies in fixed one-second windows, both per sender and overall.
 */
#include <app/VirtualDevice/ReplyLimiter.h>

namespace VirtualDevice {

bool ReplyLimiter::Allow(const JString& sender, Clock::time_point now)
{
    // A call at or after the window's end starts a new one-second window and drops all counts.
    if (now >= mWindowEnd) {
        mWindowEnd = now + std::chrono::seconds(1);
        mInAll = 0;
        mBySender.clear();
    }
    // The overall limit is checked first, so a reply refused by it never adds a map entry.
    if (mInAll >= InAll)
        return false;
    int& count = mBySender[sender];
    if (count >= PerSender)
        return false;
    ++count;
    ++mInAll;
    return true;
}

} // namespace VirtualDevice
