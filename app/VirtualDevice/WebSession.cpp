#include <app/VirtualDevice/WebSession.h>

#include <cerrno>
#include <csignal>
#include <limits>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VirtualDevice {

using namespace std::chrono_literals;

static constexpr size_t HeaderLimit = 8 * 1024;
// Room for a header and what a client sends ahead of it; bodies pass through.
static constexpr size_t ReadBufferLimit = 16 * 1024;
static constexpr auto WriteTimeout = 60s;
// For the WebSocket's upgrade answer and its closing handshake.
static constexpr auto HandshakeTimeout = 30s;
// How long a connection whose body was left unread drains it after the
// answer, so that the client reads the answer rather than a reset.
static constexpr auto LingerTime = 1s;

WebSession::WebSession(WebLoop::State& loop, WebConnectionId id, tcp::socket socket,
                       const asio::ip::address& peer)
    : mLoop(loop), mId(id), mPeer(peer), mStream(std::move(socket)), mBuffer(ReadBufferLimit),
      mFileDeadline(loop.context)
{
}

WebSession::~WebSession()
{
    CloseFile();
}

// NOTE: an operation that completed before the connection was closed (to
// make room, say) still reports success afterwards; closed stays closed.
void WebSession::Enter(Phase phase)
{
    if (mPhase != Phase::Closed)
        mPhase = phase;
}

void WebSession::Close(Ending ending)
{
    if (mPhase == Phase::Closed)
        return;
    Enter(Phase::Closed);
    ReleaseBody();
    CloseFile();
    mFileDeadline.cancel();
    beast::error_code error;
    auto& socket = mWebSocket ? beast::get_lowest_layer(*mWebSocket).socket() : mStream.socket();
    if (ending == Ending::Reset)
        socket.set_option(asio::socket_base::linger(true, 0), error);
    else
        socket.shutdown(tcp::socket::shutdown_both, error);
    socket.close(error);
    mLoop.Closed(mId);
}

// What has come of the body is charged as it comes; the loop may close
// others to make room for it.
void WebSession::ChargeBody()
{
    const size_t held = mBodyParser->get().body().size();
    if (held <= mBodyCharged)
        return;
    const size_t more = held - mBodyCharged;
    mBodyCharged = held;
    mLoop.ChargeBody(*this, more);
}

void WebSession::ReleaseBody()
{
    mLoop.ReleaseBody(mPeer, mBodyCharged);
    mBodyCharged = 0;
}

void WebSession::CloseFile()
{
    if (mFile >= 0)
        close(mFile);
    mFile = -1;
}

void WebSession::ReadRequest()
{
    mHeader.emplace();
    mHeader->header_limit(HeaderLimit);
    // The body's own reader sets its limit; an announced length is judged
    // once the target is known.
    mHeader->body_limit(std::numeric_limits<std::uint64_t>::max());
    mBodyParser.reset();
    mUpgradeRequest.reset();
    Enter(Phase::Request);
    mStream.expires_after(mLoop.idleTimeout);
    http::async_read_header(mStream, mBuffer, *mHeader,
                            [self = shared_from_this()](beast::error_code error, size_t bytes) {
                                self->Moved(bytes);
                                self->OnHeader(error);
                            });
}

// Chunked alone is the one transfer coding the server reads. A body in any
// other, or in chunks of another, has no length it can trust: read by its
// Content-Length, or as none, the rest would pass for the next request.
static bool ReadableTransferCoding(const http::request<http::empty_body>& header)
{
    auto [field, end] = header.equal_range(http::field::transfer_encoding);
    if (field == end)
        return true;
    size_t codings = 0;
    bool chunked = true;
    for (; field != end; ++field) {
        for (auto coding : http::token_list(field->value())) {
            ++codings;
            chunked = chunked && beast::iequals(coding, "chunked");
        }
    }
    return codings == 1 && chunked;
}

// What the parser's refusal of a request is answered; none for an error
// that is no refusal (the peer closed, or the connection timed out).
static std::optional<http::status> Refusal(const beast::error_code& error)
{
    if (error.category() != make_error_code(http::error::bad_version).category())
        return std::nullopt;
    switch (http::error(error.value())) {
    case http::error::header_limit:
    case http::error::buffer_overflow:
        return http::status::request_header_fields_too_large;
    case http::error::body_limit:
        return http::status::payload_too_large;
    case http::error::bad_line_ending:
    case http::error::bad_method:
    case http::error::bad_target:
    case http::error::bad_version:
    case http::error::bad_field:
    case http::error::bad_value:
    case http::error::bad_content_length:
    case http::error::bad_transfer_encoding:
    case http::error::bad_chunk:
    case http::error::bad_chunk_extension:
    case http::error::bad_obs_fold:
        return http::status::bad_request;
    default:
        return std::nullopt;
    }
}

void WebSession::Refused(beast::error_code error)
{
    const auto status = mPhase == Phase::Closed ? std::nullopt : Refusal(error);
    if (!status) {
        Close();
        return;
    }
    if (mPhase == Phase::Request) {
        // What the header said of itself does not count: it was not understood.
        mVersion = 11;
        mHead = false;
    }
    ReleaseBody();
    Enter(Phase::Answer);
    Refuse(*status);
}

void WebSession::OnHeader(beast::error_code error)
{
    if (error || mPhase == Phase::Closed) {
        Refused(error);
        return;
    }
    Enter(Phase::Answer);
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

    if (!ReadableTransferCoding(header)) {
        Refuse(http::status::bad_request);
        return;
    }
    if (!mRequest.hasBody) {
        mUpgradeRequest = mHeader->release();
        Dispatch();
    } else if (mLoop.server.TakesBody(mRequest)) {
        ReadBody();
    } else {
        // NOTE: reading a body only to drop it would let a client hold its
        // connection for as long as it cares to send.
        mBodyLeft = true;
        mKeepAlive = false;
        Dispatch();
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
    Enter(Phase::Body);
    const auto due = std::chrono::duration<double>(double(size) / double(WebServer::MinBodyRate));
    mStream.expires_after(WebServer::BodyGrace + std::chrono::duration_cast<Clock::duration>(due));
    mBuffer.reserve(ReadBufferLimit); // reads of a body as large as the buffer, not of 512 bytes
    mBodyParser.emplace(std::move(*mHeader));
    mBodyParser->body_limit(WebServer::BodyLimit);
    ReadBodyPart();
}

void WebSession::ReadBodyPart()
{
    http::async_read_some(mStream, mBuffer, *mBodyParser,
                          [self = shared_from_this()](beast::error_code error, size_t bytes) {
                              if (error || self->mPhase == Phase::Closed) {
                                  self->Refused(error);
                                  return;
                              }
                              self->Moved(bytes);
                              self->ChargeBody();
                              if (!self->mBodyParser->is_done()) {
                                  self->ReadBodyPart();
                                  return;
                              }
                              self->ReleaseBody();
                              self->Enter(Phase::Answer);
                              self->mRequest.body = std::move(self->mBodyParser->get().body());
                              self->Dispatch();
                          });
}

void WebSession::Dispatch()
{
    WebReply reply;
    mLoop.server.HandleRequest(mRequest, reply);
    // A connection that stays open holds no body outside the budget.
    std::string().swap(mRequest.body);
    if (reply.kind == WebReply::Kind::Upgrade && mUpgradeRequest && websocket::is_upgrade(*mUpgradeRequest)) {
        mLogin = std::move(reply.login);
        Upgrade();
    }
    else if (reply.kind == WebReply::Kind::File)
        SendFile(reply);
    else
        SendText(reply);
}

// The answer to a request whose body is not read; the connection ends after it.
void WebSession::Refuse(http::status status)
{
    WebReply reply;
    reply.kind = WebReply::Kind::Text;
    reply.status = int(status);
    reply.contentType = "text/plain";
    reply.body = std::string(http::obsolete_reason(status)) + "\n";
    mBodyLeft = true;
    mKeepAlive = false;
    SendText(reply);
}

// Written by hand rather than by Beast, which puts a blank after every
// header name's colon: the answers carry their Content-Type header exactly as
// the device protocol writes it.
std::string WebSession::Head(int status, const std::string& contentType, uint64_t length) const
{
    std::string head = mVersion == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    head += std::to_string(status) + " " +
            std::string(http::obsolete_reason(http::int_to_status(unsigned(status)))) + "\r\n";
    if (!contentType.empty())
        head += "Content-Type:" + contentType + "\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\n";
    if (!mKeepAlive)
        head += "Connection: close\r\n";
    else if (mVersion == 10)
        head += "Connection: keep-alive\r\n";
    head += "\r\n";
    return head;
}

void WebSession::SendText(WebReply& reply)
{
    if (reply.kind == WebReply::Kind::Upgrade) {
        reply.status = int(http::status::bad_request);
        reply.contentType = "text/plain";
        reply.body = "Not a WebSocket upgrade request\n";
    }
    struct Message
    {
        std::string head;
        std::string body;
        size_t counted = 0; // bytes of both counted as progress
    };
    auto message = std::make_shared<Message>();
    message->head = Head(reply.status, reply.contentType, reply.body.size());
    // A HEAD request gets the headers of the answer, never its body.
    if (!mHead)
        message->body = std::move(reply.body);
    const std::array<asio::const_buffer, 2> buffers = {asio::buffer(message->head),
                                                       asio::buffer(message->body)};
    mStream.expires_after(WriteTimeout);
    // Each part counts as progress as it goes (the condition hears of every
    // part but the last, the handler of the last), so that an answer its
    // client reads moves, and one it does not read stays still.
    auto count = [self = shared_from_this(), message](size_t sent) {
        self->Moved(sent - message->counted);
        message->counted = sent;
    };
    asio::async_write(
        mStream, buffers,
        [count](beast::error_code error, size_t sent) {
            count(sent);
            return asio::transfer_all()(error, sent);
        },
        [self = shared_from_this(), count](beast::error_code error, size_t sent) {
            count(sent);
            self->Written(error);
        });
}

// The header goes with MSG_MORE, so that it leaves in one packet with the
// start of the file, and the file by sendfile: no copy of it passes through
// the server.
void WebSession::SendFile(WebReply& reply)
{
    mFile = reply.TakeFile();
    mFileSize = mHead ? 0 : reply.fileSize;
    mFileOffset = 0;
    mFileHead = Head(200, reply.contentType, reply.fileSize);
    mFileHeadSent = 0;
    mFileDeadline.expires_after(WriteTimeout);
    mFileDeadline.async_wait([self = shared_from_this()](beast::error_code error) {
        if (!error)
            self->Close();
    });
    if (!mStream.socket().native_non_blocking())
        mStream.socket().native_non_blocking(true);
    SendFilePart();
}

// NOTE: sendfile raises SIGPIPE on a connection that its peer has closed,
// where Asio's own sends ask for none. The web thread keeps the signal
// blocked, and takes back one that such a call left pending.
static bool BlockBrokenPipe()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    return pthread_sigmask(SIG_BLOCK, &signals, nullptr) == 0;
}

static void ForgetBrokenPipe()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGPIPE);
    const timespec none{};
    sigtimedwait(&signals, nullptr, &none);
}

void WebSession::SendFilePart()
{
    static thread_local const bool blocked = BlockBrokenPipe();
    (void)blocked;
    if (mPhase == Phase::Closed)
        return;
    const int socket = mStream.socket().native_handle();
    for (;;) {
        ssize_t sent = 0;
        if (mFileHeadSent < mFileHead.size()) {
            const int more = mFileOffset < mFileSize ? MSG_MORE : 0;
            sent = send(socket, mFileHead.data() + mFileHeadSent, mFileHead.size() - mFileHeadSent,
                        MSG_NOSIGNAL | more);
            if (sent > 0) {
                mFileHeadSent += size_t(sent);
                Moved(size_t(sent));
            }
        } else if (mFileOffset < mFileSize) {
            off_t offset = off_t(mFileOffset);
            sent = sendfile(socket, mFile, &offset, size_t(mFileSize - mFileOffset));
            if (sent > 0)
                Moved(size_t(sent));
            if (sent > 0 && (mFileOffset = uint64_t(offset)) < mFileSize) {
                // The others' turn before the next piece of a long file.
                asio::post(mLoop.context, [self = shared_from_this()] { self->SendFilePart(); });
                return;
            }
        } else {
            break;
        }
        if (sent > 0 || (sent < 0 && errno == EINTR))
            continue;
        if (sent < 0 && errno == EAGAIN) {
            mStream.socket().async_wait(tcp::socket::wait_write,
                                        [self = shared_from_this()](beast::error_code error) {
                                            if (error)
                                                self->Close();
                                            else
                                                self->SendFilePart();
                                        });
            return;
        }
        if (sent < 0 && errno == EPIPE)
            ForgetBrokenPipe();
        // An error, or a file that shrank: the answer cannot be completed.
        Close();
        return;
    }
    CloseFile();
    mFileDeadline.cancel();
    Written({});
}

void WebSession::Written(beast::error_code error)
{
    if (error || mPhase == Phase::Closed)
        Close();
    else if (mBodyLeft)
        Linger();
    else if (!mKeepAlive)
        Close();
    else
        ReadRequest();
}

void WebSession::Linger()
{
    if (mPhase != Phase::Linger) {
        Enter(Phase::Linger);
        // What it drains is no progress: its answer has gone.
        mProgress.Finish();
        beast::error_code error;
        mStream.socket().shutdown(tcp::socket::shutdown_send, error);
        mStream.expires_after(LingerTime);
    }
    mBuffer.consume(mBuffer.size());
    mStream.async_read_some(mBuffer.prepare(mBuffer.max_size()),
                            [self = shared_from_this()](beast::error_code error, size_t) {
                                if (error || self->mPhase == Phase::Closed)
                                    self->Close();
                                else
                                    self->Linger();
                            });
}

void WebSession::Upgrade()
{
    Enter(Phase::WebSocket);
    mWebSocket = std::make_unique<websocket::stream<beast::tcp_stream>>(std::move(mStream));
    mLoop.OpenedWebSocket(*this);
    // The WebSocket's own timer takes over: a peer silent for half the idle
    // time-out is pinged, and one from which nothing, not even the answer,
    // comes before the end of it is gone.
    beast::get_lowest_layer(*mWebSocket).expires_never();
    mWebSocket->set_option(websocket::stream_base::timeout{HandshakeTimeout, mLoop.idleTimeout, true});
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
    mWebSocket->async_read(mFrame, [self = shared_from_this()](beast::error_code error, size_t bytes) {
        if (error) {
            self->Close();
            return;
        }
        self->Moved(bytes);
        self->mFrame.consume(self->mFrame.size());
        self->ReadFrame();
    });
}

} // namespace VirtualDevice
