// Request bodies on the web server: the bytes that have come share one
// budget, of which one address holds only its share; a full budget closes
// the body that has moved least lately; a body must come within its time;
// and bodies that many connections announce, or send just fast enough, lock
// no new client out.

#include "EchoTarget.h"
#include "WebClient.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace VirtualDevice;
using namespace std::chrono_literals;

namespace {

// The limits as the README gives them: bodies of up to 64 KiB, 4 MiB of them
// held at once (64 such bodies), 512 KiB of those from one address (8).
constexpr size_t FullLength = 64 * 1024;
constexpr size_t BodiesInBudget = 64;
constexpr size_t BodiesInShare = 8;
// A body of the limit's size is due 6 s after its header (2 s of grace, then
// 16 KiB a second): what makes room for others must come well before.
constexpr auto BeforeBodiesAreDue = 3s;

std::string Head(size_t length)
{
    return "POST /Echo/Size HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n";
}

std::string SizeOf(size_t length)
{
    return R"({"Size":)" + std::to_string(length) + "}";
}

using Clients = std::vector<std::unique_ptr<HttpClient>>;

// A client from that address that has announced a body of the limit's size
// and sent that many bytes of it.
std::unique_ptr<HttpClient> Hold(int port, const std::string& from, size_t sent)
{
    auto client = std::make_unique<HttpClient>(port, from);
    client->SendRaw(Head(FullLength) + std::string(sent, 'x'));
    return client;
}

// The clients that the server answered or closed.
std::ptrdiff_t Answered(const Clients& clients)
{
    return std::count_if(clients.begin(), clients.end(), [](auto& client) { return client->HasInput(); });
}

testing::AssertionResult AllDelivered(const Clients& clients)
{
    return Seen(
        std::count_if(clients.begin(), clients.end(), [](auto& client) { return client->Delivered(); }),
        clients.size());
}

// What a new client from that address is answered for a body of that length.
std::string Post(int port, const std::string& from, size_t length)
{
    return HttpClient(port, from).Request("POST", "/Echo/Size", std::string(length, 'x')).body;
}

// Sends the last byte of each body held a byte short: the number answered
// in full. Those that the server closed get no answer.
int Finish(Clients& holders)
{
    int served = 0;
    for (auto& holder : holders) {
        if (holder->HasInput()) {
            EXPECT_FALSE(holder->ReadAnswer().received) << "a body closed to make room was answered";
            continue;
        }
        holder->SendRaw("x");
        served += holder->ReadAnswer().body == SizeOf(FullLength);
    }
    return served;
}

// Once the holders' bodies, each a byte short, have all come, a body of the
// bytes they lack fits beside them and one of a byte more closes one of
// them, whose client gets no answer; the others are read to the end. The
// bodies come from new clients from the addresses that `from` gives.
void FitsThenClosesOne(int port, Clients& holders, const std::function<std::string()>& from)
{
    const size_t room = holders.size();
    ASSERT_TRUE(PollUntil([&] { return AllDelivered(holders); }));
    EXPECT_EQ(Post(port, from(), room), SizeOf(room));
    EXPECT_EQ(Answered(holders), 0) << "a body was closed for one that fitted";
    EXPECT_TRUE(PollUntil(
        [&] {
            EXPECT_EQ(Post(port, from(), room + 1), SizeOf(room + 1));
            return Answered(holders) >= 1;
        },
        BeforeBodiesAreDue));
    EXPECT_EQ(Answered(holders), 1);
    EXPECT_EQ(Finish(holders), int(holders.size()) - 1);
}

} // namespace

class WebServerBodies : public EchoServerTest
{
};

// The budget counts what has come, not what is announced: 64 bodies all but
// their last byte leave room for 64 bytes more, and one byte beyond that
// closes one of them.
TEST_F(WebServerBodies, TheBudgetCountsTheBytesThatHaveCome)
{
    Clients holders;
    for (size_t i = 0; i < BodiesInBudget; ++i)
        holders.push_back(Hold(port, "127.0.0." + std::to_string(2 + i % 8), FullLength - 1));
    int newcomer = 0;
    FitsThenClosesOne(port, holders, [&] { return "127.0.1." + std::to_string(++newcomer); });
}

// One address holds bodies up to its share of the budget and no more, while
// another is still read; beyond it, one of its own bodies makes room.
TEST_F(WebServerBodies, OneAddressHoldsOnlyItsShareOfTheBudget)
{
    Clients holders;
    for (size_t i = 0; i < BodiesInShare; ++i)
        holders.push_back(Hold(port, "127.0.0.2", FullLength - 1));
    EXPECT_EQ(Post(port, "127.0.0.3", FullLength), SizeOf(FullLength));
    FitsThenClosesOne(port, holders, [] { return std::string("127.0.0.2"); });
}

// Room is made by closing the body that has moved least lately, not the one
// that holds least: seven bodies from one address that stopped a byte short
// some seconds ago, and one that keeps coming a KiB at a time; a new body
// from the same address, beyond its share, closes one of the seven.
TEST_F(WebServerBodies, RoomIsMadeByTheBodyThatHasMovedLeastLately)
{
    Clients holders;
    for (size_t i = 0; i < BodiesInShare - 1; ++i)
        holders.push_back(Hold(port, "127.0.0.2", FullLength - 1));
    auto trickling = Hold(port, "127.0.0.2", 0);
    std::atomic<bool> sending{true};
    size_t trickled = 0;
    std::thread sender([&] {
        for (; sending; trickled += 1024) {
            trickling->SendRaw(std::string(1024, 'x'));
            std::this_thread::sleep_for(100ms);
        }
    });
    // NOTE: what the still ones moved counts as recent for up to two seconds.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(Post(port, "127.0.0.2", FullLength), SizeOf(FullLength));
    sending = false;
    sender.join();
    EXPECT_FALSE(trickling->HasInput()) << "the body that keeps coming was closed";
    EXPECT_EQ(Answered(holders), 1);
    trickling->SendRaw(std::string(FullLength - trickled, 'x'));
    EXPECT_EQ(trickling->ReadAnswer().body, SizeOf(FullLength));
    EXPECT_EQ(Finish(holders), int(BodiesInShare) - 2);
}

// A body that does not come ends its connection without an answer once all
// of it is due, long before the connection would count as idle.
TEST_F(WebServerBodies, ABodyThatDoesNotComeEndsItsConnection)
{
    HttpClient client(port);
    client.SendRaw(Head(1));
    ASSERT_TRUE(PollUntil([&] { return client.HasInput(); }, 20s));
    EXPECT_FALSE(client.ReadAnswer().received);
}

// Connections from 8 or from 16 addresses, each far from its share, that
// announce bodies of the limit's size and send nothing (all within their
// grace for the test's length), or send them just faster than the rate a body
// must keep: new clients, each from a new address, are read and answered
// meanwhile, also when the attackers hold every slot. The attacks run side by
// side, each against a server of its own.
TEST(WebServerBodyFloods, BodiesAnnouncedOrComingJustFastEnoughLockNoNewClientOut)
{
    constexpr size_t Slots = WebServer::MaxConnections, PerPeer = WebServer::MaxConnectionsPerPeer;
    constexpr size_t JustOverTheRate = WebServer::MinBodyRate + 1024;
    struct Attack
    {
        const char* name;
        int addresses;
        int perAddress;
        size_t bytesPerSecond;
        size_t slots;
        size_t slotsPerAddress;
    };
    const Attack attacks[] = {
        {"silent bodies from 8 addresses", 8, 8, 0, Slots, PerPeer},
        {"silent bodies from 16 addresses", 16, 4, 0, Slots, PerPeer},
        {"bodies just over the rate from 8 addresses", 8, 8, JustOverTheRate, Slots, PerPeer},
        {"bodies just over the rate from 16 addresses", 16, 4, JustOverTheRate, Slots, PerPeer},
        {"silent bodies in every slot", 8, 8, 0, 64, 8},
    };
    auto run = [](const Attack& attack) {
        SCOPED_TRACE(attack.name);
        EchoServer server(attack.slots, attack.slotsPerAddress);
        Clients attackers;
        for (int i = 0; i < attack.addresses * attack.perAddress; ++i)
            attackers.push_back(
                Hold(server.Port(), "127.0.2." + std::to_string(1 + i % attack.addresses), 0));
        std::atomic<bool> attacking{true};
        std::thread sender([&] {
            while (attacking && attack.bytesPerSecond) {
                for (auto& attacker : attackers)
                    attacker->SendRaw(std::string(attack.bytesPerSecond / 10, 'x'));
                std::this_thread::sleep_for(100ms);
            }
        });
        for (int i = 1; i <= 4; ++i) {
            const std::string from = "127.1.0." + std::to_string(i);
            EXPECT_EQ(Post(server.Port(), from, 100), SizeOf(100)) << "a new client from " << from;
            std::this_thread::sleep_for(250ms);
        }
        attacking = false;
        sender.join();
    };
    std::vector<std::future<void>> running;
    for (const Attack& attack : attacks)
        running.push_back(std::async(std::launch::async, run, std::cref(attack)));
    for (auto& attack : running)
        attack.get();
}
