#include <app/VirtualDevice/WebSession.h>

#include <limits>

namespace VirtualDevice {

using namespace std::chrono_literals;

static constexpr size_t HeaderLimit = 8 * 1024;
// Room for a header and what a client sends ahead of it; bodies pass through.
static constexpr size_t ReadBufferLimit = 16 * 1024;
// A body that no target takes is read only to keep the connection usable.
static constexpr uint64_t DiscardedBodyLimit = 4 * 1024 * 1024;
static constexpr auto WriteTimeout = 60s;

WebSession::WebSession(WebLoop::State& loop, WebConnectionId id, tcp::socket socket,
                       const asio::ip::address& peer)
    : mLoop(loop), mId(id), mPeer(peer), mStream(std::move(socket)), mBuffer(ReadBufferLimit)
{
}

void WebSession::Close()
{
    if (mClosed)
        return;
    mClosed = true;
    ReleaseBody();
    beast::error_code error;
    auto& socket = mWebSocket ? beast::get_lowest_layer(*mWebSocket).socket() : mStream.socket();
    socket.shutdown(tcp::socket::shutdown_both, error);
    socket.close(error);
    mLoop.Closed(mId);
}

void WebSession::ReleaseBody()
{
    mLoop.ReleaseBody(mReservedBody);
    mReservedBody = 0;
}

void WebSession::ReadRequest()
{
    mHeader.emplace();
    mHeader->header_limit(HeaderLimit);
    // The body's own reader sets its limit; an announced length is judged
    // once the target is known.
    mHeader->body_limit(std::numeric_limits<std::uint64_t>::max());
    mBodyParser.reset();
    mDiscarded.reset();
    mUpgradeRequest.reset();
    mWaitingForRequest = true;
    mIdleSince = std::chrono::steady_clock::now();
    mStream.expires_after(mLoop.idleTimeout);
    http::async_read_header(
        mStream, mBuffer, *mHeader,
        [self = shared_from_this()](beast::error_code error, size_t) { self->OnHeader(error); });
}

void WebSession::OnHeader(beast::error_code error)
{
    mWaitingForRequest = false;
    if (error) {
        Close();
        return;
    }
    const http::request<http::empty_body>& header = mHeader->get();
    mRequest = WebRequest();
    mRequest.connection = mId;
    mRequest.method = std::string(header.method_string());
    mRequest.target = std::string(header.target());
    mRequest.host = std::string(header[http::field::host]);
    if (auto origin = header.find(http::field::origin); origin != header.end())
        mRequest.origin = std::string(origin->value());
    mRequest.contentType = std::string(header[http::field::content_type]);
    mRequest.hasBody = mHeader->chunked() || mHeader->content_length().value_or(0) > 0;
    if (mPeer.is_v4())
        mRequest.peerAddress = mPeer.to_string();
    mVersion = header.version();
    mKeepAlive = header.keep_alive();
    mHead = header.method() == http::verb::head;

    if (!mRequest.hasBody) {
        mUpgradeRequest = mHeader->release();
        Dispatch();
    } else if (mLoop.server.TakesBody(mRequest)) {
        ReadBody();
    } else {
        DiscardBody();
    }
}

void WebSession::ReadBody()
{
    // A body of unknown length may grow to the limit.
    const uint64_t size = mHeader->content_length().value_or(WebServer::BodyLimit);
    if (size > WebServer::BodyLimit) {
        Refuse(http::status::payload_too_large);
        return;
    }
    if (!mLoop.ReserveBody(size)) {
        Refuse(http::status::service_unavailable);
        return;
    }
    mReservedBody = size;
    mBuffer.reserve(ReadBufferLimit); // reads of a body as large as the buffer, not of 512 bytes
    mBodyParser.emplace(std::move(*mHeader));
    mBodyParser->body_limit(WebServer::BodyLimit);
    http::async_read(mStream, mBuffer, *mBodyParser,
                     [self = shared_from_this()](beast::error_code error, size_t) {
                         self->ReleaseBody();
                         if (error) {
                             self->Close();
                             return;
                         }
                         self->mRequest.body = std::move(self->mBodyParser->get().body());
                         self->Dispatch();
                     });
}

void WebSession::DiscardBody()
{
    if (mHeader->content_length().value_or(0) > DiscardedBodyLimit) {
        Refuse(http::status::payload_too_large);
        return;
    }
    mBuffer.reserve(ReadBufferLimit);
    mDiscarded.emplace(std::move(*mHeader));
    mDiscarded->body_limit(DiscardedBodyLimit);
    http::async_read(mStream, mBuffer, *mDiscarded,
                     [self = shared_from_this()](beast::error_code error, size_t) {
                         if (error)
                             self->Close();
                         else
                             self->Dispatch();
                     });
}

void WebSession::Dispatch()
{
    WebReply reply;
    mLoop.server.HandleRequest(mRequest, reply);
    // A connection that stays open holds no body outside the budget.
    std::string().swap(mRequest.body);
    if (reply.kind == WebReply::Kind::Upgrade && mUpgradeRequest && websocket::is_upgrade(*mUpgradeRequest))
        Upgrade();
    else if (reply.kind == WebReply::Kind::File)
        SendFile(reply);
    else
        SendText(reply);
}

// The answer to a request whose body is not read; the connection closes after it.
void WebSession::Refuse(http::status status)
{
    WebReply reply;
    reply.kind = WebReply::Kind::Text;
    reply.status = int(status);
    reply.contentType = "text/plain";
    reply.body = std::string(http::obsolete_reason(status)) + "\n";
    mKeepAlive = false;
    SendText(reply);
}

// Written by hand rather than by Beast, which puts a blank after every
// header name's colon: the answers carry their Content-Type header exactly as
// the device protocol writes it.
void WebSession::SendText(WebReply& reply)
{
    if (reply.kind == WebReply::Kind::Upgrade) {
        reply.status = int(http::status::bad_request);
        reply.contentType = "text/plain";
        reply.body = "Not a WebSocket upgrade request\n";
    }
    const auto status = http::int_to_status(unsigned(reply.status));
    auto message = std::make_shared<std::pair<std::string, std::string>>();
    std::string& head = message->first;
    head = mVersion == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    head += std::to_string(reply.status) + " " + std::string(http::obsolete_reason(status)) + "\r\n";
    if (!reply.contentType.empty())
        head += "Content-Type:" + reply.contentType + "\r\n";
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    if (mVersion == 10 && mKeepAlive)
        head += "Connection: keep-alive\r\n";
    else if (mVersion != 10 && !mKeepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
    // A HEAD request gets the headers of the answer, never its body.
    if (!mHead)
        message->second = std::move(reply.body);
    const std::array<asio::const_buffer, 2> buffers = {asio::buffer(message->first),
                                                       asio::buffer(message->second)};
    mStream.expires_after(WriteTimeout);
    asio::async_write(
        mStream, buffers,
        [self = shared_from_this(), message](beast::error_code error, size_t) { self->Written(error); });
}

void WebSession::SendFile(WebReply& reply)
{
    beast::file file;
    file.native_handle(reply.TakeFile());
    if (mHead) {
        auto response = std::make_shared<http::response<http::empty_body>>(http::status::ok, mVersion);
        response->set(http::field::content_type, reply.contentType);
        response->content_length(reply.fileSize);
        response->keep_alive(mKeepAlive);
        Write(std::move(response));
        return;
    }
    beast::error_code error;
    http::file_body::value_type body;
    body.reset(std::move(file), error);
    auto response = std::make_shared<http::response<http::file_body>>(http::status::ok, mVersion);
    response->set(http::field::content_type, reply.contentType);
    response->body() = std::move(body);
    response->keep_alive(mKeepAlive);
    response->prepare_payload();
    Write(std::move(response));
}

template <typename Response> void WebSession::Write(std::shared_ptr<Response> response)
{
    mStream.expires_after(WriteTimeout);
    http::async_write(
        mStream, *response,
        [self = shared_from_this(), response](beast::error_code error, size_t) { self->Written(error); });
}

void WebSession::Written(beast::error_code error)
{
    if (error || !mKeepAlive)
        Close();
    else
        ReadRequest();
}

void WebSession::Upgrade()
{
    mWebSocket = std::make_unique<websocket::stream<beast::tcp_stream>>(std::move(mStream));
    // The service sends nothing on its WebSockets, so they never count as idle.
    beast::get_lowest_layer(*mWebSocket).expires_never();
    mWebSocket->set_option(websocket::stream_base::timeout{30s, websocket::stream_base::none(), false});
    mWebSocket->read_message_max(WebServer::BodyLimit);
    mWebSocket->async_accept(*mUpgradeRequest, [self = shared_from_this()](beast::error_code error) {
        if (error)
            self->Close();
        else
            self->ReadFrame();
    });
}

void WebSession::ReadFrame()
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

} // namespace VirtualDevice
