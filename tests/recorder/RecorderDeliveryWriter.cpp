/*
 * Sends one HTTP answer by hand over a TCP socket: the head first, then the body topped up with
 * filler to a padded length, piece by piece, optionally as chunks and optionally paced to a byte
 * rate. WriteHead and WriteNext chain through async_write completions, and each handler holds a
 * shared_ptr to the writer, which keeps it alive until Finish reports the outcome once through
 * Done. FillPiece builds each piece from the body bytes first and filler after, and it marks the
 * end once the announced total has gone out.
 */
#include "RecorderDeliveryWriter.h"

#include <boost/beast/http/status.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace asio = boost::asio;
namespace http = boost::beast::http;

namespace {

// What one write carries at full speed.
constexpr uint64_t PieceSize = 64 * 1024;
// A padded text is made of lines of this many bytes, the last a line break:
// a log stays a log of short lines, however long it is made.
constexpr uint64_t FillerLine = 64;
// A paced answer goes out in a piece every interval.
constexpr std::chrono::milliseconds PaceInterval{50};
// 1000 / 50 gives 20 pieces per second at a paced rate.
constexpr uint64_t PiecesPerSecond = 1000 / PaceInterval.count();

} // namespace

RecorderDeliveryWriter::RecorderDeliveryWriter(asio::ip::tcp::socket& socket, RecorderReply reply,
                                               bool keepAlive, Done done)
    : mSocket(socket), mTimer(socket.get_executor()), mReply(std::move(reply)), mKeepAlive(keepAlive),
      mDone(std::move(done))
{
    // The announced length: with PadTo 1000 and a 300-byte body, 700 bytes of filler follow; with
    // PadTo 0, just the body.
    mTotal = std::max<uint64_t>(mReply.Delivery.PadTo, mReply.Body.size());
    mFiller = mReply.ContentType.starts_with("application/octet-stream") ? '\0' : ' ';
    mFillerLines = mReply.ContentType.starts_with("text/plain");
}

void RecorderDeliveryWriter::Start()
{
    WriteHead();
}

void RecorderDeliveryWriter::WriteHead()
{
    // The reason phrase comes from Beast's table for the numeric status.
    const unsigned status = static_cast<unsigned>(mReply.Status);
    mPiece = "HTTP/1.1 " + std::to_string(status) + " " +
             std::string(http::obsolete_reason(http::int_to_status(status))) +
             "\r\nContent-Type: " + mReply.ContentType + "\r\n";
    // A chunked answer gives no length, so padding still applies but the receiver learns the end
    // from the final zero chunk.
    mPiece += mReply.Delivery.Chunked ? std::string("Transfer-Encoding: chunked\r\n")
                                      : "Content-Length: " + std::to_string(mTotal) + "\r\n";
    if (!mKeepAlive)
        mPiece += "Connection: close\r\n";
    mPiece += "\r\n";
    // mPiece is a member, so the buffer stays valid until the write completes; shared_from_this
    // requires the writer to be owned by a shared_ptr before Start.
    asio::async_write(mSocket, asio::buffer(mPiece),
                      [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                          if (error)
                              self->Finish(false);
                          else
                              self->WriteNext();
                      });
}

void RecorderDeliveryWriter::WriteNext()
{
    // FillPiece sets mEnded when it builds the last piece, so the call after that piece's write
    // reports success.
    if (mEnded)
        return Finish(true);
    const uint64_t rate = mReply.Delivery.BytesPerSecond;
    // At 8000 bytes per second each piece is 8000 / 20 = 400 bytes; at 10 bytes per second the
    // quotient is 0, so it rises to 1.
    FillPiece(rate != 0 ? std::max<uint64_t>(rate / PiecesPerSecond, 1) : PieceSize);
    auto write = [self = shared_from_this()] {
        asio::async_write(self->mSocket, asio::buffer(self->mPiece),
                          [self](boost::system::error_code error, std::size_t) {
                              if (error)
                                  self->Finish(false);
                              else
                                  self->WriteNext();
                          });
    };
    if (rate == 0) {
        write();
        return;
    }
    // A paced piece waits one interval before it is written, so the rate holds from the first
    // piece.
    mTimer.expires_after(PaceInterval);
    mTimer.async_wait([self = shared_from_this(), write](boost::system::error_code error) {
        if (error)
            self->Finish(false);
        else
            write();
    });
}

void RecorderDeliveryWriter::FillPiece(uint64_t size)
{
    // Clamped to what remains, so the last piece may be short or even empty.
    size = std::min(size, mTotal - mSent);
    mPiece.clear();
    if (mReply.Delivery.Chunked && size > 0) {
        char length[32];
        // Chunk sizes are hex: a 400-byte piece starts with "190\r\n".
        std::snprintf(length, sizeof length, "%llx\r\n", static_cast<unsigned long long>(size));
        mPiece += length;
    }
    const std::string& body = mReply.Body;
    uint64_t taken = 0;
    // Body bytes come first while any are left; the remainder of the piece is filler.
    if (mSent < body.size()) {
        taken = std::min<uint64_t>(size, body.size() - mSent);
        mPiece.append(body, size_t(mSent), size_t(taken));
    }
    // Filler is placed by its offset in the whole body, so text lines continue across pieces.
    AppendFiller(mSent + taken, size - taken);
    mSent += size;
    if (mReply.Delivery.Chunked && size > 0)
        mPiece += "\r\n";
    // With an empty body and PadTo 0, the first piece is already the last; a chunked answer then
    // carries only the terminating "0\r\n\r\n".
    if (mSent == mTotal) {
        if (mReply.Delivery.Chunked)
            mPiece += "0\r\n\r\n";
        mEnded = true;
    }
}

void RecorderDeliveryWriter::AppendFiller(uint64_t at, uint64_t count)
{
    if (!mFillerLines) {
        mPiece.append(size_t(count), mFiller);
        return;
    }
    // A line of 63 spaces and a line break; pieces are cut from it by column.
    static const std::string line = std::string(FillerLine - 1, ' ') + "\n";
    while (count > 0) {
        // Filler from offset 60 for 10 bytes: column 60 takes 4 bytes (3 spaces and the break),
        // then column 0 takes the remaining 6 spaces.
        const uint64_t column = at % FillerLine;
        const uint64_t taken = std::min(count, FillerLine - column);
        mPiece.append(line, size_t(column), size_t(taken));
        at += taken;
        count -= taken;
    }
}

void RecorderDeliveryWriter::Finish(bool complete)
{
    // Cancelling the timer makes a pending paced wait complete with an error; its Finish call then
    // finds mDone empty.
    mTimer.cancel();
    // The callback is taken out before it is called, so it runs at most once even when Finish is
    // reached twice.
    if (Done done = std::exchange(mDone, nullptr))
        done(complete);
}
