#pragma once

#include "RecorderMessages.h"

#include <cstdint>
#include <functional>
#include <memory>

// The recorder's HTTP/1.1 server: it listens on 127.0.0.1, keeps connections
// alive, and runs every handler call, delay and connection on one io thread.
// Beast stays inside the source file.
class RecorderServer
{
public:
    using Handler = std::function<RecorderReply(const RecorderRequest&)>;

    explicit RecorderServer(Handler handler);
    ~RecorderServer();
    RecorderServer(const RecorderServer&) = delete;
    RecorderServer& operator=(const RecorderServer&) = delete;

    // Listens on a port of the system's choosing and starts the io thread.
    [[nodiscard]] bool Start();
    // Closes the listener and every connection, then joins the io thread.
    void Stop();
    uint16_t Port() const;

    // Offline closes the listener and every connection, as a device that left
    // the network; online listens again on the same port.
    void GoOffline();
    [[nodiscard]] bool GoOnline();

private:
    struct Impl;
    Handler mHandler;
    std::unique_ptr<Impl> mImpl;
};
