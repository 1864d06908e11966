/*
 * Answers UDP discovery scans on a background thread that runs its own Asio io_context. Start
 * binds the socket and arms a receive loop that re-arms itself after each datagram. Each loopback
 * "Scan" is recorded under the owner's mutex, and the answer list is rebuilt from the description
 * and the added replies. The answers are sent once, then repeated on a timer while flooding is on,
 * with late replies on timers of their own. Stop posts the shutdown onto the io thread, so the
 * socket and timers are touched only there, then joins it.
 */
#include "RecorderDiscovery.h"

// NOTE: Asio 1.74 uses std::exchange in C++20 mode without including <utility>.
#include <utility>

#include <boost/asio.hpp>

#include <array>
#include <nlohmann/json.hpp>
#include <thread>

namespace asio = boost::asio;
using udp = asio::ip::udp;

namespace {

constexpr size_t IdLength = 20;
constexpr auto FloodInterval = std::chrono::milliseconds(100);

// The IDs are the 20-byte blocks after "Scan"; a shorter tail lists nobody.
bool Lists(const std::string& request, const std::string& id)
{
    // Blocks start at offset 4, after "Scan": a 49-byte request checks the blocks at 4 and 24 and
    // ignores the 5-byte tail. An id that is not exactly 20 bytes never compares equal.
    for (size_t at = 4; at + IdLength <= request.size(); at += IdLength) {
        if (request.compare(at, IdLength, id) == 0)
            return true;
    }
    return false;
}

} // namespace

struct RecorderDiscovery::Impl
{
    explicit Impl(RecorderDiscovery& owner) : mOwner(owner) {}

    void Receive()
    {
        mSocket.async_receive_from(
            asio::buffer(mBuffer), mSender, [this](boost::system::error_code error, size_t size) {
                // Cancellation or a closed socket ends the loop; any other error yields an empty
                // request, and the loop re-arms.
                if (error == asio::error::operation_aborted || !mSocket.is_open())
                    return;
                std::string request(mBuffer.data(), error ? 0 : size);
                if (!error && mSender.address().is_loopback() && request.starts_with("Scan"))
                    Answer(request);
                Receive();
            });
    }

    void Answer(const std::string& request)
    {
        // The request is recorded first, so on the first request mRequests.size() is 1 and a late
        // reply with FromRequest 0 goes out, while FromRequest 2 starts with the third request.
        // The lock also holds AddReply back while the answers are built.
        std::lock_guard lock(mOwner.mMutex);
        mOwner.mRequests.push_back(request);
        mAnswers.clear();
        std::string description = mOwner.mDescribe();
        auto id = nlohmann::json::parse(description, nullptr, false).value("ID", std::string());
        if (!description.empty() && !Lists(request, id))
            mAnswers.push_back(description);
        mAnswers.insert(mAnswers.end(), mOwner.mReplies.begin(), mOwner.mReplies.end());
        // Bumping the round makes a flood handler already queued for the previous request see a
        // stale round and stop.
        mTimer.cancel();
        Send(mSender, ++mFloodRound);
        for (auto& late : mOwner.mLateReplies) {
            if (mOwner.mRequests.size() > late.FromRequest)
                SendLater(late.Text, late.Delay, mSender);
        }
    }

    void SendLater(const std::string& text, std::chrono::milliseconds delay, const udp::endpoint& to)
    {
        auto timer = std::make_shared<asio::steady_timer>(mContext, delay);
        // The handler holds the timer's shared_ptr, which keeps the timer alive; the copy in
        // mLateTimers lets Stop cancel it.
        timer->async_wait([this, timer, text, to](boost::system::error_code error) {
            boost::system::error_code ignored;
            if (!error)
                mSocket.send_to(asio::buffer(text), to, 0, ignored);
        });
        mLateTimers.push_back(timer);
    }

    // A flood belongs to one request: a timer that had already fired when a
    // later request or Stop cancelled it must not start a second flood, nor
    // keep the io thread busy for ever.
    void Send(const udp::endpoint& to, unsigned round)
    {
        for (auto& answer : mAnswers) {
            boost::system::error_code ignored;
            mSocket.send_to(asio::buffer(answer), to, 0, ignored);
        }
        // mFlood is read on every tick, so turning it off ends the flood at the next tick.
        if (!mOwner.mFlood)
            return;
        mTimer.expires_after(FloodInterval);
        mTimer.async_wait([this, to, round](boost::system::error_code error) {
            if (!error && round == mFloodRound && mSocket.is_open())
                Send(to, round);
        });
    }

    RecorderDiscovery& mOwner;
    // Declared before the socket and timers, so they are destroyed before the context they were
    // built on.
    asio::io_context mContext;
    udp::socket mSocket{mContext};
    asio::steady_timer mTimer{mContext};
    std::array<char, 2048> mBuffer{};
    // Written by async_receive_from and read in its handler; only one receive is ever pending.
    udp::endpoint mSender;
    std::vector<std::string> mAnswers;
    unsigned mFloodRound = 0;
    // Cancelled when the responder stops.
    std::vector<std::shared_ptr<asio::steady_timer>> mLateTimers;
    std::thread mThread;
};

RecorderDiscovery::RecorderDiscovery(Describe describe) : mDescribe(std::move(describe)) {}

RecorderDiscovery::~RecorderDiscovery()
{
    Stop();
}

bool RecorderDiscovery::Start(uint16_t port)
{
    // Starting twice fails. Port 0 lets the system choose, and mPort takes the bound port from
    // local_endpoint.
    if (mImpl)
        return false;
    auto impl = std::make_unique<Impl>(*this);
    boost::system::error_code error;
    impl->mSocket.open(udp::v4(), error);
    if (!error)
        impl->mSocket.bind(udp::endpoint(asio::ip::address_v4::any(), port), error);
    if (!error)
        mPort = impl->mSocket.local_endpoint(error).port();
    if (error)
        return false;
    // The receive is queued before the thread starts, so run() has work and does not return at
    // once.
    impl->Receive();
    impl->mThread = std::thread([context = &impl->mContext] { context->run(); });
    mImpl = std::move(impl);
    return true;
}

void RecorderDiscovery::Stop()
{
    if (!mImpl)
        return;
    // Once the socket is closed and every timer cancelled, run() runs out of work and join
    // returns. The round bump stops a flood tick that had already fired.
    asio::post(mImpl->mContext, [impl = mImpl.get()] {
        boost::system::error_code ignored;
        ++impl->mFloodRound;
        impl->mTimer.cancel();
        for (auto& timer : impl->mLateTimers)
            timer->cancel();
        impl->mSocket.close(ignored);
    });
    mImpl->mThread.join();
    mImpl.reset();
    mPort = 0;
}

void RecorderDiscovery::AddReply(std::string text)
{
    std::lock_guard lock(mMutex);
    mReplies.push_back(std::move(text));
}

void RecorderDiscovery::AddLateReply(std::string text, size_t fromRequest, std::chrono::milliseconds delay)
{
    std::lock_guard lock(mMutex);
    mLateReplies.push_back({std::move(text), fromRequest, delay});
}

std::vector<std::string> RecorderDiscovery::Requests() const
{
    std::lock_guard lock(mMutex);
    // A copy taken under the lock, as the io thread appends to the list.
    return mRequests;
}
