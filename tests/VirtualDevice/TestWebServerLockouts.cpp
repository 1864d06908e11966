// The host program against the attacks that filled its slots with
// connections that may not be closed, or that pushed a new client out as soon
// as it came: new clients, each from a new address, are served meanwhile.
// The host runs with fewer descriptors than it ships with, so that a few
// hundred connections fill it as thousands would; BenchSlowBodies.sh runs the
// same attacks at full size for a minute.

#include "FloodHost.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

struct Lockout
{
    const char* name;
    const char* kind; // of slow_body_attack.py
    int addresses;
    // The host's descriptors: two for each slot beside 32 for the rest of
    // the process.
    int descriptors;
    std::vector<std::string> options;
    int newClients;
    std::chrono::milliseconds between;
};

// 256 status WebSockets of one login, silent, from 8 and from 16 addresses,
// against 128 slots. A client of the device opens four per login at most:
// the rest count like any connection, and the attacker, who opens again at
// once every one that is closed, cannot keep them.
const std::vector<std::string> WebSockets = {"--count", "256", "--password", FloodPassword};
// Readers of a large file at 4 KB a second from 8 addresses fill 256 slots,
// and 200 new connections a second, each from the next of a pool of 260 or
// 512 addresses, read it too: every address holds about its share, so
// progress alone decides, and a new client has moved little when the next
// connection comes. It is not judged on that before it has had a window.
const Lockout LockoutCases[] = {
    {"WebSocketsFrom8Addresses", "websockets", 8, 288, WebSockets, 4, 500ms},
    {"WebSocketsFrom16Addresses", "websockets", 16, 288, WebSockets, 4, 500ms},
    {"ChurnFromAPoolOf260", "churn", 8, 544, {"--pool", "260"}, 10, 300ms},
    {"ChurnFromAPoolOf512", "churn", 8, 544, {"--pool", "512"}, 10, 300ms},
};

void PrintTo(const Lockout& attack, std::ostream* out)
{
    *out << attack.name;
}

class Lockouts : public testing::TestWithParam<Lockout>
{
};

} // namespace

TEST_P(Lockouts, NewClientsAreServedDuringTheAttack)
{
    const Lockout& attack = GetParam();
    const std::string folder = MakeTestFolder("work");
    {
        std::ofstream large(folder + "/large.bin", std::ios::binary);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 8; ++i)
            large << block;
    }
    const std::string descriptors = std::to_string(attack.descriptors);
    Host host({"prlimit", "--nofile=" + descriptors + ":" + descriptors, "env", "-C", folder,
               "XDG_DATA_HOME=" + MakeTestFolder("data")});
    ASSERT_GT(host.Port(), 0);
    ASSERT_EQ(CreateDevice(host.Port()), 200);
    std::vector<std::string> arguments = {"python3", SLOW_BODY_ATTACK, std::to_string(host.Port()), attack.kind,
                                          "60", std::to_string(attack.addresses)};
    arguments.insert(arguments.end(), attack.options.begin(), attack.options.end());
    ChildProcess attacker(arguments);
    ASSERT_EQ(attacker.ReadLine(), "attacking");
    // The attack under way: the slots filled, the first of those held to
    // make room have had their window.
    std::this_thread::sleep_for(1500ms);

    for (int i = 1; i <= attack.newClients; ++i) {
        const std::string from = "127.1.0." + std::to_string(i);
        SCOPED_TRACE(from);
        const NewClientVisit visit = VisitAsNewClient(host.Port(), from);
        EXPECT_EQ(visit.login, 200);
        EXPECT_EQ(visit.deviceInfo, 200);
        std::printf("%s: a new client from %s: Login %d, GetDeviceInfo %d, after %.1f ms\n", attack.name,
                    from.c_str(), visit.login, visit.deviceInfo, visit.milliseconds);
        RecordProperty("ServedMs_" + from, std::to_string(visit.milliseconds));
        // The watchdog, far above the second that the server promises.
        EXPECT_LT(visit.milliseconds, 10000.0);
        std::this_thread::sleep_for(attack.between);
    }
}

INSTANTIATE_TEST_SUITE_P(Attacks, Lockouts, testing::ValuesIn(LockoutCases),
                         [](const testing::TestParamInfo<Lockout>& info) { return std::string(info.param.name); });

namespace {

// A connection from that address with its descriptor alone (no loop of its
// own), so that a test may hold thousands.
class BareConnection
{
public:
    BareConnection(int port, const std::string& from)
    {
        mSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &address.sin_addr);
        if (mSocket < 0 || bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return;
        address.sin_port = htons(uint16_t(port));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        mConnected = connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        const timeval timeout{20, 0};
        setsockopt(mSocket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~BareConnection()
    {
        if (mSocket >= 0)
            close(mSocket);
    }
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;

    // Sends the request and reads the head of the answer; its status, 0 for none.
    int Ask(const std::string& request)
    {
        if (!mConnected || send(mSocket, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            return 0;
        std::string head;
        char byte = 0;
        while (head.find("\r\n\r\n") == std::string::npos && recv(mSocket, &byte, 1, 0) == 1)
            head += byte;
        return head.size() > 12 && head.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(head.c_str() + 9) : 0;
    }

private:
    int mSocket = -1;
    bool mConnected = false;
};

// The host's processor time while new clients come to it full, each from an
// address of its own and held, so that each closes one of those that fill it.
std::chrono::duration<double> AdmittingCosts(const Host& host, int newClients, const std::string& prefix)
{
    std::vector<std::unique_ptr<BareConnection>> clients;
    const auto before = host.ProcessorTime();
    for (int i = 0; i < newClients; ++i) {
        clients.push_back(std::make_unique<BareConnection>(host.Port(), prefix + std::to_string(1 + i)));
        EXPECT_EQ(clients.back()->Ask("GET /VirtualDevice/List HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"), 200);
    }
    return host.ProcessorTime() - before;
}

} // namespace

// A full host looks at every connection it holds for each one it admits, and
// asks of each WebSocket whether it is among the few its login keeps. One
// login's WebSockets by the thousand weigh no more in that than as many idle
// connections: admitting new clients past 3,072 of them takes about the
// processor time it takes past 3,072 idle ones, in the same host, not some
// thirty times as much, as when it looked through all the login's
// WebSockets for each.
TEST(LockoutCosts, ALoginsThousandsOfWebSocketsWeighNoMoreThanIdleConnections)
{
    // This process holds a descriptor for each connection, given back with
    // its limit at the end.
    struct RaisedDescriptorLimit
    {
        RaisedDescriptorLimit()
        {
            getrlimit(RLIMIT_NOFILE, &before);
            rlimit raised = before;
            raised.rlim_cur = raised.rlim_max;
            setrlimit(RLIMIT_NOFILE, &raised);
        }
        ~RaisedDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &before); }
        rlimit before{};
    } raised;
    const int slots = 3072, newClients = 100;
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GE(limit.rlim_cur, rlim_t(slots + newClients + 64)) << "too few descriptors for the test";

    // Two descriptors for each slot beside 32 for the rest of the process.
    Host host({"prlimit", "--nofile=" + std::to_string(2 * slots + 32) + ":" + std::to_string(2 * slots + 32), "env",
               "PARLON_SDK_IDLE_MS=600000", "XDG_DATA_HOME=" + MakeTestFolder("data")});
    ASSERT_GT(host.Port(), 0);
    ASSERT_EQ(CreateDevice(host.Port()), 200);
    std::string token;
    {
        HttpClient client(host.Port());
        ASSERT_EQ(LogIn(client, token), 200);
    }
    // 32 from each address, its limit.
    auto fill = [&](const std::string& request, int status) {
        std::vector<std::unique_ptr<BareConnection>> held;
        for (int i = 0; i < slots; ++i) {
            held.push_back(
                std::make_unique<BareConnection>(host.Port(), "127.4." + std::to_string(i / 32 / 250) + "." +
                                                                  std::to_string(1 + i / 32 % 250)));
            if (!request.empty()) {
                EXPECT_EQ(held.back()->Ask(request), status);
            }
        }
        EXPECT_TRUE(PollUntil([&] { return Seen(HeldConnections(host.Port()), slots); }));
        return held;
    };

    auto sockets = fill("GET /Device/StatusMonitor?Token=" + token +
                            " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
                        101);
    const auto pastWebSockets = AdmittingCosts(host, newClients, "127.5.0.");
    sockets.clear();
    ASSERT_TRUE(PollUntil([&] { return Seen(HeldConnections(host.Port()), 0); }));

    auto idle = fill("", 0);
    const auto pastIdle = AdmittingCosts(host, newClients, "127.5.1.");
    std::printf("processor time admitting %d new clients past %d WebSockets of one login: %.2f s, past as "
                "many idle connections: %.2f s\n",
                newClients, slots, pastWebSockets.count(), pastIdle.count());
    RecordProperty("PastWebSocketsSeconds", std::to_string(pastWebSockets.count()));
    RecordProperty("PastIdleSeconds", std::to_string(pastIdle.count()));
    // Far from either: the clock ticks in hundredths.
    EXPECT_LT(pastWebSockets.count(), 6 * std::max(pastIdle.count(), 0.05));
}
