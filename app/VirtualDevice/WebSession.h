#pragma once

// The web server's loop state and its connections. Only WebLoop.cpp and
// WebSession.cpp include this header: it keeps Beast out of every other source.

#include <app/VirtualDevice/WebLoop.h>
#include <app/VirtualDevice/WebRequest.h>
#include <app/VirtualDevice/WebServer.h>

// NOTE: Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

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

    void Accept();
    void Admit(tcp::socket socket);
    // Closes the connection that has waited longest for its next request,
    // among those of `peer` when given; false when none waits.
    [[nodiscard]] bool CloseLongestIdle(const asio::ip::address* peer);
    void ArmTimer();
    void Closed(WebConnectionId id);
    [[nodiscard]] bool ReserveBody(size_t size);
    void ReleaseBody(size_t size);

    WebServer& server;
    asio::io_context context{1};
    tcp::acceptor acceptor{context};
    asio::steady_timer timer{context};
    asio::steady_timer acceptPause{context};
    std::chrono::steady_clock::time_point nextTick;
    std::map<WebConnectionId, std::shared_ptr<WebSession>> sessions;
    std::map<asio::ip::address, size_t> peers; // open connections by peer address
    WebConnectionId lastId = 0;
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
    size_t maxConnections = WebServer::MaxConnections;
    size_t maxConnectionsPerPeer = WebServer::MaxConnectionsPerPeer;
    // Half the process's descriptors: a connection may need a second one for
    // the file it serves, and the rest of the process needs its own.
    size_t descriptorShare = WebServer::MaxConnections;
    size_t bodiesInFlight = 0; // bytes reserved by the bodies being read
};

// One accepted connection: HTTP requests one after another, until it is
// upgraded to a WebSocket, on which the service only waits for the close.
// Each request is routed on its headers; its body is read only when its
// target takes one, and discarded as it arrives otherwise.
class WebSession : public std::enable_shared_from_this<WebSession>
{
public:
    WebSession(WebLoop::State& loop, WebConnectionId id, tcp::socket socket, const asio::ip::address& peer);

    const asio::ip::address& Peer() const { return mPeer; }
    // Waiting for the first byte or the rest of a request's header, since
    // IdleSince; a connection busy with a request or upgraded never is.
    bool IsIdle() const { return mWaitingForRequest && !mClosed; }
    std::chrono::steady_clock::time_point IdleSince() const { return mIdleSince; }

    void Start() { ReadRequest(); }
    // Reported once, however many operations fail afterwards.
    void Close();

    // A body type whose bytes are counted and dropped.
    struct DiscardedBody
    {
        struct value_type
        {
        };
        struct reader
        {
            template <bool isRequest, class Fields> reader(http::header<isRequest, Fields>&, value_type&) {}
            void init(const boost::optional<std::uint64_t>&, beast::error_code& error) { error = {}; }
            template <class Buffers> size_t put(const Buffers& buffers, beast::error_code& error)
            {
                error = {};
                return beast::buffer_bytes(buffers);
            }
            void finish(beast::error_code& error) { error = {}; }
        };
    };

private:
    void ReadRequest();
    void OnHeader(beast::error_code error);
    void ReadBody();
    void DiscardBody();
    void Dispatch();
    void Refuse(http::status status);
    void SendText(WebReply& reply);
    void SendFile(WebReply& reply);
    template <typename Response> void Write(std::shared_ptr<Response> response);
    void Written(beast::error_code error);
    void Upgrade();
    void ReadFrame();
    void ReleaseBody();

    WebLoop::State& mLoop;
    WebConnectionId mId;
    asio::ip::address mPeer;
    beast::tcp_stream mStream;
    beast::flat_buffer mBuffer;
    std::optional<http::request_parser<http::empty_body>> mHeader;
    std::optional<http::request_parser<http::string_body>> mBodyParser;
    std::optional<http::request_parser<DiscardedBody>> mDiscarded;
    // The request as a WebSocket upgrade needs it; kept only for one without a body.
    std::optional<http::request<http::empty_body>> mUpgradeRequest;
    WebRequest mRequest;
    unsigned mVersion = 11;
    bool mKeepAlive = false;
    bool mHead = false;
    size_t mReservedBody = 0;
    std::unique_ptr<websocket::stream<beast::tcp_stream>> mWebSocket;
    beast::flat_buffer mFrame;
    bool mClosed = false;
    bool mWaitingForRequest = false;
    std::chrono::steady_clock::time_point mIdleSince;
};

} // namespace VirtualDevice
