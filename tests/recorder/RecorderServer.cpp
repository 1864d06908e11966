/*
 * Serves HTTP/1.1 on loopback with Boost.Beast. Impl owns the io_context, the acceptor and the io
 * thread. Each accepted connection becomes a Session that reads a request, passes it to the
 * handler, and acts on the reply: answer, delay, stall, drop, cut short, fault delivery or
 * WebSocket upgrade. A kept-alive connection loops back to reading. Calls from test threads hop
 * onto the io thread through RunOnIoThread. Freeze and Thaw instead park that thread on a promise,
 * and the socket waits block on the RecorderSockets mutex and condition variable.
 */
#include "RecorderServer.h"

#include "RecorderDeliveryWriter.h"
#include "RecorderSocket.h"

#include <array>
#include <atomic>
#include <future>
#include <optional>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Firmware arrives in pieces of 64 KiB; a body far beyond that is no device request.
constexpr std::uint64_t BodyLimit = 16 * 1024 * 1024;

// Every async handler captures shared_from_this, so a session lives while any of its operations is
// pending. Impl keeps only weak pointers to it.
class Session : public std::enable_shared_from_this<Session>
{
public:
    Session(tcp::socket socket, uint64_t number, const RecorderServer::Handler& handler,
            RecorderSockets& sockets)
        : mSocket(std::move(socket)), mTimer(mSocket.get_executor()), mNumber(number), mHandler(handler),
          mSockets(sockets)
    {
    }

    void ReadRequest()
    {
        // A fresh parser is made for each request because a Beast parser handles one message, and
        // the body limit must be set before reading.
        mParser.emplace();
        mParser->body_limit(BodyLimit);
        http::async_read(mSocket, mBuffer, *mParser,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             // Any error closes the session. This includes end of stream when the
                             // client closes a kept-alive connection, and a body over BodyLimit.
                             if (error)
                                 self->Close();
                             else
                                 self->Answer();
                         });
    }

    void Close()
    {
        beast::error_code ignored;
        mTimer.cancel();
        mSocket.shutdown(tcp::socket::shutdown_both, ignored);
        mSocket.close(ignored);
    }

private:
    void Answer()
    {
        auto& request = mParser->get();
        // The handler runs on the io thread. The request is stamped with the time its whole
        // message was parsed.
        RecorderReply reply = mHandler({std::string(request.method_string()), std::string(request.target()),
                                        request.body(), mNumber, std::chrono::steady_clock::now()});
        if (reply.Kind == RecorderReply::Action::Drop) {
            Close();
            return;
        }
        if (reply.Kind == RecorderReply::Action::Stall) {
            WaitForClose();
            return;
        }
        if (reply.Kind == RecorderReply::Action::CutShort) {
            WriteShort(reply);
            return;
        }
        // An upgrade happens only if the request really asks for one, and only after Delay. The
        // reply is copied into the timer handler.
        if (reply.Kind == RecorderReply::Action::Upgrade && websocket::is_upgrade(request)) {
            mTimer.expires_after(reply.Delay);
            mTimer.async_wait([self = shared_from_this(), reply](beast::error_code error) {
                if (!error)
                    self->Upgrade(reply);
            });
            return;
        }
        // An Upgrade reply to a plain request becomes status 426 with no body and is then answered
        // like any other reply.
        if (reply.Kind == RecorderReply::Action::Upgrade) {
            reply.Status = 426;
            reply.Body.clear();
        }
        // A fault delivery goes through WriteDelivered, which applies the delay itself.
        if (!reply.Delivery.IsPlain()) {
            WriteDelivered(std::move(reply), request.keep_alive());
            return;
        }
        // mResponse is a member because async_write needs it alive until completion. It is reset
        // here for each answer.
        mResponse = {};
        mResponse.version(request.version());
        mResponse.result(static_cast<unsigned>(reply.Status));
        mResponse.set(http::field::content_type, reply.ContentType);
        // The response mirrors the client's keep-alive, which makes need_eof in Write decide
        // whether to close.
        mResponse.keep_alive(request.keep_alive());
        mResponse.body() = std::move(reply.Body);
        // prepare_payload sets Content-Length from the body.
        mResponse.prepare_payload();
        // A delay of zero or less writes at once.
        if (reply.Delay.count() <= 0) {
            Write();
            return;
        }
        mTimer.expires_after(reply.Delay);
        mTimer.async_wait([self = shared_from_this()](beast::error_code error) {
            if (!error)
                self->Write();
        });
    }

    void Write()
    {
        http::async_write(mSocket, mResponse,
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                              // need_eof holds when the answer is not keep-alive, and the session
                              // closes. Otherwise the next request is read on the same connection
                              // and carries the same connection number.
                              if (error || self->mResponse.need_eof())
                                  self->Close();
                              else
                                  self->ReadRequest();
                          });
    }

    // A fault mode's answer: padded, chunked or paced.
    void WriteDelivered(RecorderReply reply, bool keepAlive)
    {
        mTimer.expires_after(reply.Delay);
        mTimer.async_wait(
            [self = shared_from_this(), reply = std::move(reply), keepAlive](beast::error_code error) {
                if (error)
                    return;
                // A complete write on a kept-alive connection reads the next request, and anything
                // else closes the connection. done captures self, which keeps the session alive
                // for it.
                auto done = [self, keepAlive](bool complete) {
                    if (complete && keepAlive)
                        self->ReadRequest();
                    else
                        self->Close();
                };
                std::make_shared<RecorderDeliveryWriter>(self->mSocket, reply, keepAlive, done)->Start();
            });
    }

    // A head that promises more body than follows, then the end of the
    // connection, or silence on it.
    void WriteShort(const RecorderReply& reply)
    {
        // The head is built by hand, so Content-Length is AnnouncedLength rather than the body's
        // size. For example, announcing 1000 bytes with a 10-byte body leaves the client waiting
        // for 990 more. The reason phrase is OK for every status.
        mRaw = "HTTP/1.1 " + std::to_string(reply.Status) + " OK\r\nContent-Type: " + reply.ContentType +
               "\r\nContent-Length: " + std::to_string(reply.AnnouncedLength) + "\r\n\r\n" + reply.Body;
        asio::async_write(
            mSocket, asio::buffer(mRaw),
            [self = shared_from_this(), hold = reply.HoldOpen](beast::error_code error, std::size_t) {
                if (hold && !error)
                    self->WaitForClose();
                else
                    self->Close();
            });
    }

    // The connection becomes a WebSocket; this session ends.
    void Upgrade(const RecorderReply& reply)
    {
        // The socket and the parsed request move into RecorderSocket. Nothing is left pending on
        // this session, so it is freed when this handler returns.
        std::make_shared<RecorderSocket>(std::move(mSocket), mSockets, reply)->Accept(mParser->release());
    }

    // A stalled request is never answered; the connection lives until the
    // client gives up or the server closes it.
    void WaitForClose()
    {
        // Reads and discards up to 256 bytes at a time, only to notice when the connection ends.
        mSocket.async_read_some(asio::buffer(mDiscard),
                                [self = shared_from_this()](beast::error_code error, std::size_t) {
                                    if (error)
                                        self->Close();
                                    else
                                        self->WaitForClose();
                                });
    }

    tcp::socket mSocket;
    asio::steady_timer mTimer;
    uint64_t mNumber;
    const RecorderServer::Handler& mHandler;
    RecorderSockets& mSockets;
    beast::flat_buffer mBuffer;
    std::optional<http::request_parser<http::string_body>> mParser;
    http::response<http::string_body> mResponse;
    std::string mRaw;
    std::array<char, 256> mDiscard{};
};

} // namespace

struct RecorderServer::Impl
{
    explicit Impl(Handler handler) : mHandler(std::move(handler)) {}

    bool Listen(uint16_t port)
    {
        beast::error_code error;
        // Listens on loopback only. With port 0 the system picks a port, and the real one is
        // stored from local_endpoint.
        tcp::endpoint endpoint(asio::ip::address_v4::loopback(), port);
        mAcceptor.open(endpoint.protocol(), error);
        if (!error)
            mAcceptor.set_option(asio::socket_base::reuse_address(true), error);
        if (!error)
            mAcceptor.bind(endpoint, error);
        if (!error)
            mAcceptor.listen(asio::socket_base::max_listen_connections, error);
        if (!error)
            mPort = mAcceptor.local_endpoint(error).port();
        // On any failed step the acceptor is closed, so a later Listen can open it afresh.
        if (error) {
            beast::error_code ignored;
            mAcceptor.close(ignored);
            return false;
        }
        Accept();
        return true;
    }

    void Accept()
    {
        // CloseAll increments mGeneration, so a completion from a closed acceptor returns here.
        // Without that check it would start a second accept loop on a reopened listener, or loop
        // on errors.
        mAcceptor.async_accept([this, generation = mGeneration](beast::error_code error, tcp::socket socket) {
            // A listener closed meanwhile (offline, stop) ends its accept loop.
            if (generation != mGeneration)
                return;
            if (!error) {
                // Connections are numbered from 1 in accept order, and the numbering continues
                // across going offline and online.
                auto session =
                    std::make_shared<Session>(std::move(socket), ++mConnections, mHandler, mSockets);
                // Expired sessions are pruned on each accept, so the list holds only live ones.
                std::erase_if(mSessions, [](auto& weak) { return weak.expired(); });
                mSessions.push_back(session);
                session->ReadRequest();
            }
            Accept();
        });
    }

    void CloseAll()
    {
        beast::error_code ignored;
        ++mGeneration;
        mAcceptor.close(ignored);
        for (auto& weak : mSessions) {
            if (auto session = weak.lock())
                session->Close();
        }
        mSessions.clear();
        // Upgraded WebSockets no longer belong to a session, so they are closed here separately.
        for (auto& weak : mSockets.Sockets) {
            if (auto socket = weak.lock())
                socket->Close();
        }
        mSockets.Sockets.clear();
    }

    // Runs the function on the io thread and blocks the caller until the result arrives. An
    // exception is rethrown by get. Calling it from the io thread itself, or while frozen, would
    // wait forever.
    template <typename Function> auto RunOnIoThread(Function function)
    {
        std::packaged_task<decltype(function())()> task(std::move(function));
        auto result = task.get_future();
        asio::post(mContext, [&task] { task(); });
        return result.get();
    }

    Handler mHandler;
    asio::io_context mContext;
    // The work guard keeps run from returning while no work is queued. Stop resets it so run can
    // finish.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> mWork{mContext.get_executor()};
    tcp::acceptor mAcceptor{mContext};
    unsigned mGeneration = 0;
    // mConnections and mSessions are touched only on the io thread.
    uint64_t mConnections = 0;
    std::vector<std::weak_ptr<Session>> mSessions;
    RecorderSockets mSockets;
    // mPort is atomic because Port reads it from test threads while Listen writes it on the io
    // thread.
    std::atomic<uint16_t> mPort = 0;
    // Set while frozen: the io thread waits for it.
    std::optional<std::promise<void>> mThaw;
    std::thread mThread;
};

// The handler is kept here so that each Start builds its Impl from a copy of it.
RecorderServer::RecorderServer(Handler handler) : mHandler(std::move(handler)) {}

RecorderServer::~RecorderServer()
{
    Stop();
}

bool RecorderServer::Start(uint16_t port)
{
    // Starting twice fails. A failed Listen leaves the server unstarted, with no thread.
    if (mImpl)
        return false;
    auto impl = std::make_unique<Impl>(mHandler);
    if (!impl->Listen(port))
        return false;
    // Listen has already queued the first accept, which run picks up once the thread starts.
    impl->mThread = std::thread([context = &impl->mContext] { context->run(); });
    mImpl = std::move(impl);
    return true;
}

void RecorderServer::Stop()
{
    if (!mImpl)
        return;
    // A frozen io thread would never run the close task, so Stop thaws it first.
    Thaw();
    mImpl->RunOnIoThread([this] {
        mImpl->CloseAll();
        // With the work guard gone and every socket closed, run returns once no work remains, so
        // join can finish.
        mImpl->mWork.reset();
    });
    mImpl->mThread.join();
    mImpl.reset();
}

uint16_t RecorderServer::Port() const
{
    return mImpl ? mImpl->mPort.load() : 0;
}

void RecorderServer::GoOffline()
{
    if (mImpl)
        mImpl->RunOnIoThread([this] { mImpl->CloseAll(); });
}

bool RecorderServer::GoOnline()
{
    return mImpl &&
           mImpl->RunOnIoThread([this] { return mImpl->mAcceptor.is_open() || mImpl->Listen(mImpl->mPort); });
}

void RecorderServer::Freeze()
{
    // Freezing while already frozen does nothing.
    if (!mImpl || mImpl->mThaw)
        return;
    std::promise<void> frozen;
    mImpl->mThaw.emplace();
    // The posted handler parks the io thread on the thaw future. Freeze returns only after the
    // handler has started, so the thread is truly still. frozen is a local that is used only
    // before Freeze returns.
    asio::post(mImpl->mContext, [&frozen, thawed = mImpl->mThaw->get_future()] {
        frozen.set_value();
        thawed.wait();
    });
    frozen.get_future().wait();
}

void RecorderServer::Thaw()
{
    if (!mImpl || !mImpl->mThaw)
        return;
    // Releases the parked handler. The reset lets a later Freeze create a new promise.
    mImpl->mThaw->set_value();
    mImpl->mThaw.reset();
}

size_t RecorderServer::Push(const std::string& group, const std::string& message)
{
    if (!mImpl)
        return 0;
    return mImpl->RunOnIoThread([&] {
        auto& sockets = mImpl->mSockets.Sockets;
        std::erase_if(sockets, [](auto& weak) { return weak.expired(); });
        size_t count = 0;
        for (auto& weak : sockets) {
            auto socket = weak.lock();
            // IsOpen skips sockets whose handshake has not finished and those that have ended. The
            // count returned is of queued messages, not delivered ones.
            if (socket && socket->Group() == group && socket->IsOpen()) {
                socket->Push(message, false);
                ++count;
            }
        }
        return count;
    });
}

bool RecorderServer::WaitForSockets(const std::string& group, size_t count,
                                    std::chrono::milliseconds timeout) const
{
    if (!mImpl)
        return false;
    auto& sockets = mImpl->mSockets;
    std::unique_lock lock(sockets.Mutex);
    // The test is exact equality, so waiting for 0 waits for sockets to close. operator[] inserts
    // a zero entry for a group not seen yet.
    return sockets.Changed.wait_for(lock, timeout, [&] { return sockets.Open[group] == count; });
}

bool RecorderServer::WaitForPings(const std::string& group, size_t count,
                                  std::chrono::milliseconds timeout) const
{
    if (!mImpl)
        return false;
    auto& sockets = mImpl->mSockets;
    std::unique_lock lock(sockets.Mutex);
    // Ping counts only grow, so the test is at least count.
    return sockets.Changed.wait_for(lock, timeout, [&] { return sockets.Pings[group] >= count; });
}

std::vector<std::string> RecorderServer::SocketMessages() const
{
    if (!mImpl)
        return {};
    std::lock_guard lock(mImpl->mSockets.Mutex);
    // Returns a copy, taken under the same mutex that the socket readers append under.
    return mImpl->mSockets.Received;
}
