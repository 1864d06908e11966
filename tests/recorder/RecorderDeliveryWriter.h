#pragma once

#include "RecorderMessages.h"

// NOTE: Asio 1.74 uses std::exchange in C++20 mode without including <utility>.
#include <utility>

#include <boost/asio.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Writes one answer whose delivery is not plain (RecorderDelivery): the head
// at once, announcing the padded length or chunked coding, then the body and
// its filler piece by piece, paced when asked. Only one piece is held at a
// time, so a gigabyte costs the recorder nothing but the sending.
class RecorderDeliveryWriter : public std::enable_shared_from_this<RecorderDeliveryWriter>
{
public:
    // Called once: true when everything was sent, false when the client went away.
    using Done = std::function<void(bool complete)>;

    RecorderDeliveryWriter(boost::asio::ip::tcp::socket& socket, RecorderReply reply, bool keepAlive,
                           Done done);

    void Start();

private:
    void WriteHead();
    void WriteNext();
    // The next piece of body (body bytes first, then filler), at most size bytes.
    void FillPiece(uint64_t size);
    // count bytes of filler, from the body's byte at.
    void AppendFiller(uint64_t at, uint64_t count);
    void Finish(bool complete);

    boost::asio::ip::tcp::socket& mSocket;
    boost::asio::steady_timer mTimer;
    RecorderReply mReply;
    bool mKeepAlive;
    Done mDone;
    uint64_t mTotal = 0;
    uint64_t mSent = 0;
    // Zero bytes for a file, lines of spaces for a text, else spaces.
    char mFiller = ' ';
    bool mFillerLines = false;
    bool mEnded = false;
    std::string mPiece;
};
