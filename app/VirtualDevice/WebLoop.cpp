#include <app/VirtualDevice/WebSession.h>

#include <algorithm>
#include <sys/resource.h>

namespace VirtualDevice {

using namespace std::chrono_literals;

static constexpr auto TimerPeriod = 1000ms;
// After a failed accept: the descriptors or memory it lacked come back only
// as connections close, so trying again at once would only spin.
static constexpr auto AcceptPause = 100ms;
// Enough for every connection with a file it serves, and more; not beyond,
// as code elsewhere in the process may still use select().
static constexpr rlim_t WantedDescriptors = 4096;

// Raises the soft limit as far as wanted and allowed; gives the limit then in force.
static size_t RaiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return WantedDescriptors;
    if (limit.rlim_cur < WantedDescriptors) {
        rlimit raised = limit;
        raised.rlim_cur = std::min(limit.rlim_max, WantedDescriptors);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return size_t(std::min(limit.rlim_cur, WantedDescriptors));
}

void WebLoop::State::Accept()
{
    acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor.is_open())
            return;
        if (error) {
            acceptPause.expires_after(AcceptPause);
            acceptPause.async_wait([this](beast::error_code paused) {
                if (!paused)
                    Accept();
            });
            return;
        }
        Admit(std::move(socket));
        Accept();
    });
}

// NOTE: a full server makes room by closing the connection that has stalled
// longest (of the same peer when that peer is at its limit): connections held
// without progress from many addresses would otherwise keep every new client
// out until they time out. A connection beyond the limits with none to close
// is closed at once rather than left waiting in the queue, where it would only
// stand in front of later clients.
void WebLoop::State::Admit(tcp::socket socket)
{
    beast::error_code error;
    asio::ip::address peer = socket.remote_endpoint(error).address();
    if (error)
        return;
    if (peer.is_v6() && peer.to_v6().is_v4_mapped())
        peer = asio::ip::make_address_v4(asio::ip::v4_mapped, peer.to_v6());
    auto use = peers.find(peer);
    if (use != peers.end() && use->second.connections >= maxConnectionsPerPeer &&
        !CloseStalled(Holding::Slot, &peer))
        return;
    if (sessions.size() >= std::min(maxConnections, descriptorShare) && !CloseStalled(Holding::Slot, nullptr))
        return;
    auto session = std::make_shared<WebSession>(*this, ++lastId, std::move(socket), peer);
    sessions.emplace(lastId, session);
    ++peers[peer].connections;
    session->Start();
}

bool WebLoop::State::CloseStalled(Holding holding, const asio::ip::address* peer)
{
    const auto now = WebSession::Clock::now();
    std::shared_ptr<WebSession> longest;
    WebSession::Clock::time_point longestSince;
    for (auto& [id, session] : sessions) {
        if ((peer && session->Peer() != *peer) || (holding == Holding::Body && !session->IsReadingBody()))
            continue;
        auto since = session->StalledSince(now);
        if (since && (!longest || *since < longestSince)) {
            longest = session;
            longestSince = *since;
        }
    }
    if (!longest)
        return false;
    longest->Close();
    return true;
}

// Ticks keep to a fixed schedule; ticks missed while the loop did not run
// are skipped rather than fired in a burst.
void WebLoop::State::ArmTimer()
{
    timer.expires_at(nextTick);
    timer.async_wait([this](beast::error_code error) {
        if (error)
            return;
        server.TimerCallBack();
        auto now = std::chrono::steady_clock::now();
        do
            nextTick += TimerPeriod;
        while (nextTick <= now);
        ArmTimer();
    });
}

void WebLoop::State::Closed(WebConnectionId id)
{
    server.ConnectionClosed(id);
    auto session = sessions.find(id);
    if (session == sessions.end())
        return;
    auto use = peers.find(session->second->Peer());
    if (use != peers.end() && --use->second.connections == 0)
        peers.erase(use);
    sessions.erase(session);
}

bool WebLoop::State::ReserveBody(const asio::ip::address& peer, size_t size)
{
    PeerUse& use = peers[peer];
    while (size > WebServer::PeerBodyShare - use.bodies) {
        if (!CloseStalled(Holding::Body, &peer))
            return false;
    }
    while (size > WebServer::BodyBudget - bodiesInFlight) {
        if (!CloseStalled(Holding::Body, nullptr))
            return false;
    }
    use.bodies += size;
    bodiesInFlight += size;
    return true;
}

void WebLoop::State::ReleaseBody(const asio::ip::address& peer, size_t size)
{
    bodiesInFlight -= size;
    if (auto use = peers.find(peer); use != peers.end())
        use->second.bodies -= size;
}

WebLoop::WebLoop(WebServer& server) : mState(std::make_unique<State>(server))
{
    mState->nextTick = std::chrono::steady_clock::now() + TimerPeriod;
    mState->ArmTimer();
}

WebLoop::~WebLoop() = default;

bool WebLoop::Open(const std::string& address, int port, int& boundPort)
{
    beast::error_code error;
    auto ip = asio::ip::make_address(address, error);
    if (error || port < 0 || port > 65535)
        return false;
    mState->descriptorShare = RaiseDescriptorLimit() / 2;
    auto& acceptor = mState->acceptor;
    acceptor.close(error);
    mState->acceptPause.cancel();
    tcp::endpoint endpoint(ip, static_cast<unsigned short>(port));
    acceptor.open(endpoint.protocol(), error);
    if (!error)
        acceptor.set_option(asio::socket_base::reuse_address(true), error);
    if (!error)
        acceptor.bind(endpoint, error);
    if (!error)
        acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        acceptor.close(error);
        return false;
    }
    boundPort = acceptor.local_endpoint(error).port();
    mState->Accept();
    return true;
}

bool WebLoop::IsListening() const
{
    return mState->acceptor.is_open();
}

void WebLoop::SetIdleTimeout(std::chrono::milliseconds timeout)
{
    mState->idleTimeout = timeout;
}

void WebLoop::SetConnectionLimits(size_t total, size_t perPeer)
{
    mState->maxConnections = total;
    mState->maxConnectionsPerPeer = perPeer;
}

void WebLoop::RunPass(std::chrono::milliseconds duration)
{
    if (mState->context.stopped())
        mState->context.restart();
    mState->context.run_for(duration);
}

size_t WebLoop::ConnectionCount() const
{
    return mState->sessions.size() + (mState->acceptor.is_open() ? 1 : 0);
}

void WebLoop::CloseAll()
{
    beast::error_code error;
    mState->acceptor.close(error);
    mState->acceptPause.cancel();
    auto sessions = mState->sessions;
    for (auto& [id, session] : sessions)
        session->Close();
}

} // namespace VirtualDevice
