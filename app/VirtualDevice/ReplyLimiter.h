#pragma once

#include <corekit/JString.h>

#include <chrono>
#include <map>

namespace VirtualDevice {

// Bounds the discovery replies. A request of four bytes brings back one
// datagram per device, and UDP does not prove who sent it: unbounded, the
// responder would amplify floods towards any address. Counts run per second,
// for each sender's address and for all of them together.
class ReplyLimiter
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int PerSender = 10;
    static constexpr int InAll = 200;

    // True, and counted, when one more reply to that address may go at that time.
    [[nodiscard]] bool Allow(const JString& sender, Clock::time_point now);

private:
    Clock::time_point mWindowEnd;
    int mInAll = 0;
    // Only senders that got a reply in this second: at most InAll entries.
    std::map<JString, int> mBySender;
};

} // namespace VirtualDevice
