// The host program against the attacks that filled its slots with
// connections that may not be closed, or that pushed a new client out as soon
// as it came: new clients, each from a new address, are served meanwhile.
// The host runs with fewer descriptors than it ships with, so that a few
// hundred connections fill it as thousands would; BenchSlowBodies.sh runs the
// same attacks at full size for a minute.

#include "FloodHost.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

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
