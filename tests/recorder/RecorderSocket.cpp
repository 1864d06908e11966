/*
 * Runs one upgraded WebSocket on the io thread. Accept registers it in the shared RecorderSockets
 * and finishes the handshake with the request that is already parsed. It then reads client
 * messages in a loop, and it can stream binary pieces on a timer. Outgoing messages queue in an
 * outbox and are written one at a time. Open and ping counts change under the shared mutex,
 * followed by a notify, so the server's waits see them. Ended takes back the open count at most
 * once.
 */
#include "RecorderSocket.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

RecorderSocket::RecorderSocket(asio::ip::tcp::socket socket, RecorderSockets& sockets,
                               const RecorderReply& reply)
    : mStream(std::move(socket)), mTimer(mStream.get_executor()), mSockets(sockets), mReply(reply)
{
}

void RecorderSocket::Accept(beast::http::request<beast::http::string_body> request)
{
    // The socket is registered before the handshake, so CloseAll reaches it even while it is still
    // accepting. weak_from_this requires that a shared_ptr owns this object.
    mSockets.Sockets.push_back(weak_from_this());
    mStream.async_accept(request, [self = shared_from_this()](beast::error_code error) {
        if (error) {
            self->Close();
            return;
        }
        // mOpen is set only after the handshake, so Push drops any message sent before it.
        self->mOpen = true;
        // The stream owns the callback: its owner outlives every call.
        RecorderSocket* socket = self.get();
        // Beast answers pings on its own. This callback only counts them, per group, for
        // WaitForPings.
        self->mStream.control_callback([socket](websocket::frame_type kind, beast::string_view) {
            if (kind != websocket::frame_type::ping)
                return;
            {
                std::lock_guard lock(socket->mSockets.Mutex);
                ++socket->mSockets.Pings[socket->Group()];
            }
            socket->mSockets.Changed.notify_all();
        });
        {
            std::lock_guard lock(self->mSockets.Mutex);
            ++self->mSockets.Open[self->Group()];
        }
        self->mSockets.Changed.notify_all();
        self->Read();
        // Streaming starts only with non-empty bytes and a positive chunk size. Otherwise
        // StreamNext's fill loop could never finish, or would take a modulo by zero.
        if (self->mReply.Stream && !self->mReply.Stream->empty() && self->mReply.StreamChunk > 0)
            self->StreamNext();
    });
}

void RecorderSocket::Push(std::string message, bool binary)
{
    if (!mOpen)
        return;
    mOutbox.emplace_back(std::move(message), binary);
    // Only the first queued message starts a write, because a Beast stream allows one write at a
    // time. Later messages are sent by the chain in Write.
    if (mOutbox.size() == 1)
        Write();
}

void RecorderSocket::Close()
{
    beast::error_code ignored;
    mTimer.cancel();
    mStream.next_layer().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    mStream.next_layer().close(ignored);
    // Ended lowers the open count, whether the close came from an error or from CloseAll.
    Ended();
}

void RecorderSocket::Read()
{
    mStream.async_read(mBuffer, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) {
            self->Close();
            return;
        }
        {
            std::lock_guard lock(self->mSockets.Mutex);
            // Every complete message, text or binary, is appended as a string. The list keeps
            // arrival order across all sockets.
            self->mSockets.Received.push_back(beast::buffers_to_string(self->mBuffer.data()));
        }
        self->mSockets.Changed.notify_all();
        // Empties the buffer so the next read holds only the next message.
        self->mBuffer.consume(self->mBuffer.size());
        self->Read();
    });
}

void RecorderSocket::Write()
{
    // The binary or text mode is set for each message just before it is written.
    mStream.binary(mOutbox.front().second);
    mStream.async_write(asio::buffer(mOutbox.front().first),
                        [self = shared_from_this()](beast::error_code error, std::size_t) {
                            if (error) {
                                self->Close();
                                return;
                            }
                            // The message is popped only after its write completes, because the
                            // write's buffer points into it.
                            self->mOutbox.pop_front();
                            if (!self->mOutbox.empty())
                                self->Write();
                        });
}

// The stream's bytes from the start again after the end, one piece per interval.
void RecorderSocket::StreamNext()
{
    if (!mOpen)
        return;
    const std::string& bytes = *mReply.Stream;
    std::string piece;
    // The loop wraps around the stream. With 10 bytes, chunk 4 and offset 8, it takes 2 bytes and
    // the offset wraps to 0. It then takes 2 more, leaving the offset at 2.
    while (piece.size() < mReply.StreamChunk) {
        size_t take = std::min(mReply.StreamChunk - piece.size(), bytes.size() - mStreamOffset);
        piece.append(bytes, mStreamOffset, take);
        mStreamOffset = (mStreamOffset + take) % bytes.size();
    }
    Push(std::move(piece), true);
    // The next piece follows after StreamInterval, and Close cancels the timer to end the chain.
    mTimer.expires_after(mReply.StreamInterval);
    mTimer.async_wait([self = shared_from_this()](beast::error_code error) {
        if (!error)
            self->StreamNext();
    });
}

void RecorderSocket::Ended()
{
    // This guard keeps a socket that is closed twice, or never opened, from lowering the count.
    if (!mOpen)
        return;
    mOpen = false;
    {
        std::lock_guard lock(mSockets.Mutex);
        --mSockets.Open[Group()];
    }
    mSockets.Changed.notify_all();
}
