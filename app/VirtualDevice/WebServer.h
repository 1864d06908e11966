#pragma once

#include <app/VirtualDevice/WebInterface.h>
#include <app/VirtualDevice/WebRequest.h>
#include <app/VirtualDevice/WebString.h>

#include <corekit/JString.h>
#include <corekit/JThread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace VirtualDevice {

class WebLoop;

// The service's one HTTP and WebSocket server. Its thread (the web thread)
// runs every handler: it serves in passes of at most 50 ms, calls the poll
// callbacks once per open connection (the listener included) after each pass
// and the timer callbacks every 1000 ms. A request goes to the target
// registered under its path's first segment ("/" for a one-segment path);
// what no target answers is served as a file from the working folder.
//
// Whatever peers send, the server's share of the machine stays bounded and a
// new client is served: it holds at most MaxConnections connections (fewer
// when the process cannot have twice as many descriptors) and
// MaxConnectionsPerPeer from one address, and routes on the headers. It reads
// a body (up to BodyLimit) only for a target that takes one, and answers any
// other request with a body at once and ends its connection instead of
// reading it. A body must keep to MinBodyRate after BodyGrace or its
// connection closes. The bytes of bodies that have come and are held share
// BodyBudget, of which one address holds at most PeerBodyShare. When a limit
// is reached, the connection that has moved least lately goes first, whatever
// it is doing (see WebProgress), those of addresses beyond their fair share
// before any other, and none before it has had a progress window to move in.
// The WebSockets of one login keep their places up to WebSocketsPerLogin;
// more count like any connection. A connection silent for the idle time-out
// closes; a WebSocket is pinged half way through it, so that one whose peer
// has vanished gives its place back, and every socket has TCP keep-alive.
// A request the parser refuses is answered 400 (431 for a header beyond
// 8 KiB) before its connection closes.
//
// The mutex guards the four maps and is held while callbacks and
// WebSocketClose run, so those must not register or deregister anything.
// A target's own lock may be held when this mutex is taken, never the reverse.
class WebServer final : public JThread
{
public:
    enum CallBackType
    {
        Poll = 0,
        Timer = 1,
    };
    using CallBack = std::function<void()>;

    // What one loop serves well: a full server looks at each connection for
    // every one it admits, and each holds buffers of a few KiB.
    static constexpr size_t MaxConnections = 4096;
    static constexpr size_t MaxConnectionsPerPeer = 32;
    // A client of the device protocol opens, per login, the status monitor
    // and the live sound of the line it listens to, each of which may be
    // replaced while the close of the one before is still on its way.
    static constexpr size_t WebSocketsPerLogin = 4;
    static constexpr size_t BodyLimit = 64 * 1024;
    // Bytes of request bodies that all connections together may hold.
    static constexpr size_t BodyBudget = 64 * BodyLimit;
    // An address's share of the budget: eight whole bodies.
    static constexpr size_t PeerBodyShare = BodyBudget / 8;
    static constexpr std::chrono::milliseconds DefaultIdleTimeout{60000};
    // A body is behind once fewer bytes have come than this rate allows
    // after the grace, and its connection closes once all of it is due.
    static constexpr size_t MinBodyRate = 16 * 1024; // bytes a second
    static constexpr std::chrono::milliseconds BodyGrace{2000};

    WebServer();
    ~WebServer() override;

    static WebServer* Instance();

    // True at once while running. A port above 0 is tried alone; 0 or less
    // takes the first free port from 80 up to 65534.
    [[nodiscard]] bool Start(int port);
    // Listens on exactly this port (0: one the system chooses) and starts.
    // Refused while running.
    [[nodiscard]] bool Listen(int port);
    void Stop();
    // Stops, closes the listener and every connection and forgets the port:
    // the next Start takes a port as at first use. Tests start each case with
    // a server that never listened.
    void Close();
    // Stops and closes every connection; the server cannot listen again.
    void Disable();

    // The address Start and Listen bind; all IPv4 interfaces unless set.
    void SetListenAddress(const JString& address) { mListenAddress = address; }
    const JString& ListenAddress() const { return mListenAddress; }
    // Makes Start bind only this port (0: one the system chooses) instead
    // of the one it is given, so that a host can place the service.
    void SetListenPort(int port) { mFixedPort = port; }
    // How long a connection may stay silent (DefaultIdleTimeout unless set):
    // an HTTP connection waiting for its next request, a WebSocket from
    // which nothing, not even the answer to its ping, comes.
    void SetIdleTimeout(std::chrono::milliseconds timeout);
    // Other bounds than MaxConnections and MaxConnectionsPerPeer, for a test
    // that fills the server with a few connections.
    void SetConnectionLimits(size_t total, size_t perPeer);
    // Where Start's scan for a free port begins (80 unless set).
    void SetFirstScannedPort(int port) { mFirstScannedPort = port; }

    int Port() const { return mPort; }
    // Why the last listener that Start or Listen tried could not open.
    const std::string& ListenFailure() const { return mListenFailure; }
    bool IsRunning() const { return mRunning; }

    // A key or callback key already present keeps what it has.
    void RegisterInterface(const WebString& key, WebInterface* target);
    void RegisterCallBack(int type, const JString& key, CallBack callBack);
    void DeregisterCallBack(int type, const JString& key);
    // Answers the request as a WebSocket upgrade; the owner hears through
    // WebSocketClose when the connection closes (its first owner stays).
    void UpgradeWebSocket(WebConnection* connection, WebInterface* owner);
    // Forgets every connection of a target that is about to go.
    void RemoveWebSocketOwner(WebInterface* owner);

    // The web thread's side: whether a request's target reads its body (on
    // the headers alone), the routing of one request (also the seam for
    // driving routing without sockets), a closed connection, a timer tick.
    bool TakesBody(const WebRequest& request);
    void HandleRequest(const WebRequest& request, WebReply& reply);
    void ConnectionClosed(WebConnectionId connection);
    void TimerCallBack();

protected:
    void Run() override;

private:
    std::map<JString, CallBack>* CallBacks(int type);
    [[nodiscard]] bool Open(int port);
    // The target of a request's path and the path's segments.
    WebInterface* Route(const WebRequest& request, JVector<WebString>& segments);

    std::atomic<int> mPort{-1};
    std::unique_ptr<WebLoop> mLoop;
    JString mListenAddress{"0.0.0.0"};
    std::optional<int> mFixedPort;
    std::string mListenFailure;
    int mFirstScannedPort = 80;
    std::mutex mMutex;
    std::map<WebString, WebInterface*> mInterfaces;
    std::map<JString, CallBack> mPollCallBacks;
    std::map<JString, CallBack> mTimerCallBacks;
    std::map<WebConnectionId, WebInterface*> mWebSocketOwners;
    std::atomic<bool> mRunning{false};
};

} // namespace VirtualDevice
