/*
 * Blocking HTTP and WebSocket test clients on Boost.Beast, each keeping its io_context, socket and
 * buffers in a private State behind a unique_ptr. Both connect through Connect, which binds a
 * chosen local IPv4 address before connecting. Beside request and answer, several queries ask the
 * kernel about the descriptor directly, through poll, SIOCOUTQ and TCP_INFO, to tell whether the
 * server sent, took, closed or reset. HttpClient's buffer carries bytes read past one answer into
 * the next ReadAnswer, so answers must be read in the order they were asked for.
 */
#include "WebClient.h"

// NOTE: Boost 1.74's Asio uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace web_test {

// Each step runs only if the one before it succeeded, and all share one error_code, so a malformed
// from or to address fails the call too. Binding to port 0 lets the kernel pick the local port, so
// many clients can share one source address.
static bool Connect(tcp::socket& socket, int port, const std::string& from = "127.0.0.1",
                    const std::string& to = "127.0.0.1")
{
    beast::error_code error;
    socket.open(tcp::v4(), error);
    if (!error)
        socket.bind(tcp::endpoint(asio::ip::make_address(from, error), 0), error);
    if (!error)
        socket.connect(tcp::endpoint(asio::ip::make_address(to, error), static_cast<unsigned short>(port)), error);
    if (error)
        return false;
    // A receive time-out of 20 seconds on the native descriptor.
    timeval timeout{20, 0};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return true;
}

// The TCP state of a socket, as the kernel has it; TCP_CLOSE when unknown.
static int TcpState(int socket)
{
    // If getsockopt fails, TCP_CLOSE is returned, so an unusable descriptor reads as closed.
    tcp_info info{};
    socklen_t size = sizeof info;
    return getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 ? int(info.tcpi_state) : int(TCP_CLOSE);
}

// The socket is built from context, so context must stay declared before it: members are
// constructed in declaration order.
struct HttpClient::State
{
    asio::io_context context;
    tcp::socket socket{context};
    beast::flat_buffer buffer;
    // Records only whether Connect succeeded; it does not change when the server later closes.
    bool connected = false;
};

HttpClient::HttpClient(int port, const std::string& from, const std::string& to)
    : mState(std::make_unique<State>())
{
    // After a failed connect, writes on the socket fail, so Request returns an answer whose
    // received is false.
    mState->connected = Connect(mState->socket, port, from, to);
}

HttpClient::~HttpClient() = default;

bool HttpClient::IsConnected() const
{
    return mState->connected;
}

HttpAnswer HttpClient::Request(const std::string& method, const std::string& target, const std::string& body)
{
    HttpAnswer answer;
    http::request<http::string_body> request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1");
    request.keep_alive(true);
    request.body() = body;
    request.prepare_payload();
    beast::error_code error;
    http::write(mState->socket, request, error);
    if (error)
        return answer;
    // A HEAD answer has a Content-Length but no body, so the parser must skip the body rather than
    // wait for bytes that never come.
    return ReadAnswer(method == "HEAD");
}

HttpAnswer HttpClient::ReadAnswer(bool head)
{
    HttpAnswer answer;
    beast::error_code error;
    http::response_parser<http::string_body> parser;
    // A body over 64 MiB makes the read fail, and an unreceived answer is returned.
    parser.body_limit(64 * 1024 * 1024);
    parser.skip(head);
    http::read(mState->socket, mState->buffer, parser, error);
    if (error)
        return answer;
    auto& response = parser.get();
    answer.received = true;
    answer.status = int(response.result_int());
    answer.contentType = std::string(response[http::field::content_type]);
    // An absent header reads as 0; a chunked answer with a 5-byte body gives contentLength 0 and a
    // body of 5 bytes.
    answer.contentLength = std::stoull(std::string(response[http::field::content_length]).empty()
                                           ? "0"
                                           : std::string(response[http::field::content_length]));
    answer.connection = std::string(response[http::field::connection]);
    answer.body = response.body();
    return answer;
}

void HttpClient::SendRaw(const std::string& bytes)
{
    beast::error_code error;
    // Write errors are dropped here; a closed connection shows only through later reads or state
    // queries.
    asio::write(mState->socket, asio::buffer(bytes), error);
}

bool HttpClient::HasInput() const
{
    // Bytes already pulled into the buffer by an earlier read count first, since poll on the
    // descriptor cannot see them. A time-out of 0 returns at once, and end of stream also makes
    // poll report the descriptor ready.
    pollfd ready{mState->socket.native_handle(), POLLIN, 0};
    return mState->buffer.size() > 0 || poll(&ready, 1, 0) > 0;
}

bool HttpClient::Delivered() const
{
    int queued = 0;
    // SIOCOUTQ gives the bytes in the send queue not yet acknowledged by the peer; a failing ioctl
    // reads as not delivered.
    return ioctl(mState->socket.native_handle(), SIOCOUTQ, &queued) == 0 && queued == 0;
}

bool HttpClient::WasReset() const
{
    return TcpState(mState->socket.native_handle()) == TCP_CLOSE;
}

bool HttpClient::WaitClosed(int timeoutMs)
{
    // Each poll waits up to timeoutMs afresh, so a server sending a little every 10 s against a
    // 20000 ms time-out keeps this loop reading.
    pollfd ready{mState->socket.native_handle(), POLLIN, 0};
    for (;;) {
        if (poll(&ready, 1, timeoutMs) <= 0)
            return false;
        char byte[4096];
        ssize_t got = recv(mState->socket.native_handle(), byte, sizeof byte, 0);
        // 0 is an orderly end, and a negative result is an error such as a reset; both count as
        // closed.
        if (got <= 0)
            return true;
    }
}

struct WebSocketClient::State
{
    asio::io_context context;
    websocket::stream<tcp::socket> stream{context};
    bool open = false;
};

WebSocketClient::WebSocketClient(int port, const std::string& target) : mState(std::make_unique<State>())
{
    if (!Connect(mState->stream.next_layer(), port))
        return;
    beast::error_code error;
    mState->stream.handshake("127.0.0.1", target, error);
    mState->open = !error;
}

WebSocketClient::~WebSocketClient() = default;

bool WebSocketClient::IsOpen() const
{
    return mState->open;
}

bool WebSocketClient::Send(const std::string& text)
{
    beast::error_code error;
    mState->stream.write(asio::buffer(text), error);
    return !error;
}

bool WebSocketClient::Ping()
{
    beast::error_code error;
    mState->stream.ping({}, error);
    if (error)
        return false;
    // The server sends nothing else on its WebSockets: the next frame is the
    // pong, final, unmasked and empty.
    unsigned char frame[2] = {};
    // Reading from next_layer bypasses Beast's framing: 0x8A is the final bit with opcode 0xA,
    // pong; 0x00 is no mask bit and length 0. Any other frame first, or a pong with a payload,
    // gives false.
    asio::read(mState->stream.next_layer(), asio::buffer(frame), error);
    return !error && frame[0] == 0x8A && frame[1] == 0x00;
}

bool WebSocketClient::Close()
{
    // Beast's close waits for the server's close frame.
    beast::error_code error;
    // open is cleared even when the handshake failed.
    mState->stream.close(websocket::close_code::normal, error);
    mState->open = false;
    return !error;
}

bool WebSocketClient::EndedByServer() const
{
    // CLOSE_WAIT means the server's FIN arrived, with data possibly still unread; TCP_CLOSE
    // follows a reset.
    const int state = TcpState(mState->stream.next_layer().native_handle());
    return state == TCP_CLOSE_WAIT || state == TCP_CLOSE;
}

void WebSocketClient::Drop()
{
    beast::error_code error;
    mState->stream.next_layer().close(error);
    mState->open = false;
}

} // namespace web_test
