#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace VirtualDevice {

class WebServer;

// The sockets of the web server: the listener, the connections and the
// 1000 ms timer on one Asio context that only the web thread runs (and the
// owning thread while the web thread does not run). Keeps Beast out of every
// other source.
class WebLoop
{
public:
    explicit WebLoop(WebServer& server);
    ~WebLoop();
    WebLoop(const WebLoop&) = delete;
    WebLoop& operator=(const WebLoop&) = delete;

    // Replaces any listener; port 0 lets the system choose. Gives the bound
    // port, or why there is none. Raises the process's soft descriptor limit
    // for the connections, and takes as many as it then allows.
    [[nodiscard]] bool Open(const std::string& address, int port, int& boundPort, std::string& failure);
    bool IsListening() const;
    void SetIdleTimeout(std::chrono::milliseconds timeout);
    void SetConnectionLimits(size_t total, size_t perPeer);

    void RunPass(std::chrono::milliseconds duration);
    // The open connections, the listener included.
    size_t ConnectionCount() const;
    // Closes every connection, reporting each to the server on this thread.
    void CloseAll();

    struct State;

private:
    std::unique_ptr<State> mState;
};

} // namespace VirtualDevice
