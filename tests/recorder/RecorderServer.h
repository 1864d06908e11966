#pragma once

#include "RecorderMessages.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The recorder's HTTP/1.1 server: it listens on 127.0.0.1, keeps connections
// alive, upgrades WebSockets, and runs every handler call, delay and
// connection on one io thread.
// Beast stays inside the source files.
class RecorderServer
{
public:
    using Handler = std::function<RecorderReply(const RecorderRequest&)>;

    explicit RecorderServer(Handler handler);
    ~RecorderServer();
    RecorderServer(const RecorderServer&) = delete;
    RecorderServer& operator=(const RecorderServer&) = delete;

    // Listens on the port (0: one of the system's choosing) and starts the io
    // thread.
    [[nodiscard]] bool Start(uint16_t port = 0);
    // Closes the listener and every connection, then joins the io thread.
    void Stop();
    uint16_t Port() const;

    // Offline closes the listener and every connection, as a device that left
    // the network; online listens again on the same port.
    void GoOffline();
    [[nodiscard]] bool GoOnline();
    // Frozen, the io thread stands still, as a device stopped by SIGSTOP:
    // connections stay open, but nothing is accepted, read, answered or
    // pinged back. Only Thaw and Stop may follow.
    void Freeze();
    void Thaw();

    // WebSockets upgraded by a reply, by group: a text message to every open
    // one of the group (the number reached), waiting until exactly count are
    // open, and what the clients sent, in order.
    size_t Push(const std::string& group, const std::string& message);
    [[nodiscard]] bool WaitForSockets(const std::string& group, size_t count,
                                      std::chrono::milliseconds timeout) const;
    // Until the group's sockets have received count pings in all.
    [[nodiscard]] bool WaitForPings(const std::string& group, size_t count,
                                    std::chrono::milliseconds timeout) const;
    std::vector<std::string> SocketMessages() const;

private:
    struct Impl;
    Handler mHandler;
    std::unique_ptr<Impl> mImpl;
};
