// The service's host program under floods of idle connections, large bodies
// and slow bodies from loopback, each bounded in count and time: it stays
// quiet and small, and keeps serving new clients.

#include <app/VirtualDevice/AdminPassword.h>

#include "FloodHost.h"
#include "ServiceHelpers.h"
#include "WebClient.h"
#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;


// With fewer descriptors than idle connections, the server neither spins
// on accepts that fail nor leaves the connections it cannot take in front
// of later clients: it refuses them, and serves a new client as soon as one
// of those it holds closes. The clients come from four addresses, so that
// the descriptors, not the per-peer limit, decide.
TEST(WebServerFloods, OutOfDescriptorsItStaysQuietAndServesOnceAConnectionCloses)
{
    Host host({"prlimit", "--nofile=64:64"});
    ASSERT_GT(host.Port(), 0);
    std::vector<std::unique_ptr<HttpClient>> idle;
    for (int i = 0; i < 120; ++i)
        idle.push_back(std::make_unique<HttpClient>(host.Port(), LoopbackAddress(i % 4)));

    std::this_thread::sleep_for(1s);
    const auto before = host.ProcessorTime();
    std::this_thread::sleep_for(5s);
    const auto used = host.ProcessorTime() - before;
    RecordProperty("ProcessorSecondsIn5s", std::to_string(used.count()));
    EXPECT_LT(used.count(), 0.5) << "seconds of processor time in 5 s";

    auto refused = std::partition(idle.begin(), idle.end(), [](auto& client) { return !client->HasInput(); });
    EXPECT_GT(idle.end() - refused, 0) << "no connection was refused: the limit was not reached";
    ASSERT_GT(refused - idle.begin(), 0);
    HttpClient& held = *idle.front();
    EXPECT_EQ(held.Request("GET", "/VirtualDevice/List").status, 200);
    idle.front().reset();
    EXPECT_TRUE(PollUntil([&] {
        return HttpClient(host.Port(), LoopbackAddress(4)).Request("GET", "/VirtualDevice/List").status ==
               200;
    }));
}

// 200 connections send 3 MiB bodies at once, half to an operation that takes
// a body, half to one that does not: neither kind is held in memory. (A
// build without sanitizers starts at about 9 MB; this bound keeps it under 50.)
TEST(WebServerFloods, LargeBodiesOnManyConnectionsKeepTheServerSmall)
{
    // Freed memory that AddressSanitizer holds back to catch late uses would
    // count as resident: without that quarantine the figure is the server's own.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(sanitizer ? sanitizer : "") + ":quarantine_size_mb=0").c_str(), 1);
    Host host;
    ASSERT_GT(host.Port(), 0);
    const size_t before = host.PeakResidentSize();
    const size_t connections = 200, chunk = 64 * 1024, chunks = 48;
    std::vector<std::unique_ptr<HttpClient>> clients;
    for (size_t i = 0; i < connections; ++i) {
        clients.push_back(std::make_unique<HttpClient>(host.Port(), LoopbackAddress(int(i % 8))));
        const char* target = i % 2 ? "/VirtualDevice/List" : "/VirtualDevice/Create";
        clients.back()->SendRaw(std::string("POST ") + target +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                "Content-Length: " +
                                std::to_string(chunk * chunks) + "\r\n\r\n");
    }
    const std::string block(chunk, 'x');
    for (size_t round = 0; round < chunks; ++round) {
        for (size_t i = 1; i < connections; i += 2)
            clients[i]->SendRaw(block);
    }
    for (size_t i = 0; i < connections; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(clients[i]->ReadAnswer().status, i % 2 ? 200 : 413);
    }
    const size_t peak = host.PeakResidentSize();
    RecordProperty("ResidentBytesBefore", std::to_string(before));
    RecordProperty("PeakResidentBytes", std::to_string(peak));
    EXPECT_LT(peak - before, size_t(40) << 20)
        << "bytes resident before: " << before << ", at the peak: " << peak;
    EXPECT_EQ(HttpClient(host.Port()).Request("GET", "/VirtualDevice/List").status, 200);
}

// The slow-body attacks of slow_body_attack.py, a few seconds each: 64
// Logins from two addresses whose 64 KiB bodies come a byte a second, or 256
// requests from eight addresses announcing bodies that no operation takes,
// sent as slowly. Meanwhile five new clients, each from a new address, log in
// and are served. (BenchSlowBodies.sh runs these and the other attacks for longer.)
class SlowBodies : public testing::TestWithParam<const char*>
{
};

TEST_P(SlowBodies, NewClientsLogInAndAreServedDuringTheAttack)
{
    Host host({"env", "XDG_DATA_HOME=" + MakeTestFolder("data")});
    ASSERT_GT(host.Port(), 0);
    ASSERT_EQ(Curl(host.Port(), "/VirtualDevice/Create", R"({"Name":"Attacked"})").status, 200);
    ChildProcess attack({"python3", SLOW_BODY_ATTACK, std::to_string(host.Port()), GetParam(), "30"});
    ASSERT_EQ(attack.ReadLine(), "attacking");

    for (int i = 1; i <= 5; ++i) {
        const std::string from = "127.1.0." + std::to_string(i);
        SCOPED_TRACE(from);
        const NewClientVisit visit = VisitAsNewClient(host.Port(), from);
        EXPECT_EQ(visit.login, 200);
        EXPECT_EQ(visit.deviceInfo, 200);
        std::printf("%s attack: a new client from %s: Login %d, GetDeviceInfo %d, after %.1f ms\n", GetParam(),
                    from.c_str(), visit.login, visit.deviceInfo, visit.milliseconds);
        RecordProperty("ServedMs_" + from, std::to_string(visit.milliseconds));
        // The watchdog, far above the second that the server promises.
        EXPECT_LT(visit.milliseconds, 10000.0);
        std::this_thread::sleep_for(1s); // the next client comes later in the attack
    }
}

INSTANTIATE_TEST_SUITE_P(Attacks, SlowBodies, testing::Values("login", "discard"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });
