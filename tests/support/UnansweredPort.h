#pragma once

#include "support/LoopbackListener.h"

#include <string>

// A loopback port whose listener never takes a new connection: its queue
// holds one connection already and has room for no other, so the system
// drops the opening of each new one and the client waits for its own connect
// time-out, as behind a firewall that drops everything.
class UnansweredPort
{
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    // 0 when it could not be set up.
    int Port() const { return mPort; }
    // "http://127.0.0.1:PORT" followed by the path.
    std::string Url(const std::string& path) const;

private:
    // A backlog of 0 leaves room for one connection that nobody accepts.
    LoopbackListener mListener{0};
    int mFiller = -1;
    int mPort = 0;
};
