#pragma once

#include "RecorderMessages.h"

// NOTE: Asio 1.74 uses std::exchange in C++20 mode without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RecorderSocket;

// The server's WebSockets by group ("StatusMonitor", "AudioMonitor"). The
// socket list belongs to the io thread; the counts and the log of received
// messages may be read from any thread.
struct RecorderSockets
{
    std::vector<std::weak_ptr<RecorderSocket>> Sockets;

    mutable std::mutex Mutex;
    mutable std::condition_variable Changed;
    std::map<std::string, size_t> Open;
    // The pings clients sent, answered by the stream itself.
    std::map<std::string, size_t> Pings;
    std::vector<std::string> Received;
};

// One accepted WebSocket: it takes messages pushed by tests, streams the
// bytes of its reply by itself when it has any, and logs what it receives.
class RecorderSocket : public std::enable_shared_from_this<RecorderSocket>
{
public:
    RecorderSocket(boost::asio::ip::tcp::socket socket, RecorderSockets& sockets, const RecorderReply& reply);

    void Accept(boost::beast::http::request<boost::beast::http::string_body> request);
    void Push(std::string message, bool binary);
    // Drops the connection without the closing handshake.
    void Close();
    const std::string& Group() const { return mReply.Socket; }
    bool IsOpen() const { return mOpen; }

private:
    void Read();
    void Write();
    void StreamNext();
    void Ended();

    boost::beast::websocket::stream<boost::asio::ip::tcp::socket> mStream;
    boost::asio::steady_timer mTimer;
    RecorderSockets& mSockets;
    RecorderReply mReply;
    boost::beast::flat_buffer mBuffer;
    std::deque<std::pair<std::string, bool>> mOutbox;
    size_t mStreamOffset = 0;
    bool mOpen = false;
};
