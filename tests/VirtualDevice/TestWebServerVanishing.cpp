// The host program's slots: as many as its descriptors hold, and given back
// by WebSockets whose peers vanished without closing them, so that what
// builds up over days of ordinary use locks no client out.

#include "FloodHost.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include <sys/wait.h>

using namespace std::chrono_literals;

namespace {

// The host's idle limit here: a WebSocket silent for half of it is pinged.
constexpr int IdleMilliseconds = 1500;
// 96 descriptors: 32 slots beside 32 for the rest of the process.
constexpr const char* ThirtyTwoSlots = "--nofile=96:96";
// Eight logins of the administrator with the four WebSockets a client of the
// device may hold open per login: 32, every one of them kept.
const std::vector<std::string> KeptWebSockets = {"--count",    "32",     "--logins", "8",
                                                 "--password", FloodPassword, "--pong"};

int Run(const std::vector<std::string>& arguments)
{
    ChildProcess command(arguments);
    std::string output;
    return command.Wait(output);
}

bool TestToolsRequired()
{
    const char* required = std::getenv("PARLON_REQUIRE_TEST_TOOLS");
    return required && std::string(required) == "1";
}

// A network namespace of this test's own, joined to this one by a veth pair:
// HostAddress here, PeerAddress there, from 198.18.0.0/15, the range kept for
// such tests, by the process id so that copies of the test running at once
// do not meet.
class Namespace
{
public:
    Namespace()
    {
        const int base = (getpid() % 32768) * 4;
        const std::string prefix = "198." + std::to_string(18 + (base >> 16)) + "." +
                                   std::to_string((base >> 8) & 255) + ".";
        hostAddress = prefix + std::to_string((base & 255) + 1);
        peerAddress = prefix + std::to_string((base & 255) + 2);
        const std::string id = std::to_string(getpid());
        name = "parlonvd" + id;
        hostEnd = "pvd" + id + "h";
        peerEnd = "pvd" + id + "n";
        mMade = Run({"ip", "netns", "add", name}) == 0;
        ready = mMade && Run({"ip", "link", "add", hostEnd, "type", "veth", "peer", "name", peerEnd}) == 0 &&
                Run({"ip", "link", "set", peerEnd, "netns", name}) == 0 &&
                Run({"ip", "addr", "add", hostAddress + "/30", "dev", hostEnd}) == 0 &&
                Run({"ip", "link", "set", hostEnd, "up"}) == 0 &&
                Run({"ip", "-n", name, "addr", "add", peerAddress + "/30", "dev", peerEnd}) == 0 &&
                Run({"ip", "-n", name, "link", "set", peerEnd, "up"}) == 0;
    }
    // Deleting the namespace deletes the pair with its end there.
    ~Namespace()
    {
        if (mMade)
            Run({"ip", "netns", "del", name});
    }
    Namespace(const Namespace&) = delete;
    Namespace& operator=(const Namespace&) = delete;

    // Every packet to the peer is lost from now on, and the peer never hears.
    bool DropPackets() { return Run({"ip", "-n", name, "link", "set", peerEnd, "down"}) == 0; }

    std::string name, hostEnd, peerEnd, hostAddress, peerAddress;
    bool ready = false;

private:
    bool mMade = false;
};

// Far above the idle limit, yet below the minute in which TCP keep-alive
// alone would find a peer whose packets are lost.
constexpr auto VanishingWatchdog = 20s;

// A new client from the next unused address until one is served, at most
// for the watchdog's time; the time that took.
std::chrono::duration<double> UntilANewClientIsServed(int port, const std::string& server, int& next)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(PollUntil(
        [&] { return VisitAsNewClient(port, "127.1.1." + std::to_string(++next), server).Served(); },
        VanishingWatchdog))
        << "no new client was served";
    return std::chrono::steady_clock::now() - start;
}

// With 32 slots, the peer's 32 kept WebSockets, answering pings, keep every
// new client out for as long as they are there. Then the peer vanishes
// without a word: its WebSockets are pinged, answer nothing, and close within
// the idle limit, and new clients are served again.
void VanishingPeersGiveTheirPlacesBack(Host& host, ChildProcess& attacker, const std::string& server,
                                       const std::function<bool()>& vanish)
{
    ASSERT_EQ(attacker.ReadLine(), "attacking");
    int next = 0;
    ASSERT_TRUE(PollUntil([&] { return !VisitAsNewClient(host.Port(), "127.1.1." + std::to_string(++next), server).Served(); }))
        << "the peer's WebSockets did not fill the host";
    // Alive, they outlast two idle limits: pings answered keep them.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * IdleMilliseconds));
    EXPECT_FALSE(VisitAsNewClient(host.Port(), "127.1.1." + std::to_string(++next), server).Served());

    ASSERT_TRUE(vanish());
    const auto took = UntilANewClientIsServed(host.Port(), server, next);
    std::printf("a new client was served %.1f s after the peer vanished (idle limit %.1f s)\n", took.count(),
                IdleMilliseconds / 1000.0);
    testing::Test::RecordProperty("ServedAfterVanishingSeconds", std::to_string(took.count()));
}

} // namespace

TEST(VanishingPeers, AStoppedProcessGivesItsWebSocketsPlacesBack)
{
    Host host({"prlimit", ThirtyTwoSlots, "env", "PARLON_SDK_IDLE_MS=" + std::to_string(IdleMilliseconds),
               "XDG_DATA_HOME=" + MakeTestFolder("data")});
    ASSERT_GT(host.Port(), 0);
    ASSERT_EQ(CreateDevice(host.Port()), 200);
    std::vector<std::string> arguments = {"python3", SLOW_BODY_ATTACK, std::to_string(host.Port()), "websockets",
                                          "60", "2"};
    arguments.insert(arguments.end(), KeptWebSockets.begin(), KeptWebSockets.end());
    ChildProcess attacker(arguments);
    VanishingPeersGiveTheirPlacesBack(host, attacker, "127.0.0.1",
                                      [&] { return kill(attacker.Pid(), SIGSTOP) == 0; });
}

TEST(VanishingPeers, APeerWhosePacketsAreLostGivesItsWebSocketsPlacesBack)
{
    Namespace space;
    if (!space.ready) {
        if (TestToolsRequired())
            FAIL() << "no network namespace with a veth pair could be made (ip netns needs root)";
        GTEST_SKIP() << "no network namespace with a veth pair could be made (ip netns needs root)";
    }
    Host host({"prlimit", ThirtyTwoSlots, "env", "PARLON_SDK_IDLE_MS=" + std::to_string(IdleMilliseconds),
               "XDG_DATA_HOME=" + MakeTestFolder("data")},
              space.hostAddress);
    ASSERT_GT(host.Port(), 0);
    ASSERT_EQ(CreateDevice(host.Port(), space.hostAddress), 200);
    std::vector<std::string> arguments = {"ip",          "netns",           "exec",
                                          space.name,    "python3",         SLOW_BODY_ATTACK,
                                          std::to_string(host.Port()), "websockets", "60",
                                          "1",           "--server",        space.hostAddress,
                                          "--source",    space.peerAddress};
    arguments.insert(arguments.end(), KeptWebSockets.begin(), KeptWebSockets.end());
    ChildProcess attacker(arguments);
    VanishingPeersGiveTheirPlacesBack(host, attacker, space.hostAddress, [&] { return space.DropPackets(); });
}

// The host takes as many slots as its descriptors hold: given a soft limit
// of 256 and a hard one of 2080, it raises the soft one, and with two
// descriptors for each slot beside 32 for the rest of the process it holds
// 1024 connections. At that many none is closed; one more makes one go.
TEST(HostSlots, AreAsManyAsTheDescriptorLimitHolds)
{
    // Idle connections that stay however slow the machine.
    Host host({"prlimit", "--nofile=256:2080", "env", "PARLON_SDK_IDLE_MS=600000",
               "XDG_DATA_HOME=" + MakeTestFolder("data")});
    ASSERT_GT(host.Port(), 0);
    std::ifstream limits("/proc/" + std::to_string(host.Pid()) + "/limits");
    std::string line;
    while (std::getline(limits, line) && line.rfind("Max open files", 0) != 0) {
    }
    EXPECT_EQ(line.substr(0, 60), "Max open files            2080                 2080         ");
    ASSERT_EQ(CreateDevice(host.Port()), 200);

    const int slots = 1024;
    std::vector<std::unique_ptr<HttpClient>> idle;
    for (int i = 0; i < slots; ++i)
        idle.push_back(std::make_unique<HttpClient>(host.Port(), "127.2.0." + std::to_string(1 + i % 32)));
    ASSERT_TRUE(PollUntil([&] { return Seen(HeldConnections(host.Port()), slots); }));
    auto closed = [&] {
        return std::count_if(idle.begin(), idle.end(), [](auto& client) { return client->HasInput(); });
    };
    EXPECT_EQ(closed(), 0);

    // One past the slots, once they have had their window.
    std::this_thread::sleep_for(1100ms);
    const NewClientVisit visit = VisitAsNewClient(host.Port(), "127.2.1.1");
    EXPECT_TRUE(visit.Served()) << visit.login << " " << visit.deviceInfo;
    EXPECT_TRUE(PollUntil([&] { return Seen(closed(), 1); }));
}
