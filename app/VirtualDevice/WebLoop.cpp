#include <app/VirtualDevice/WebSession.h>

#include <algorithm>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace VirtualDevice {

using namespace std::chrono_literals;

static constexpr auto TimerPeriod = 1000ms;
// After a failed accept: the descriptors or memory it lacked come back only
// as connections close, so trying again at once would only spin.
static constexpr auto AcceptPause = 100ms;
// Each connection may need a second descriptor, for the file it serves.
static constexpr size_t DescriptorsPerSlot = 2;
// What the rest of the process holds: the standard streams, the loop's own,
// the listener, the discovery socket, the setting files being written.
static constexpr size_t ReservedDescriptors = 32;
static constexpr rlim_t WantedDescriptors = DescriptorsPerSlot * WebServer::MaxConnections + ReservedDescriptors;
// TCP keep-alive: a peer that vanished while its connection was quiet is
// found out after the first probe and the unanswered ones that follow.
static constexpr int KeepAliveIdleSeconds = 30;
static constexpr int KeepAliveIntervalSeconds = 10;
static constexpr int KeepAliveProbes = 3;

// Raises the soft limit as far as the connections want and the hard limit
// allows; gives the limit then in force.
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

static void KeepAlive(tcp::socket& socket)
{
    beast::error_code error;
    socket.set_option(asio::socket_base::keep_alive(true), error);
    const int handle = socket.native_handle();
    setsockopt(handle, IPPROTO_TCP, TCP_KEEPIDLE, &KeepAliveIdleSeconds, sizeof KeepAliveIdleSeconds);
    setsockopt(handle, IPPROTO_TCP, TCP_KEEPINTVL, &KeepAliveIntervalSeconds, sizeof KeepAliveIntervalSeconds);
    setsockopt(handle, IPPROTO_TCP, TCP_KEEPCNT, &KeepAliveProbes, sizeof KeepAliveProbes);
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

// NOTE: a full server makes room by closing the connection that has moved
// least lately, whatever it is doing: connections held without progress
// (waiting for a request, announcing a body that does not come, sending an
// answer that is not read, a WebSocket left silent) would otherwise keep
// every new client out until they time out. Addresses beyond their share
// give way first, so that many connections from a few addresses cannot push
// out one from another. A connection younger than a progress window is not
// judged on its progress: it has not yet had the time to move, and a new
// client that has just sent its request would otherwise be the first to go.
// It gives way after those judged, and only to its own address or when its
// address is beyond its share: an address cannot keep its places by opening
// new connections as fast as they are closed. The WebSockets a
// login needs keep their places: the service sends nothing on them, nor need
// their clients, so their silence is no want of progress; they are pinged
// instead. Where there is none to close, a connection beyond the limits is
// closed at once rather than left waiting in the queue, where it would only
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
        !MakeRoom(Holding::Slot, peer, Among::Claimant))
        return;
    if (sessions.size() >= SlotLimit() && !MakeRoom(Holding::Slot, peer, Among::Everyone))
        return;
    KeepAlive(socket);
    auto session = std::make_shared<WebSession>(*this, ++lastId, std::move(socket), peer);
    sessions.emplace(lastId, session);
    ++peers[peer].connections;
    session->Start();
}

bool WebLoop::State::KeepsPlace(const WebSession& session) const
{
    if (!session.IsWebSocket() || session.Login().empty())
        return false;
    auto login = logins.find(session.Login());
    if (login == logins.end())
        return false;
    // Only as far as the kept ones: a full server asks this of every
    // connection, and one login may hold thousands.
    auto id = login->second.begin();
    for (size_t kept = 0; kept < WebServer::WebSocketsPerLogin && id != login->second.end(); ++kept, ++id) {
        if (*id == session.Id())
            return true;
    }
    return false;
}

void WebLoop::State::OpenedWebSocket(const WebSession& session)
{
    if (!session.Login().empty())
        logins[session.Login()].insert(session.Id());
}

bool WebLoop::State::MakeRoom(Holding holding, const asio::ip::address& claimant, Among among,
                              const WebSession* keep)
{
    auto held = [holding](const PeerUse& use) {
        return holding == Holding::Slot ? use.connections : use.bodies;
    };
    const size_t limit = holding == Holding::Slot ? SlotLimit() : WebServer::BodyBudget;
    // The addresses that hold some, the claimant among them: each one's fair
    // share is the limit divided among them.
    size_t holders = 0;
    for (auto& [address, use] : peers)
        holders += held(use) > 0 || address == claimant;
    if (!peers.contains(claimant))
        ++holders;
    auto beyondShare = [&](const asio::ip::address& address) {
        auto use = peers.find(address);
        return use != peers.end() && held(use->second) * holders > limit;
    };

    const auto now = WebSession::Clock::now();
    struct Candidate
    {
        bool beyond = false;
        bool judged = false;
        // Of a connection not yet judged, only when it came.
        WebProgress::Rank rank;
        // Which goes first.
        bool operator<(const Candidate& other) const
        {
            return std::tie(other.beyond, other.judged, rank) < std::tie(beyond, judged, other.rank);
        }
    };
    std::shared_ptr<WebSession> chosen;
    Candidate chosenCandidate;
    for (auto& [id, session] : sessions) {
        if (session.get() == keep || KeepsPlace(*session) ||
            (holding == Holding::Body && session->BodyHeld() == 0) ||
            (among == Among::Claimant && session->Peer() != claimant))
            continue;
        const bool beyond = among == Among::Everyone && beyondShare(session->Peer());
        const bool judged = session->Judged(now);
        // Bytes of bodies are held in memory: there a young connection goes
        // too, when no other can.
        if (holding == Holding::Slot && among == Among::Everyone && !beyond && !judged)
            continue;
        const Candidate candidate{beyond, judged,
                                  judged ? session->Progress(now) : WebProgress::Rank{0, session->Started()}};
        if (!chosen || candidate < chosenCandidate) {
            chosen = session;
            chosenCandidate = candidate;
        }
    }
    if (!chosen)
        return false;
    chosen->Close(WebSession::Ending::Reset);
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
    if (auto login = logins.find(session->second->Login()); login != logins.end()) {
        login->second.erase(id);
        if (login->second.empty())
            logins.erase(login);
    }
    sessions.erase(session);
}

void WebLoop::State::ChargeBody(const WebSession& session, size_t bytes)
{
    PeerUse& use = peers[session.Peer()];
    use.bodies += bytes;
    bodiesInFlight += bytes;
    while (use.bodies > WebServer::PeerBodyShare &&
           MakeRoom(Holding::Body, session.Peer(), Among::Claimant, &session)) {
    }
    while (bodiesInFlight > WebServer::BodyBudget &&
           MakeRoom(Holding::Body, session.Peer(), Among::Everyone, &session)) {
    }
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

bool WebLoop::Open(const std::string& address, int port, int& boundPort, std::string& failure)
{
    beast::error_code error;
    auto ip = asio::ip::make_address(address, error);
    if (error || port < 0 || port > 65535) {
        failure = error ? address + " is not an address" : "not a port number";
        return false;
    }
    const size_t descriptors = RaiseDescriptorLimit();
    mState->descriptorShare =
        descriptors > ReservedDescriptors ? (descriptors - ReservedDescriptors) / DescriptorsPerSlot : 0;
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
        failure = error.message();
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
