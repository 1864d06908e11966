#pragma once

#include <corekit/JString.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A WebSocket client ("ws://host:port/path?query") with its own io thread, on
// which every callback runs. Opening is asynchronous: each Open ends in
// onopen, or in onclose when it fails (no answer within
// HandshakeTimeoutSeconds included); an open connection ends in one onclose.
//
// Every Open starts a new connection generation: events of an earlier
// connection are dropped, so that once Open returns, onopen and onclose hear
// only of the new connection, and so does onmessage, but for a message whose
// delivery had already begun. Open and the dispatch of onopen and onclose
// exclude each other; onopen and onclose must therefore not wait for a thread
// that is calling Open (onmessage may). No call blocks on the network, and destruction returns
// promptly even during a stalled handshake (not from a callback).
//
// NOTE: the callbacks keep the names of the WebSocket library that the
// calling code was first written against.
//
// An open connection that hears nothing from the peer for half the idle
// time-out sends a ping; silence for the whole time-out closes it, so a peer
// that stopped answering ends in onclose like one that hung up.
class WebSocketClient
{
public:
    static constexpr int HandshakeTimeoutSeconds = 10;
    static constexpr std::chrono::seconds DefaultIdleTimeout{30};

    WebSocketClient();
    ~WebSocketClient();
    WebSocketClient(const WebSocketClient&) = delete;
    WebSocketClient& operator=(const WebSocketClient&) = delete;

    // Set before the first Open.
    std::function<void()> onopen;
    // Text and binary messages alike.
    std::function<void(const std::string& message)> onmessage;
    std::function<void()> onclose;

    // For the connections opened from now on.
    void SetIdleTimeout(std::chrono::milliseconds timeout);
    // The longest message taken, for the connections opened from now on; a
    // longer one closes the connection before it is kept. 0 leaves Beast's
    // own bound.
    void SetMessageLimit(uint64_t bytes);

    // Closes the current connection, if any, and starts the new one. False
    // when the URL is not a "ws://" URL.
    [[nodiscard]] bool Open(const JString& url);
    // Queues one text message; false when not connected.
    bool Send(const std::string& message);
    // Starts closing the connection; its onclose follows.
    void Close();
    bool IsConnected() const;
    // The generation the last Open started. Read in onopen or onclose, it is
    // the generation of the connection they report.
    uint64_t Generation() const;
    // Read in onclose: the connection it reports ended because the peer sent
    // a message over the limit.
    bool ClosedForSize() const;
    // Read in onclose: the body of the answer with which the peer declined to
    // open the connection it reports (a device's refusal says why there);
    // empty when it was not declined.
    std::string Refusal() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};
