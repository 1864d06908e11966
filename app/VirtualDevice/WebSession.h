#pragma once

// The web server's loop state and its connections. Only WebLoop.cpp and
// WebSession.cpp include this header: it keeps Beast out of every other source.

#include <app/VirtualDevice/WebLoop.h>
#include <app/VirtualDevice/WebProgress.h>
#include <app/VirtualDevice/WebRequest.h>
#include <app/VirtualDevice/WebServer.h>

// NOTE: Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

namespace VirtualDevice {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

class WebSession;

struct WebLoop::State
{
    explicit State(WebServer& server) : server(server) {}

    // Open connections and bytes of bodies being read, of one peer address.
    struct PeerUse
    {
        size_t connections = 0;
        size_t bodies = 0;
    };

    void Accept();
    void Admit(tcp::socket socket);
    enum class Holding
    {
        Slot,
        Body,
    };
    enum class Among
    {
        Claimant,
        Everyone,
    };
    // Closes the connection that has moved least lately (WebProgress::Rank)
    // among those holding what is wanted (a slot, or bytes of a body), never
    // `keep` nor a WebSocket that keeps its place: among the claimant's own
    // connections when its address is at its limit, else among those of the
    // addresses beyond their fair share of the limit, the claimant's
    // included, when there are any. Connections not yet judged
    // (WebProgress::Judged) come after those judged, the oldest first, and
    // lose a slot only to their own address or when theirs is beyond its
    // share. False when there is none to close.
    [[nodiscard]] bool MakeRoom(Holding holding, const asio::ip::address& claimant, Among among,
                                const WebSession* keep = nullptr);
    // A WebSocket keeps its place among the first WebSocketsPerLogin that its
    // login holds open, oldest first.
    bool KeepsPlace(const WebSession& session) const;
    void OpenedWebSocket(const WebSession& session);
    void ArmTimer();
    void Closed(WebConnectionId id);
    // Bytes of a body that have come, made room for by closing others when
    // its address's share or the budget is exceeded.
    void ChargeBody(const WebSession& session, size_t bytes);
    void ReleaseBody(const asio::ip::address& peer, size_t size);
    size_t SlotLimit() const { return std::min(maxConnections, descriptorShare); }

    WebServer& server;
    asio::io_context context{1};
    tcp::acceptor acceptor{context};
    asio::steady_timer timer{context};
    asio::steady_timer acceptPause{context};
    std::chrono::steady_clock::time_point nextTick;
    std::map<WebConnectionId, std::shared_ptr<WebSession>> sessions;
    std::map<asio::ip::address, PeerUse> peers;
    // The open WebSockets of each login, by connection, so oldest first.
    std::map<std::string, std::set<WebConnectionId>> logins;
    WebConnectionId lastId = 0;
    std::chrono::milliseconds idleTimeout = WebServer::DefaultIdleTimeout;
    size_t maxConnections = WebServer::MaxConnections;
    size_t maxConnectionsPerPeer = WebServer::MaxConnectionsPerPeer;
    // The connections the process's descriptors hold, each with a file it
    // serves, beside what the rest of the process needs.
    size_t descriptorShare = WebServer::MaxConnections;
    size_t bodiesInFlight = 0; // bytes of the bodies being read that have come
};

// One accepted connection: HTTP requests one after another, until it is
// upgraded to a WebSocket, on which the service only waits for the close
// and pings a peer that has been silent for a while.
// Each request is routed on its headers. Its body is read only when its
// target takes one; any other request with a body is answered at once and
// the connection ends, its body drained for a moment so that the answer
// arrives (a lingering close).
class WebSession : public std::enable_shared_from_this<WebSession>
{
public:
    using Clock = WebProgress::Clock;

    WebSession(WebLoop::State& loop, WebConnectionId id, tcp::socket socket, const asio::ip::address& peer);
    ~WebSession();

    WebConnectionId Id() const { return mId; }
    const asio::ip::address& Peer() const { return mPeer; }
    // The login that opened it as a WebSocket; empty for none.
    const std::string& Login() const { return mLogin; }
    // Bytes of its request's body that have come and are held.
    size_t BodyHeld() const { return mBodyCharged; }
    bool IsWebSocket() const { return mPhase == Phase::WebSocket; }
    WebProgress::Rank Progress(Clock::time_point now) const { return mProgress.RankAt(now); }
    bool Judged(Clock::time_point now) const { return mProgress.Judged(now); }
    Clock::time_point Started() const { return mProgress.Started(); }

    void Start() { ReadRequest(); }
    enum class Ending
    {
        Orderly,
        // To make room: the kernel drops what it still held for the
        // connection (a file's unsent part) and its client learns at once.
        Reset,
    };
    // Reported once, however many operations fail afterwards.
    void Close(Ending ending = Ending::Orderly);

private:
    enum class Phase
    {
        Request,
        Body,
        Answer,
        Linger,
        WebSocket,
        Closed,
    };

    void Enter(Phase phase);
    void ReadRequest();
    void OnHeader(beast::error_code error);
    void ReadBody();
    void ReadBodyPart();
    void Dispatch();
    void Refuse(http::status status);
    // A request the parser could not take: answered, or closed when its
    // peer has gone or fell silent.
    void Refused(beast::error_code error);
    std::string Head(int status, const std::string& contentType, uint64_t length) const;
    void SendText(WebReply& reply);
    void SendFile(WebReply& reply);
    void SendFilePart();
    void Written(beast::error_code error);
    void Linger();
    void Upgrade();
    void ReadFrame();
    void Moved(size_t bytes) { mProgress.Moved(bytes, Clock::now()); }
    void ChargeBody();
    void ReleaseBody();
    void CloseFile();

    WebLoop::State& mLoop;
    WebConnectionId mId;
    asio::ip::address mPeer;
    beast::tcp_stream mStream;
    beast::flat_buffer mBuffer;
    std::optional<http::request_parser<http::empty_body>> mHeader;
    std::optional<http::request_parser<http::string_body>> mBodyParser;
    // The request as a WebSocket upgrade needs it; kept only for one without a body.
    std::optional<http::request<http::empty_body>> mUpgradeRequest;
    WebRequest mRequest;
    unsigned mVersion = 11;
    bool mKeepAlive = false;
    bool mHead = false;
    // The request's body is not read: the connection ends after the answer.
    bool mBodyLeft = false;
    size_t mBodyCharged = 0;
    Phase mPhase = Phase::Request;
    WebProgress mProgress{Clock::now()};
    // A file being sent: the header first, then the file by sendfile.
    int mFile = -1;
    std::string mFileHead;
    size_t mFileHeadSent = 0;
    uint64_t mFileOffset = 0;
    uint64_t mFileSize = 0;
    asio::steady_timer mFileDeadline;
    std::unique_ptr<websocket::stream<beast::tcp_stream>> mWebSocket;
    std::string mLogin;
    beast::flat_buffer mFrame;
};

} // namespace VirtualDevice
