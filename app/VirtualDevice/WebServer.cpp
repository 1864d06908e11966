/*
 * Opens a listener through WebLoop and then starts the thread, whose Run serves passes and fires
 * the poll callbacks. The web thread's side of the server is TakesBody, HandleRequest,
 * ConnectionClosed and TimerCallBack. Route splits the path and looks the target up under mMutex,
 * which also guards the callback and WebSocket owner maps. Disable drops the loop, after which
 * every call that needs it fails or does nothing.
 */
#include <app/VirtualDevice/StaticFiles.h>
#include <app/VirtualDevice/WebConnection.h>
#include <app/VirtualDevice/WebLoop.h>
#include <app/VirtualDevice/WebServer.h>

namespace VirtualDevice {

static constexpr auto PassDuration = std::chrono::milliseconds(50);
static constexpr int LastScannedPort = 65534;
static constexpr const char* Disabled = "the server was disabled";

WebServer::WebServer() : mLoop(std::make_unique<WebLoop>(*this)) {}

WebServer::~WebServer()
{
    Disable();
}

WebServer* WebServer::Instance()
{
    static WebServer server;
    return &server;
}

bool WebServer::Open(int port)
{
    int bound = -1;
    if (!mLoop) {
        mListenFailure = Disabled;
        return false;
    }
    std::string why;
    if (!mLoop->Open(mListenAddress.StdString(), port, bound, why)) {
        // Keeps the port and the reason, such as "port 8080: " followed by WebLoop's text, so that
        // Start's scan can quote its last attempt.
        mListenFailure = "port " + std::to_string(port) + ": " + why;
        return false;
    }
    mPort = bound;
    return true;
}

bool WebServer::Start(int port)
{
    if (mRunning)
        return true;
    if (!mLoop) {
        mListenFailure = Disabled;
        return false;
    }
    // NOTE: after Stop the first listener is still open; starting again
    // serves on it instead of taking a second port.
    bool open = mLoop->IsListening();
    // A fixed port overrides the argument: SetListenPort(0) and then Start(8080) opens port 0,
    // which lets the system choose, and never scans.
    if (!open && (mFixedPort || port > 0))
        open = Open(mFixedPort.value_or(port));
    // The scan happens only with no fixed port and a port of 0 or less. It runs from
    // mFirstScannedPort (80 by default) up to 65534 and stops at the first port that opens.
    const bool scan = !open && !mFixedPort && port <= 0;
    for (int candidate = mFirstScannedPort; scan && !open && candidate <= LastScannedPort; ++candidate)
        open = Open(candidate);
    if (scan && !open)
        mListenFailure = "any port from " + std::to_string(mFirstScannedPort) + " to " +
                         std::to_string(LastScannedPort) + " (the last, " + mListenFailure + ")";
    if (!open)
        return false;
    mRunning = true;
    return JThread::Start();
}

bool WebServer::Listen(int port)
{
    // Unlike Start, an open listener is replaced rather than reused, and a running server refuses.
    if (mRunning || !Open(port))
        return false;
    mRunning = true;
    return JThread::Start();
}

void WebServer::Stop()
{
    // exchange lets only the call that turns mRunning off do the join; a second Stop, or one made
    // while stopped, returns at once.
    if (mRunning.exchange(false))
        Join();
}

void WebServer::Close()
{
    Stop();
    if (mLoop)
        mLoop->CloseAll();
    mPort = -1;
}

void WebServer::Disable()
{
    Stop();
    if (mLoop) {
        mLoop->CloseAll();
        // Destroying the loop ends its sockets; from here Open and Start fail with the Disabled
        // text and the setters are ignored.
        mLoop.reset();
    }
}

void WebServer::SetIdleTimeout(std::chrono::milliseconds timeout)
{
    if (mLoop)
        mLoop->SetIdleTimeout(timeout);
}

void WebServer::SetConnectionLimits(size_t total, size_t perPeer)
{
    if (mLoop)
        mLoop->SetConnectionLimits(total, perPeer);
}

void WebServer::Run()
{
    while (mRunning) {
        // mRunning is read before each pass, so Stop takes effect after the pass in progress and
        // its callbacks.
        mLoop->RunPass(PassDuration);
        size_t connections = mLoop->ConnectionCount();
        std::lock_guard lock(mMutex);
        // Each poll callback runs once per connection: 3 connections (the listener included) and 2
        // callbacks make 6 calls per pass, all under mMutex.
        for (size_t i = 0; i < connections; ++i) {
            for (auto& [key, callBack] : mPollCallBacks)
                callBack();
        }
    }
}

void WebServer::TimerCallBack()
{
    std::lock_guard lock(mMutex);
    for (auto& [key, callBack] : mTimerCallBacks)
        callBack();
}

void WebServer::RegisterInterface(const WebString& key, WebInterface* target)
{
    std::lock_guard lock(mMutex);
    mInterfaces.emplace(key, target);
}

std::map<JString, WebServer::CallBack>* WebServer::CallBacks(int type)
{
    if (type == Poll)
        return &mPollCallBacks;
    if (type == Timer)
        return &mTimerCallBacks;
    return nullptr;
}

void WebServer::RegisterCallBack(int type, const JString& key, CallBack callBack)
{
    std::lock_guard lock(mMutex);
    if (auto* callBacks = CallBacks(type))
        callBacks->emplace(key, std::move(callBack));
}

void WebServer::DeregisterCallBack(int type, const JString& key)
{
    std::lock_guard lock(mMutex);
    if (auto* callBacks = CallBacks(type))
        callBacks->erase(key);
}

void WebServer::UpgradeWebSocket(WebConnection* connection, WebInterface* owner)
{
    connection->ConvertToWebSocket();
    std::lock_guard lock(mMutex);
    mWebSocketOwners.emplace(connection->Id(), owner);
}

void WebServer::RemoveWebSocketOwner(WebInterface* owner)
{
    std::lock_guard lock(mMutex);
    std::erase_if(mWebSocketOwners, [owner](const auto& entry) { return entry.second == owner; });
}

void WebServer::ConnectionClosed(WebConnectionId connection)
{
    std::lock_guard lock(mMutex);
    auto owner = mWebSocketOwners.find(connection);
    if (owner == mWebSocketOwners.end())
        return;
    // WebSocketClose runs with mMutex held. The entry is erased after it returns, so an owner
    // hears about a connection at most once.
    owner->second->WebSocketClose(connection);
    mWebSocketOwners.erase(owner);
}

WebInterface* WebServer::Route(const WebRequest& request, JVector<WebString>& segments)
{
    std::string_view path = request.Path();
    // Empty segments are dropped, so "//a//b?x=1" gives a and b; the query never enters, since
    // Path cuts at '?'.
    while (!path.empty()) {
        size_t end = path.find('/');
        std::string_view segment = path.substr(0, end);
        path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
        if (!segment.empty())
            segments.Append(WebString(segment.data(), segment.size()));
    }
    if (segments.IsEmpty())
        return nullptr;
    // A one-segment path such as /index.html routes to "/", and /api/x routes to "api". "/" alone
    // has no segment and routes nowhere.
    WebString key = segments.Size() == 1 ? WebString("/") : segments[0];
    std::lock_guard lock(mMutex);
    auto found = mInterfaces.find(key);
    return found == mInterfaces.end() ? nullptr : found->second;
}

bool WebServer::TakesBody(const WebRequest& request)
{
    JVector<WebString> segments;
    WebInterface* target = Route(request, segments);
    return target && target->TakesBody(segments);
}

void WebServer::HandleRequest(const WebRequest& request, WebReply& reply)
{
    JVector<WebString> segments;
    WebInterface* target = Route(request, segments);
    // Stays false when no target matches, so the request falls to the static files of the working
    // folder.
    bool answered = false;
    if (target) {
        WebConnection connection(request, reply);
        answered = target->Entry(&connection, segments);
    }
    // NOTE: a target that claims the request without answering it would
    // leave the client waiting; it gets the file answer instead.
    if (!answered || reply.kind == WebReply::Kind::None)
        StaticFiles::Serve(request, ".", reply);
}

} // namespace VirtualDevice
