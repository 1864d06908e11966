#include <app/VirtualDevice/WebLoop.h>
#include <app/VirtualDevice/WebServer.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <map>
#include <optional>
#include <unistd.h>

namespace VirtualDevice {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

static constexpr size_t HeaderLimit = 8 * 1024;
static constexpr size_t BodyLimit = 4 * 1024 * 1024;
static constexpr auto TimerPeriod = 1000ms;
static constexpr auto WriteTimeout = 60s;

class WebSession;

struct WebLoop::State
{
    explicit State(WebServer& server) : server(server) {}

    void Accept();
    void ArmTimer();
    void Closed(WebConnectionId id);

    WebServer& server;
    asio::io_context context {1};
    tcp::acceptor acceptor {context};
    asio::steady_timer timer {context};
    std::chrono::steady_clock::time_point nextTick;
    std::map<WebConnectionId, std::shared_ptr<WebSession>> sessions;
    WebConnectionId lastId = 0;
    std::chrono::milliseconds idleTimeout = 60s;
};

// One accepted connection: HTTP requests one after another, until it is
// upgraded to a WebSocket, on which the service only waits for the close.
class WebSession : public std::enable_shared_from_this<WebSession>
{
public:
    WebSession(WebLoop::State& loop, WebConnectionId id, tcp::socket socket)
        : mLoop(loop), mId(id), mStream(std::move(socket))
    {
        beast::error_code error;
        auto peer = mStream.socket().remote_endpoint(error).address();
        if (!error && peer.is_v6() && peer.to_v6().is_v4_mapped())
            peer = asio::ip::make_address_v4(asio::ip::v4_mapped, peer.to_v6());
        if (!error && peer.is_v4())
            mPeerAddress = peer.to_string();
    }

    void Start() { ReadRequest(); }

    // Reported once, however many operations fail afterwards.
    void Close()
    {
        if (mClosed)
            return;
        mClosed = true;
        beast::error_code error;
        auto& socket = mWebSocket ? beast::get_lowest_layer(*mWebSocket).socket() : mStream.socket();
        socket.shutdown(tcp::socket::shutdown_both, error);
        socket.close(error);
        mLoop.Closed(mId);
    }

private:
    void ReadRequest()
    {
        mParser.emplace();
        mParser->header_limit(HeaderLimit);
        mParser->body_limit(BodyLimit);
        mStream.expires_after(mLoop.idleTimeout);
        http::async_read(mStream, mBuffer, *mParser,
                         [self = shared_from_this()](beast::error_code error, size_t) { self->OnRequest(error); });
    }

    void OnRequest(beast::error_code error)
    {
        if (error) {
            Close();
            return;
        }
        http::request<http::string_body> request = mParser->release();
        WebRequest record;
        record.connection = mId;
        record.method = std::string(request.method_string());
        record.target = std::string(request.target());
        record.body = std::move(request.body());
        record.peerAddress = mPeerAddress;
        WebReply reply;
        mLoop.server.HandleRequest(record, reply);
        if (reply.kind == WebReply::Kind::Upgrade && websocket::is_upgrade(request))
            Upgrade(std::move(request));
        else if (reply.kind == WebReply::Kind::File)
            SendFile(request, reply);
        else
            SendText(request, reply);
    }

    void SendText(const http::request<http::string_body>& request, WebReply& reply)
    {
        auto response = std::make_shared<http::response<http::string_body>>();
        response->version(request.version());
        if (reply.kind == WebReply::Kind::Upgrade) {
            response->result(http::status::bad_request);
            response->set(http::field::content_type, "text/plain");
            response->body() = "Not a WebSocket upgrade request\n";
        } else {
            response->result(unsigned(reply.status));
            if (!reply.contentType.empty())
                response->set(http::field::content_type, reply.contentType);
            response->body() = std::move(reply.body);
        }
        response->keep_alive(request.keep_alive());
        response->prepare_payload();
        Write(std::move(response));
    }

    void SendFile(const http::request<http::string_body>& request, WebReply& reply)
    {
        beast::file file;
        file.native_handle(reply.TakeFile());
        if (request.method() == http::verb::head) {
            auto response = std::make_shared<http::response<http::empty_body>>(http::status::ok, request.version());
            response->set(http::field::content_type, reply.contentType);
            response->content_length(reply.fileSize);
            response->keep_alive(request.keep_alive());
            Write(std::move(response));
            return;
        }
        beast::error_code error;
        http::file_body::value_type body;
        body.reset(std::move(file), error);
        auto response = std::make_shared<http::response<http::file_body>>(http::status::ok, request.version());
        response->set(http::field::content_type, reply.contentType);
        response->body() = std::move(body);
        response->keep_alive(request.keep_alive());
        response->prepare_payload();
        Write(std::move(response));
    }

    template <typename Response> void Write(std::shared_ptr<Response> response)
    {
        mStream.expires_after(WriteTimeout);
        http::async_write(mStream, *response,
                          [self = shared_from_this(), response](beast::error_code error, size_t) {
                              if (error || response->need_eof())
                                  self->Close();
                              else
                                  self->ReadRequest();
                          });
    }

    void Upgrade(http::request<http::string_body> request)
    {
        mWebSocket = std::make_unique<websocket::stream<beast::tcp_stream>>(std::move(mStream));
        // The service sends nothing on its WebSockets, so they never count as idle.
        beast::get_lowest_layer(*mWebSocket).expires_never();
        mWebSocket->set_option(websocket::stream_base::timeout {30s, websocket::stream_base::none(), false});
        mWebSocket->read_message_max(BodyLimit);
        mWebSocket->async_accept(request, [self = shared_from_this()](beast::error_code error) {
            if (error)
                self->Close();
            else
                self->ReadFrame();
        });
    }

    void ReadFrame()
    {
        mWebSocket->async_read(mFrame, [self = shared_from_this()](beast::error_code error, size_t) {
            if (error) {
                self->Close();
                return;
            }
            self->mFrame.consume(self->mFrame.size());
            self->ReadFrame();
        });
    }

    WebLoop::State& mLoop;
    WebConnectionId mId;
    beast::tcp_stream mStream;
    beast::flat_buffer mBuffer;
    std::optional<http::request_parser<http::string_body>> mParser;
    std::unique_ptr<websocket::stream<beast::tcp_stream>> mWebSocket;
    beast::flat_buffer mFrame;
    std::string mPeerAddress;
    bool mClosed = false;
};

void WebLoop::State::Accept()
{
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor.is_open())
            return;
        if (!error) {
            auto session = std::make_shared<WebSession>(*this, ++lastId, std::move(socket));
            sessions.emplace(lastId, session);
            session->Start();
        }
        Accept();
    });
}

// Ticks keep to a fixed schedule; ticks missed while the loop did not run
// are skipped rather than fired in a burst.
void WebLoop::State::ArmTimer()
{
    timer.expires_at(nextTick);
    timer.async_wait([this](beast::error_code error) {
        if (error)
            return;
        server.TimerCallBack();
        auto now = std::chrono::steady_clock::now();
        do
            nextTick += TimerPeriod;
        while (nextTick <= now);
        ArmTimer();
    });
}

void WebLoop::State::Closed(WebConnectionId id)
{
    server.ConnectionClosed(id);
    sessions.erase(id);
}

WebLoop::WebLoop(WebServer& server) : mState(std::make_unique<State>(server))
{
    mState->nextTick = std::chrono::steady_clock::now() + TimerPeriod;
    mState->ArmTimer();
}

WebLoop::~WebLoop() = default;

bool WebLoop::Open(const std::string& address, int port, int& boundPort)
{
    beast::error_code error;
    auto ip = asio::ip::make_address(address, error);
    if (error || port < 0 || port > 65535)
        return false;
    auto& acceptor = mState->acceptor;
    acceptor.close(error);
    tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol(), error);
    if (!error)
        acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        acceptor.close(error);
        return false;
    }
    boundPort = acceptor.local_endpoint(error).port();
    mState->Accept();
    return true;
}

bool WebLoop::IsListening() const
{
    return mState->acceptor.is_open();
}

void WebLoop::SetIdleTimeout(std::chrono::milliseconds timeout)
{
    mState->idleTimeout = timeout;
}

void WebLoop::RunPass(std::chrono::milliseconds duration)
{
    if (mState->context.stopped())
        mState->context.restart();
    mState->context.run_for(duration);
}

size_t WebLoop::ConnectionCount() const
{
    return mState->sessions.size() + (mState->acceptor.is_open() ? 1 : 0);
}

void WebLoop::CloseAll()
{
    beast::error_code error;
    mState->acceptor.close(error);
    auto sessions = mState->sessions;
    for (auto& [id, session] : sessions)
        session->Close();
}

} // namespace VirtualDevice
