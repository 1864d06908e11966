// Request bodies on the web server: one budget for all that are being read,
// a share of it per address, a rate they must keep, and room made by closing
// those that fall behind.

#include "EchoTarget.h"
#include "WebClient.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace VirtualDevice;
using namespace std::chrono_literals;

namespace {

// The limits as the README gives them: bodies of up to 64 KiB, 4 MiB of them
// read at once, 512 KiB of those from one address.
const std::string FullBody(64 * 1024, 'x');
const std::string FullSize = R"({"Size":65536})";
constexpr size_t BodiesInBudget = 64;
constexpr size_t BodiesInShare = 8;

} // namespace

class WebServerBodies : public EchoServerTest
{
protected:
    // A client from that address that has announced a body of the limit's
    // size and sent none of it yet.
    std::unique_ptr<HttpClient> Announce(const std::string& from)
    {
        auto client = std::make_unique<HttpClient>(port, from);
        client->SendRaw(Head(FullBody.size()));
        return client;
    }

    static std::string Head(size_t length)
    {
        return "POST /Echo/Size HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(length) +
               "\r\n\r\n";
    }

    static std::ptrdiff_t Answered(const std::vector<std::unique_ptr<HttpClient>>& clients)
    {
        return std::count_if(clients.begin(), clients.end(), [](auto& client) { return client->HasInput(); });
    }
};

// Bodies being read share one budget: beyond it a request is refused at
// once instead of holding memory, and what is released serves the next. The
// clients come from ten addresses, none beyond its share.
TEST_F(WebServerBodies, ABudgetBoundsTheBodiesBeingRead)
{
    std::vector<std::unique_ptr<HttpClient>> clients;
    for (size_t i = 0; i < BodiesInBudget + 6; ++i)
        clients.push_back(Announce("127.0.0." + std::to_string(2 + i % 10)));
    EXPECT_TRUE(PollUntil([&] { return Seen(Answered(clients), 6); }));
    std::this_thread::sleep_for(200ms); // no seventh refusal follows
    EXPECT_EQ(Answered(clients), 6);

    int served = 0;
    for (auto& client : clients) {
        if (client->HasInput()) {
            EXPECT_EQ(client->ReadAnswer().status, 503);
            continue;
        }
        client->SendRaw(FullBody);
        served += client->ReadAnswer().body == FullSize;
    }
    EXPECT_EQ(served, int(BodiesInBudget));
    HttpClient later(port);
    EXPECT_EQ(later.Request("POST", "/Echo/Size", FullBody).status, 200);
}

// One address holds bodies up to its share of the budget and no more, while
// another is still read; a body it finishes makes room for its next.
TEST_F(WebServerBodies, OneAddressHoldsOnlyItsShareOfTheBudget)
{
    std::vector<std::unique_ptr<HttpClient>> clients;
    for (size_t i = 0; i < BodiesInShare + 1; ++i)
        clients.push_back(Announce("127.0.0.2"));
    EXPECT_TRUE(PollUntil([&] { return Seen(Answered(clients), 1); }));
    EXPECT_TRUE(clients.back()->HasInput()) << "the one past the share is refused";
    EXPECT_EQ(clients.back()->ReadAnswer().status, 503);

    HttpClient other(port, "127.0.0.3");
    EXPECT_EQ(other.Request("POST", "/Echo/Size", FullBody).body, FullSize);

    clients.front()->SendRaw(FullBody);
    EXPECT_EQ(clients.front()->ReadAnswer().body, FullSize);
    HttpClient next(port, "127.0.0.2");
    EXPECT_EQ(next.Request("POST", "/Echo/Size", FullBody).body, FullSize);
}

// With the budget full, a new body closes the one that has been behind
// longest, never one that keeps pace: here all but the first holder have sent
// nothing, and the first all but its last byte.
TEST_F(WebServerBodies, BodiesThatFallBehindMakeRoomWhenTheBudgetIsFull)
{
    std::vector<std::unique_ptr<HttpClient>> holders;
    for (size_t i = 0; i < BodiesInBudget; ++i)
        holders.push_back(Announce("127.0.0." + std::to_string(2 + i % 8)));
    holders.front()->SendRaw(FullBody.substr(1));

    // Refused while every holder is within its grace, read once they fall behind.
    int newcomer = 0;
    ASSERT_TRUE(PollUntil([&] {
        HttpClient client(port, "127.0.1." + std::to_string(++newcomer));
        return Seen(client.Request("POST", "/Echo/Size", FullBody).body, FullSize);
    }));
    EXPECT_EQ(Answered(holders), 1);
    EXPECT_TRUE(holders[1]->HasInput()) << "the longest behind went first";
    EXPECT_FALSE(holders[1]->ReadAnswer().received);
    holders.front()->SendRaw("x");
    EXPECT_EQ(holders.front()->ReadAnswer().body, FullSize);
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
