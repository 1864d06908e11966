#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Blocking loopback clients for the web server tests, on Boost.Beast, with a
// generous receive time-out so that a failure cannot hang a test. In a
// namespace of their own: the device client's classes of the same names link
// into the same test program.
namespace web_test {

struct HttpAnswer
{
    bool received = false;
    int status = 0;
    std::string contentType;
    uint64_t contentLength = 0;
    std::string connection; // the Connection header as sent
    std::string body;
};

class HttpClient
{
public:
    // Connects from that loopback address (any of 127.0.0.0/8) to that
    // address of this machine.
    explicit HttpClient(int port, const std::string& from = "127.0.0.1", const std::string& to = "127.0.0.1");
    ~HttpClient();

    bool IsConnected() const;
    HttpAnswer Request(const std::string& method, const std::string& target, const std::string& body = {});
    void SendRaw(const std::string& bytes);
    // The next answer, for a request sent raw.
    HttpAnswer ReadAnswer(bool head = false);
    // True when bytes or the end of the connection wait to be read.
    bool HasInput() const;
    // True once the server's end has taken every byte sent.
    bool Delivered() const;
    // True once the server has reset the connection, whatever it had sent
    // that is still unread.
    bool WasReset() const;
    // True when the server closes the connection within the time-out.
    bool WaitClosed(int timeoutMs = 20000);

    struct State;

private:
    std::unique_ptr<State> mState;
};

class WebSocketClient
{
public:
    WebSocketClient(int port, const std::string& target);
    ~WebSocketClient();

    bool IsOpen() const;
    bool Send(const std::string& text);
    // True when the server answers a ping with a pong: the connection is open
    // at both ends (a send alone succeeds on a connection the server closed).
    bool Ping();
    // True once the server has ended the connection, closed or reset,
    // without reading anything of what it sent.
    bool EndedByServer() const;
    // A close handshake; false when it did not complete.
    bool Close();
    // Drops the TCP connection without a close frame.
    void Drop();

    struct State;

private:
    std::unique_ptr<State> mState;
};

} // namespace web_test

using web_test::HttpAnswer;
using web_test::HttpClient;
using web_test::WebSocketClient;
