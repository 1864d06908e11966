#include <app/device/WebSocketClient.h>

// NOTE: Asio 1.74 uses std::exchange in C++20 mode without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <charconv>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::chrono::seconds HandshakeTimeout(WebSocketClient::HandshakeTimeoutSeconds);

struct Endpoint
{
    std::string Host;
    std::string Port;
    std::string Target;
};

std::optional<Endpoint> ParseUrl(const std::string& url)
{
    constexpr std::string_view scheme = "ws://";
    if (!url.starts_with(scheme))
        return {};
    std::string rest = url.substr(scheme.size());
    size_t pathStart = rest.find_first_of("/?");
    std::string authority = rest.substr(0, pathStart);
    Endpoint endpoint{authority, "80", pathStart == std::string::npos ? "/" : rest.substr(pathStart)};
    if (endpoint.Target.front() == '?')
        endpoint.Target.insert(0, "/");
    if (size_t colon = authority.rfind(':'); colon != std::string::npos) {
        endpoint.Host = authority.substr(0, colon);
        endpoint.Port = authority.substr(colon + 1);
        unsigned port = 0;
        auto [end, error] =
            std::from_chars(endpoint.Port.data(), endpoint.Port.data() + endpoint.Port.size(), port);
        if (error != std::errc() || end != endpoint.Port.data() + endpoint.Port.size() || port == 0 ||
            port > 65535)
            return {};
    }
    if (endpoint.Host.empty())
        return {};
    return endpoint;
}

// Where a connection reports; the reports carry its generation.
class Events
{
public:
    virtual void Opened(uint64_t generation) = 0;
    virtual void Received(uint64_t generation, const std::string& message) = 0;
    // tooLarge: the peer sent a message over the limit; refusal: the body of
    // the answer that declined the upgrade, empty for none.
    virtual void Closed(uint64_t generation, bool tooLarge, std::string refusal) = 0;

protected:
    // The destructor is protected and non-virtual because nothing deletes a connection's target
    // through an Events pointer.
    ~Events() = default;
};

// One connection, from resolving the host to its end. Lives on the io thread,
// kept alive by the operations in flight.
class Connection : public std::enable_shared_from_this<Connection>
{
public:
    // A messageLimit of 0 keeps the stream's own limit.
    Connection(asio::io_context& context, Events& events, uint64_t generation, Endpoint endpoint,
               std::chrono::milliseconds idleTimeout, uint64_t messageLimit)
        : Generation(generation), mEvents(events), mEndpoint(std::move(endpoint)), mIdleTimeout(idleTimeout),
          mResolver(context), mStream(context), mTimer(context)
    {
        // A longer message fails the read, which ends the connection.
        if (messageLimit != 0)
            mStream.read_message_max(messageLimit);
    }

    const uint64_t Generation;

    void Start()
    {
        // The timer bounds resolve, connect and upgrade together: if it fires before mOpen is set,
        // Stop makes the pending step end in Finish.
        mTimer.expires_after(HandshakeTimeout);
        mTimer.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error && !self->mOpen)
                self->Stop();
        });
        mResolver.async_resolve(
            mEndpoint.Host, mEndpoint.Port,
            [self = shared_from_this()](beast::error_code error, tcp::resolver::results_type results) {
                self->OnResolved(error, results);
            });
    }

    void Send(std::string message)
    {
        // A message is dropped silently before the upgrade completes and once closing has begun.
        if (!mOpen || mClosing)
            return;
        mOutbox.push_back(std::move(message));
        // Only the first queued message starts a write; each write's completion starts the next,
        // so only one async_write is in flight at a time.
        if (mOutbox.size() == 1)
            Write();
    }

    // Closes an open connection with the closing handshake (bounded by the
    // handshake time-out) and abandons one still opening.
    void Close()
    {
        if (mFinished)
            return;
        if (!mOpen) {
            // Stop cancels the resolve and closes the socket, so the pending resolve, connect or
            // handshake ends in Finish.
            Stop();
            return;
        }
        if (mClosing)
            return;
        mClosing = true;
        // Finish runs when the closing handshake ends, whether or not it succeeded.
        mStream.async_close(websocket::close_code::normal,
                            [self = shared_from_this()](beast::error_code) { self->Finish(); });
    }

private:
    void Stop()
    {
        // mStopped makes the following handlers finish even when their own step succeeded.
        mStopped = true;
        mResolver.cancel();
        beast::get_lowest_layer(mStream).close();
    }

    void OnResolved(beast::error_code error, const tcp::resolver::results_type& results)
    {
        if (error || mStopped)
            return Finish();
        beast::get_lowest_layer(mStream).async_connect(
            results, [self = shared_from_this()](beast::error_code error, const tcp::endpoint&) {
                self->OnConnected(error);
            });
    }

    void OnConnected(beast::error_code error)
    {
        if (error || mStopped)
            return Finish();
        // The answer is kept: one that declines the upgrade says why in its body.
        mStream.async_handshake(
            mAnswer, mEndpoint.Host + ":" + mEndpoint.Port, mEndpoint.Target,
            [self = shared_from_this()](beast::error_code error) { self->OnHandshake(error); });
    }

    void OnHandshake(beast::error_code error)
    {
        // A declined upgrade passes the answer's body to Closed as the refusal, unless the attempt
        // was already stopped.
        if (error == websocket::error::upgrade_declined && !mStopped)
            return Finish(false, std::move(mAnswer.body()));
        if (error || mStopped)
            return Finish();
        // Cancelling the timer makes its handler see an error and do nothing.
        mTimer.cancel();
        mOpen = true;
        // The closing handshake gets the same bound as the opening one; a
        // silent peer is pinged at half the idle time-out.
        websocket::stream_base::timeout timeout{HandshakeTimeout, mIdleTimeout, true};
        mStream.set_option(timeout);
        mEvents.Opened(Generation);
        Read();
    }

    void Read()
    {
        mStream.async_read(mBuffer, [self = shared_from_this()](beast::error_code error, std::size_t) {
            // Any read error ends the connection; only message_too_big is reported as tooLarge.
            if (error)
                return self->Finish(error == websocket::error::message_too_big);
            // The message is copied out and the buffer emptied before Received, so each read
            // starts with an empty buffer.
            std::string message = beast::buffers_to_string(self->mBuffer.data());
            self->mBuffer.consume(self->mBuffer.size());
            self->mEvents.Received(self->Generation, message);
            self->Read();
        });
    }

    void Write()
    {
        // Every message goes out as a text frame.
        mStream.text(true);
        mStream.async_write(asio::buffer(mOutbox.front()),
                            [self = shared_from_this()](beast::error_code error, std::size_t) {
                                if (error)
                                    return self->Finish();
                                // The message is removed only after its write completes, because
                                // the buffer must stay valid while the write is in flight.
                                self->mOutbox.pop_front();
                                if (!self->mOutbox.empty())
                                    self->Write();
                            });
    }

    void Finish(bool tooLarge = false, std::string refusal = {})
    {
        // Closed is reported once per connection, whichever handler reaches Finish first.
        if (mFinished)
            return;
        mFinished = true;
        mOpen = false;
        mTimer.cancel();
        beast::get_lowest_layer(mStream).close();
        mEvents.Closed(Generation, tooLarge, std::move(refusal));
    }

    Events& mEvents;
    Endpoint mEndpoint;
    const std::chrono::milliseconds mIdleTimeout;
    tcp::resolver mResolver;
    websocket::stream<beast::tcp_stream> mStream;
    // The answer to the upgrade request; Beast bounds its body.
    websocket::response_type mAnswer;
    asio::steady_timer mTimer;
    beast::flat_buffer mBuffer;
    std::deque<std::string> mOutbox;
    bool mOpen = false;
    bool mClosing = false;
    bool mStopped = false;
    bool mFinished = false;
};

} // namespace

struct WebSocketClient::Impl final : Events
{
    explicit Impl(WebSocketClient& owner) : mOwner(owner) {}

    void Opened(uint64_t generation) override
    {
        std::lock_guard lock(mEventMutex);
        // Reports from an earlier generation are ignored, so a connection that Open replaced fires
        // no callbacks.
        if (generation != mGeneration)
            return;
        mConnected = true;
        if (mOwner.onopen)
            mOwner.onopen();
    }

    void Received(uint64_t generation, const std::string& message) override
    {
        // No lock is taken here; onmessage runs on the io thread outside mEventMutex.
        if (generation == mGeneration && mOwner.onmessage)
            mOwner.onmessage(message);
    }

    void Closed(uint64_t generation, bool tooLarge, std::string refusal) override
    {
        std::lock_guard lock(mEventMutex);
        if (generation != mGeneration)
            return;
        mConnected = false;
        // mClosedForSize and mRefusal keep the reason for the last close of the current
        // generation, for ClosedForSize and Refusal.
        mClosedForSize = tooLarge;
        mRefusal = std::move(refusal);
        if (mOwner.onclose)
            mOwner.onclose();
    }

    // Runs on the io thread: the connection of that generation, if it is the
    // current one.
    template <typename Function> void OnCurrent(uint64_t generation, Function function)
    {
        // The generation is compared with mCurrent when the task runs, so a call aimed at a
        // replaced connection does nothing.
        asio::post(mContext, [this, generation, function = std::move(function)]() mutable {
            if (mCurrent && mCurrent->Generation == generation)
                function(*mCurrent);
        });
    }

    WebSocketClient& mOwner;
    asio::io_context mContext;
    // The work guard keeps run from returning while no operation is pending; the destructor resets
    // it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> mWork{mContext.get_executor()};
    // Held while onopen or onclose runs and while open moves to a new
    // generation; recursive, so that a callback may call open.
    std::recursive_mutex mEventMutex;
    std::atomic<uint64_t> mGeneration = 0;
    std::atomic<bool> mConnected = false;
    std::atomic<std::chrono::milliseconds> mIdleTimeout{std::chrono::milliseconds(DefaultIdleTimeout)};
    std::atomic<uint64_t> mMessageLimit = 0;
    std::atomic<bool> mClosedForSize = false;
    // Written and read (in onclose) under mEventMutex.
    std::string mRefusal;
    // Io thread only.
    std::shared_ptr<Connection> mCurrent;
    std::thread mThread;
};

WebSocketClient::WebSocketClient() : mImpl(std::make_unique<Impl>(*this))
{
    // The io thread runs until the destructor stops the context.
    mImpl->mThread = std::thread([context = &mImpl->mContext] { context->run(); });
}

WebSocketClient::~WebSocketClient()
{
    {
        std::lock_guard lock(mImpl->mEventMutex);
        // Raising the generation under mEventMutex means onopen and onclose of the current
        // connection cannot start after this point, and one already running finishes first.
        ++mImpl->mGeneration;
    }
    mImpl->mWork.reset();
    // stop makes run return without running pending handlers, and mCurrent is released on this
    // thread only after the join.
    mImpl->mContext.stop();
    mImpl->mThread.join();
    mImpl->mCurrent.reset();
}

bool WebSocketClient::Open(const JString& url)
{
    auto endpoint = ParseUrl(url.StdString());
    if (!endpoint)
        return false;
    uint64_t generation;
    {
        std::lock_guard lock(mImpl->mEventMutex);
        // Until Opened arrives for the new generation, IsConnected is false and Send fails.
        generation = ++mImpl->mGeneration;
        mImpl->mConnected = false;
    }
    asio::post(mImpl->mContext, [impl = mImpl.get(), generation, endpoint = std::move(*endpoint),
                                 idleTimeout = mImpl->mIdleTimeout.load(),
                                 messageLimit = mImpl->mMessageLimit.load()]() mutable {
        // The previous connection is closed and released before the new one starts; its own
        // handlers keep it alive until they end, and its reports are ignored because the
        // generation has moved on.
        if (impl->mCurrent)
            impl->mCurrent->Close();
        impl->mCurrent.reset();
        // A later open has already taken over.
        if (generation != impl->mGeneration)
            return;
        impl->mCurrent = std::make_shared<Connection>(impl->mContext, *impl, generation, std::move(endpoint),
                                                      idleTimeout, messageLimit);
        impl->mCurrent->Start();
    });
    return true;
}

void WebSocketClient::SetIdleTimeout(std::chrono::milliseconds timeout)
{
    mImpl->mIdleTimeout = timeout;
}

void WebSocketClient::SetMessageLimit(uint64_t bytes)
{
    mImpl->mMessageLimit = bytes;
}

bool WebSocketClient::Send(const std::string& message)
{
    // True means only that the message was queued; it is dropped if the connection closes or is
    // replaced first.
    if (!mImpl->mConnected)
        return false;
    mImpl->OnCurrent(mImpl->mGeneration, [message](Connection& connection) { connection.Send(message); });
    return true;
}

void WebSocketClient::Close()
{
    // mConnected is cleared at once, so Send fails from here on even before the close completes;
    // onclose still follows when Finish reports Closed for this generation.
    mImpl->mConnected = false;
    mImpl->OnCurrent(mImpl->mGeneration, [](Connection& connection) { connection.Close(); });
}

bool WebSocketClient::IsConnected() const
{
    return mImpl->mConnected;
}

uint64_t WebSocketClient::Generation() const
{
    return mImpl->mGeneration;
}

bool WebSocketClient::ClosedForSize() const
{
    return mImpl->mClosedForSize;
}

std::string WebSocketClient::Refusal() const
{
    std::lock_guard lock(mImpl->mEventMutex);
    return mImpl->mRefusal;
}
