#pragma once

#include <app/device/CurlTransfer.h>

// While it lives, every transfer set up has its time-outs and its stall
// limit divided by 30: a peer that never answers ends a request within a
// second (the usual 10 s to connect), a transfer stalled after its first
// bytes within a second or two (the usual 30 s).
class ShortTimeouts
{
public:
    static constexpr long Divisor = 30;

    ShortTimeouts() { CurlTransfer::SetTimeDivisor(Divisor); }
    ~ShortTimeouts() { CurlTransfer::SetTimeDivisor(1); }
    ShortTimeouts(const ShortTimeouts&) = delete;
    ShortTimeouts& operator=(const ShortTimeouts&) = delete;
};
