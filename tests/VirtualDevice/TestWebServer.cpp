#include <app/VirtualDevice/WebConnection.h>
#include <app/VirtualDevice/WebProgress.h>
#include <app/VirtualDevice/WebServer.h>

#include "EchoTarget.h"
#include "WebClient.h"
#include "support/ChildProcess.h"
#include "support/LoopbackListener.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace VirtualDevice;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

class WebServerTest : public EchoServerTest
{
};

namespace {

std::string ReadFile(const char* path)
{
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

} // namespace

TEST_F(WebServerTest, AnswersRequestsOnOneKeepAliveConnection)
{
    HttpClient client(port);
    ASSERT_TRUE(client.IsConnected());

    HttpAnswer error = client.Request("GET", "/Echo/Error?Token=x");
    ASSERT_TRUE(error.received);
    EXPECT_EQ(error.status, 500);
    EXPECT_EQ(error.contentType, "application/json;charset=utf-8");
    EXPECT_EQ(error.body, R"({"Error":["Not logged in", "未登录", "未登錄"]})");

    HttpAnswer answer = client.Request("POST", "/Echo/Json");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"Text":"100% %s %n"})");

    // The answer to HEAD announces the body without sending it: a stray body
    // would be read as the next answer on this connection.
    HttpAnswer routedHead = client.Request("HEAD", "/Echo/Json");
    EXPECT_EQ(routedHead.status, 200);
    EXPECT_EQ(routedHead.contentLength, answer.body.size());
    EXPECT_TRUE(routedHead.body.empty());
    EXPECT_EQ(client.Request("GET", "/Echo/Error").status, 500);

    std::string readme = ReadFile("README.md");
    HttpAnswer file = client.Request("GET", "/README.md");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.contentLength, readme.size());
    EXPECT_EQ(file.body, readme);

    HttpAnswer head = client.Request("HEAD", "/README.md");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.contentLength, readme.size());
    EXPECT_TRUE(head.body.empty());

    for (const char* target : {"/.git/HEAD", "/../README.md", "/Echo/Other", "/tests", "/%2e%2e/etc/passwd"})
        EXPECT_EQ(client.Request("GET", target).status, 404) << target;
    EXPECT_EQ(target.closes, 0);
}

TEST_F(WebServerTest, WebSocketCloseFromABeastClientIsReportedOnce)
{
    {
        WebSocketClient socket(port, "/Echo/Socket?Token=0123456789abcdef");
        ASSERT_TRUE(socket.IsOpen());
        EXPECT_TRUE(socket.Send("ignored"));
        EXPECT_EQ(target.closes, 0);
        EXPECT_TRUE(socket.Close());
    }
    EXPECT_TRUE(PollUntil([&] { return Seen(target.closes, 1); }));

    WebSocketClient dropped(port, "/Echo/Socket");
    ASSERT_TRUE(dropped.IsOpen());
    dropped.Drop();
    EXPECT_TRUE(PollUntil([&] { return Seen(target.closes, 2); }));

    server.Disable();
    EXPECT_EQ(target.closes, 2);
}

TEST_F(WebServerTest, WebSocketCloseFromPythonWebsocketsIsReportedOnce)
{
    std::string url = "ws://127.0.0.1:" + std::to_string(port) + "/Echo/Socket";
    ChildProcess client({"/usr/bin/python3", "tests/VirtualDevice/ws_client.py", url});
    ASSERT_TRUE(client.IsRunning());
    EXPECT_EQ(client.ReadLine(), "open");
    EXPECT_EQ(client.ReadLine(), "closed");
    EXPECT_TRUE(PollUntil([&] { return Seen(target.closes, 1); }));
    server.Disable();
    EXPECT_EQ(target.closes, 1);
}

TEST_F(WebServerTest, AnUpgradeOfAPlainRequestIsRefusedAndItsOwnerHearsTheClose)
{
    {
        HttpClient client(port);
        EXPECT_EQ(client.Request("GET", "/Echo/Socket").status, 400);
        EXPECT_EQ(target.closes, 0);
    }
    EXPECT_TRUE(PollUntil([&] { return Seen(target.closes, 1); }));
}

TEST_F(WebServerTest, ARemovedOwnerHearsNothing)
{
    WebSocketClient socket(port, "/Echo/Socket");
    ASSERT_TRUE(socket.IsOpen());
    server.RemoveWebSocketOwner(&target);
    EXPECT_TRUE(socket.Close());
    HttpClient later(port); // a later request shows that the close was handled
    EXPECT_EQ(later.Request("GET", "/Echo/Error").status, 500);
    server.Disable();
    EXPECT_EQ(target.closes, 0);
}

// The JSON answers carry their Content-Type line exactly as the device
// protocol writes it, seen by curl as it arrives.
TEST_F(WebServerTest, JsonAnswersCarryTheContentTypeLineWithoutABlank)
{
    ChildProcess curl({"curl", "-s", "-i", "--noproxy", "*", "-w", "\n",
                       "http://127.0.0.1:" + std::to_string(port) + "/Echo/Error"});
    std::vector<std::string> lines;
    for (std::string line = curl.ReadLine(); !line.empty(); line = curl.ReadLine())
        lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "HTTP/1.1 500 Internal Server Error\r");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Content-Type:application/json;charset=utf-8\r"),
              lines.end());
    EXPECT_EQ(lines.back(), R"({"Error":["Not logged in", "未登录", "未登錄"]})");
}

// A body is read only for a target that takes it, up to 64 KiB, sent whole
// or in chunks. Any other request with a body is answered without reading
// it, and its connection ends: the body sent meanwhile is drained, so that
// the answer arrives, and the answer says that the connection closes. An
// announced body too large is refused before it is read, and so is one in a
// transfer coding that the server does not read, whose length it cannot
// know. A request the parser refuses (its length told twice or two ways, an
// HTTP version other than 1.0 and 1.1, a header beyond 8 KiB, a chunked body
// beyond the limit) is answered too before the connection closes.
TEST_F(WebServerTest, LimitsRequestHeadersAndBodies)
{
    HttpClient fits(port);
    HttpAnswer answer = fits.Request("POST", "/Echo/Size", std::string(WebServer::BodyLimit, 'x'));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"Size":65536})");
    EXPECT_EQ(fits.Request("POST", "/Echo/Size", "four").body, R"({"Size":4})");
    fits.SendRaw("POST /Echo/Size HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "4\r\nfour\r\n3\r\nsix\r\n0\r\n\r\n");
    answer = fits.ReadAnswer();
    EXPECT_EQ(answer.body, R"({"Size":7})");
    EXPECT_EQ(answer.connection, "");
    EXPECT_EQ(fits.Request("POST", "/Echo/Size", "four").body, R"({"Size":4})");

    HttpClient discarded(port);
    answer = discarded.Request("POST", "/Echo/Error", std::string(3 * 1024 * 1024, 'x'));
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.connection, "close");
    EXPECT_TRUE(discarded.WaitClosed());

    struct Case
    {
        const char* name;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"announced body beyond the limit",
         "POST /Echo/Size HTTP/1.1\r\nHost: x\r\nContent-Length: 65537\r\n\r\n", 413},
        {"body that no target takes, announced and never sent",
         "GET /Echo/Error HTTP/1.1\r\nHost: x\r\nContent-Length: 4000000\r\n\r\n", 500},
        {"body that no target takes, chunked",
         "POST /Echo/Error HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nfour", 500},
        {"body that no target takes, over HTTP/1.0 with keep-alive asked",
         "POST /Echo/Error HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: 4\r\n\r\nfour", 500},
        {"unknown transfer coding beside a length",
         "POST /Echo/Size HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\nContent-Length: 4\r\n\r\nfour",
         400},
        {"unknown transfer coding alone",
         "POST /Echo/Size HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n"
         "GET /Echo/Error HTTP/1.1\r\nHost: x\r\n\r\n",
         400},
        {"chunks of an unknown coding",
         "POST /Echo/Size HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, "
         "chunked\r\n\r\n4\r\nfour\r\n0\r\n\r\n",
         400},
        {"unknown coding after chunks",
         "POST /Echo/Size HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, gzip\r\nContent-Length: "
         "4\r\n\r\nfour",
         400},
        {"chunked body beyond the limit",
         "POST /Echo/Size HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n10001\r\n" +
             std::string(0x10001, 'x') + "\r\n0\r\n\r\n",
         413},
        {"chunk size that is no number",
         "POST /Echo/Size HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nfour\r\nfour\r\n0\r\n\r\n", 400},
        {"two lengths", "POST /Echo/Size HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nContent-Length: 5\r\n\r\nfour",
         400},
        {"a length and chunks",
         "POST /Echo/Size HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n"
         "4\r\nfour\r\n0\r\n\r\n",
         400},
        {"chunks of chunks",
         "POST /Echo/Size HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, chunked\r\n\r\n0\r\n\r\n", 400},
        {"HTTP/2.0", "GET /Echo/Error HTTP/2.0\r\nHost: x\r\n\r\n", 400},
        // The fields after the request line, to the blank line: 7 bytes beside the value.
        {"header of 8 KiB", "GET /Echo/Error HTTP/1.1\r\nX: " + std::string(8192 - 7, 'a') + "\r\n\r\n", 500},
        {"header one byte beyond 8 KiB",
         "GET /Echo/Error HTTP/1.1\r\nX: " + std::string(8192 - 6, 'a') + "\r\n\r\n", 431},
        {"header far beyond the limit",
         "GET /Echo/Error HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(9000, 'a') + "\r\n\r\n", 431},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        HttpClient client(port);
        client.SendRaw(test.request);
        const HttpAnswer answer = client.ReadAnswer();
        EXPECT_EQ(answer.status, test.status);
        if (test.status == 500) // served: the connection stays
            continue;
        EXPECT_EQ(answer.connection, "close");
        EXPECT_TRUE(client.WaitClosed());
    }
}

// A peer holds at most 32 connections and all peers together, here, 256; a
// connection beyond either limit takes the place of the one idle longest (of
// its own peer at the per-peer limit), and a slot that frees serves the next
// client.
TEST(WebServerConnections, AreCappedPerPeerAndInAllByClosingTheLongestIdle)
{
    WebServer server;
    EchoTarget target(server);
    server.SetListenAddress("127.0.0.1");
    server.SetConnectionLimits(256, WebServer::MaxConnectionsPerPeer);
    server.RegisterInterface("Echo", &target);
    ASSERT_TRUE(server.Listen(0));
    const int port = server.Port();

    auto connect = [&](const std::string& from, size_t count) {
        std::vector<std::unique_ptr<HttpClient>> clients;
        for (size_t i = 0; i < count; ++i)
            clients.push_back(std::make_unique<HttpClient>(port, from));
        return clients;
    };
    // Which connections answer, in order; the others were closed.
    auto served = [](std::vector<std::unique_ptr<HttpClient>>& clients) {
        std::vector<bool> answered;
        for (auto& client : clients)
            answered.push_back(client->Request("GET", "/Echo/Error").status == 500);
        return answered;
    };
    // Until the server has closed that many of them: it has taken them all.
    auto closedCount = [](std::vector<std::unique_ptr<HttpClient>>& clients, std::ptrdiff_t count) {
        return PollUntil([&] {
            return Seen(std::count_if(clients.begin(), clients.end(),
                                      [](auto& client) { return client->HasInput(); }),
                        count);
        });
    };
    auto firstOf = [](size_t count, size_t closed) {
        std::vector<bool> answered(count, true);
        std::fill_n(answered.begin(), closed, false);
        return answered;
    };

    // The peer's eight oldest make room for its last eight.
    auto first = connect("127.0.0.2", 40);
    ASSERT_TRUE(closedCount(first, 8));

    // 224 more from seven other peers fill the server, each peer with its 32;
    // one from an eighth takes the place of the one idle longest: the first
    // peer's oldest left.
    std::vector<std::unique_ptr<HttpClient>> others;
    for (int peer = 3; peer <= 9; ++peer) {
        for (auto& client : connect("127.0.0." + std::to_string(peer), 32))
            others.push_back(std::move(client));
    }
    HttpClient newcomer(port, "127.0.0.10");
    EXPECT_EQ(newcomer.Request("GET", "/Echo/Error").status, 500);
    ASSERT_TRUE(closedCount(first, 9));
    EXPECT_EQ(served(others), firstOf(224, 0));
    EXPECT_EQ(served(first), firstOf(40, 9));

    first.back().reset();
    EXPECT_TRUE(PollUntil(
        [&] { return Seen(HttpClient(port, "127.0.0.20").Request("GET", "/Echo/Error").status, 500); }));
    server.Disable();
}

// A full server closes a connection of an address beyond its fair share
// before one of another, even one that has moved less lately: here one
// client has asked once and waits, while an address that holds the rest of
// the slots keeps sending bodies.
TEST(WebServerConnections, AddressesBeyondTheirShareGiveWayFirst)
{
    EchoServer server(8, 8);
    HttpClient waiting(server.Port(), "127.0.0.2");
    EXPECT_EQ(waiting.Request("GET", "/Echo/Error").status, 500);
    std::vector<std::unique_ptr<HttpClient>> busy;
    for (int i = 0; i < 7; ++i) {
        busy.push_back(std::make_unique<HttpClient>(server.Port(), "127.0.0.3"));
        busy.back()->SendRaw("POST /Echo/Size HTTP/1.1\r\nHost: x\r\nContent-Length: 65536\r\n\r\n");
    }
    std::atomic<bool> sending{true};
    std::thread sender([&] {
        while (sending) {
            for (auto& client : busy)
                client->SendRaw(std::string(2048, 'x'));
            std::this_thread::sleep_for(100ms);
        }
    });
    std::this_thread::sleep_for(300ms);
    HttpClient newcomer(server.Port(), "127.0.0.4");
    EXPECT_EQ(newcomer.Request("GET", "/Echo/Error").status, 500);
    sending = false;
    sender.join();
    EXPECT_EQ(std::count_if(busy.begin(), busy.end(), [](auto& client) { return client->HasInput(); }), 1);
    EXPECT_EQ(waiting.Request("GET", "/Echo/Error").status, 500) << "the waiting client was closed";
}

// Progress counts the bytes moved either way: of two connections from one
// address at its limit, one whose answers come to more than the body the
// other has sent stays, though it has sent less itself.
TEST(WebServerConnections, AnswersCountAsProgressAsTheyGo)
{
    EchoServer server(8, 2);
    HttpClient asking(server.Port());
    HttpClient sending(server.Port());
    sending.SendRaw("POST /Echo/Size HTTP/1.1\r\nHost: x\r\nContent-Length: 65536\r\n\r\n");
    sending.SendRaw(std::string(900, 'x'));
    for (int request = 0; request < 8; ++request)
        EXPECT_EQ(asking.Request("GET", "/Echo/Json").status, 200); // about 60 bytes in, 130 out
    std::this_thread::sleep_for(1100ms); // both have had their window
    EXPECT_EQ(HttpClient(server.Port()).Request("GET", "/Echo/Error").status, 500);
    EXPECT_TRUE(sending.HasInput()) << "the sending client was not closed";
    EXPECT_EQ(asking.Request("GET", "/Echo/Json").status, 200);
}

// The WebSockets of one login keep their places when the server is full,
// however still, up to what a client of the device opens per login: the
// status monitor and the live sound of one line, each with a replacement
// whose predecessor's close is still on its way. A fifth counts like any
// connection, and being silent, goes first; those of another login keep
// theirs too.
TEST(WebServerConnections, TheWebSocketsALoginNeedsKeepTheirPlaces)
{
    EchoServer server(12, 12);
    auto open = [&](const char* token, size_t count) {
        std::vector<std::unique_ptr<WebSocketClient>> sockets;
        for (size_t i = 0; i < count; ++i) {
            sockets.push_back(std::make_unique<WebSocketClient>(server.Port(), std::string("/Echo/Socket?Token=") + token));
            EXPECT_TRUE(sockets.back()->IsOpen());
        }
        return sockets;
    };
    auto first = open("0123456789abcdef", 5);
    auto second = open("fedcba9876543210", 4);
    std::vector<std::unique_ptr<HttpClient>> asking;
    for (int i = 0; i < 3; ++i)
        asking.push_back(std::make_unique<HttpClient>(server.Port()));
    // Two windows, so that the WebSockets' handshakes no longer count as
    // progress; the asking clients keep moving.
    for (auto until = std::chrono::steady_clock::now() + 2100ms; std::chrono::steady_clock::now() < until;) {
        for (auto& client : asking)
            EXPECT_EQ(client->Request("GET", "/Echo/Error").status, 500);
        std::this_thread::sleep_for(100ms);
    }

    HttpClient newcomer(server.Port(), "127.0.0.2");
    EXPECT_EQ(newcomer.Request("GET", "/Echo/Error").status, 500);
    EXPECT_TRUE(PollUntil([&] { return Seen(server.target.closes, 1); }));
    EXPECT_FALSE(first.back()->Ping()) << "the fifth WebSocket of the login stayed";
    first.pop_back();
    // The next goes among the others: the kept WebSockets stay.
    EXPECT_EQ(HttpClient(server.Port(), "127.0.0.3").Request("GET", "/Echo/Error").status, 500);
    EXPECT_EQ(std::count_if(asking.begin(), asking.end(), [](auto& client) { return client->HasInput(); }), 1);
    for (auto* sockets : {&first, &second}) {
        for (auto& socket : *sockets)
            EXPECT_TRUE(socket->Ping());
    }
    EXPECT_EQ(server.target.closes, 1);
}

// A connection is judged on its progress only once it has had a window to
// move in: a new client that has just asked once, from an address that holds
// no more than its share, stays when the next connection needs room, though
// it has moved less than the busy connections of older clients, which are
// judged first. Once its window has passed it is judged as they are.
TEST(WebServerConnections, AConnectionIsJudgedOnlyAfterAWindow)
{
    // The new client's two steps must land inside its first window; a
    // machine too slow for that tells nothing, and the test goes again.
    constexpr int Attempts = 4;
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        EchoServer server(4, 4);
        std::vector<std::unique_ptr<HttpClient>> busy;
        for (int i = 0; i < 3; ++i)
            busy.push_back(std::make_unique<HttpClient>(server.Port(), "127.0.0." + std::to_string(3 + i)));
        // Each busy client asks ten times a second until it is closed.
        std::vector<int> served(busy.size(), 0);
        std::atomic<bool> asking{true};
        std::thread asker([&] {
            while (asking) {
                for (size_t i = 0; i < busy.size(); ++i) {
                    if (served[i] >= 0)
                        served[i] = busy[i]->Request("GET", "/Echo/Error").status == 500 ? served[i] + 1 : -1;
                }
                std::this_thread::sleep_for(100ms);
            }
        });
        auto stopAsking = [&] {
            asking = false;
            asker.join();
        };
        std::this_thread::sleep_for(WebProgress::Window + 100ms);
        // Four addresses hold a slot each, the fifth wants one: each is
        // beyond its share, so progress alone decides among the judged.
        const auto came = std::chrono::steady_clock::now();
        HttpClient newcomer(server.Port(), "127.0.0.10");
        const int first = newcomer.Request("GET", "/Echo/Error").status;
        const int other = HttpClient(server.Port(), "127.0.0.11").Request("GET", "/Echo/Error").status;
        const int again = newcomer.Request("GET", "/Echo/Error").status;
        if (again != 500 && std::chrono::steady_clock::now() - came >= WebProgress::Window &&
            attempt < Attempts) {
            stopAsking();
            continue;
        }
        EXPECT_EQ(first, 500);
        EXPECT_EQ(other, 500);
        EXPECT_EQ(again, 500) << "the new client was closed";

        // Still after its window, it has moved least: the next goes first.
        std::this_thread::sleep_for(2 * WebProgress::Window + 100ms);
        HttpClient filling(server.Port(), "127.0.0.12");
        EXPECT_EQ(filling.Request("GET", "/Echo/Error").status, 500);
        EXPECT_EQ(HttpClient(server.Port(), "127.0.0.13").Request("GET", "/Echo/Error").status, 500);
        EXPECT_TRUE(newcomer.WaitClosed());
        stopAsking();
        EXPECT_EQ(std::count(served.begin(), served.end(), -1), 1) << "busy clients closed";
        return;
    }
}

// A connection answered without its body being read, which lingers a moment
// to drain it, is the first to make room: before those idle longer.
TEST(WebServerConnections, ALingeringConnectionMakesRoomBeforeIdleOnes)
{
    EchoServer server(8, 8);

    std::vector<std::unique_ptr<HttpClient>> idle;
    for (int i = 0; i < 7; ++i)
        idle.push_back(std::make_unique<HttpClient>(server.Port()));
    HttpClient lingering(server.Port());
    lingering.SendRaw("GET /Echo/Error HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n");
    EXPECT_EQ(lingering.ReadAnswer().status, 500);

    HttpClient next(server.Port(), "127.0.0.2");
    EXPECT_EQ(next.Request("GET", "/Echo/Error").status, 500);
    EXPECT_TRUE(lingering.WaitClosed());
    for (auto& client : idle)
        EXPECT_FALSE(client->HasInput()) << "an idle connection was closed";
}

// 1,000 connections from 40 addresses that send nothing fill a server of
// 256 slots many times over; a new client, from a new address or from one of
// theirs, is still served, as the connections idle longest make room.
TEST(WebServerConnections, ANewClientIsServedWhileIdleConnectionsFillTheServer)
{
    const size_t slots = 256;
    WebServer server;
    EchoTarget target(server);
    server.SetListenAddress("0.0.0.0");
    server.SetConnectionLimits(slots, WebServer::MaxConnectionsPerPeer);
    server.RegisterInterface("Echo", &target);
    ASSERT_TRUE(server.Listen(0));
    const int port = server.Port();

    std::vector<std::unique_ptr<HttpClient>> idle;
    for (int i = 0; i < 1000; ++i)
        idle.push_back(std::make_unique<HttpClient>(port, "127.0.0." + std::to_string(2 + i % 40)));
    // Until the server has taken them all and holds its 256.
    ASSERT_TRUE(PollUntil([&] {
        return Seen(std::count_if(idle.begin(), idle.end(), [](auto& client) { return client->HasInput(); }),
                    1000 - std::ptrdiff_t(slots));
    }));
    for (const char* from : {"127.0.0.1", "127.0.0.2", "127.0.0.99"}) {
        SCOPED_TRACE(from);
        const auto start = std::chrono::steady_clock::now();
        HttpClient client(port, from);
        const auto answer = client.Request("GET", "/Echo/Error");
        const auto elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(answer.status, 500);
        std::printf("a new client from %s among 1000 idle connections: status %d after %.1f ms\n", from,
                    answer.status, elapsed.count());
        RecordProperty(std::string("ServedMs_") + from, std::to_string(elapsed.count()));
        // The watchdog, far above the second that the server promises.
        EXPECT_LT(elapsed.count(), 10000.0);
    }
    server.Disable();
}

// When an accept fails for want of descriptors, the server waits before the
// next try instead of spinning, and takes the waiting clients once there are
// descriptors again. The descriptors run out here below the server's own
// limits, as when the rest of the process holds them.
#ifdef __has_feature
#define HAS_FEATURE(feature) __has_feature(feature)
#else
#define HAS_FEATURE(feature) 0
#endif
TEST(WebServerAccept, AFailedAcceptWaitsInsteadOfSpinning)
{
#if defined(__SANITIZE_ADDRESS__) || HAS_FEATURE(address_sanitizer)
    // NOTE: the UndefinedBehaviorSanitizer that runs with it checks virtual
    // calls through a pipe, which a process out of descriptors cannot open:
    // it would report every call the failed accept makes. The
    // ThreadSanitizer pass runs this test.
    GTEST_SKIP() << "not under AddressSanitizer";
#endif
    WebServer server;
    EchoTarget target(server);
    server.SetListenAddress("127.0.0.1");
    server.RegisterInterface("Echo", &target);
    ASSERT_TRUE(server.Listen(0));
    // The clients live in another process, which keeps its own descriptors.
    ChildProcess clients(
        {"python3", "-c",
         "import socket,sys,time\n"
         "held=[socket.create_connection(('127.0.0.1',int(sys.argv[1]))) for _ in range(20)]\n"
         "print('connected',flush=True)\n"
         "time.sleep(4)\n"
         "for s in held:\n"
         "    s.settimeout(20); s.sendall(b'GET /Echo/Error HTTP/1.1\\r\\nHost: x\\r\\n\\r\\n')\n"
         "print('answered',sum(1 for s in held if s.recv(12)==b'HTTP/1.1 500'),flush=True)\n",
         std::to_string(server.Port())});
    ASSERT_EQ(clients.ReadLine(), "connected");

    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit exhausted = limit;
    exhausted.rlim_cur = std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()) - 1;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &exhausted), 0);
    auto processorTime = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double before = processorTime();
    std::this_thread::sleep_for(2s);
    const double used = processorTime() - before;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_LT(used, 0.5) << "seconds of processor time in 2 s";
    EXPECT_EQ(clients.ReadLine(), "answered 20");
    server.Disable();
}

// One client that sends its request a byte every few seconds holds nothing
// up: the others are served meanwhile, and it is answered once it is done.
TEST_F(WebServerTest, ASlowSenderDoesNotHoldUpOthers)
{
    const std::string request = "GET /Echo/Error HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    HttpClient slow(port);
    std::atomic<bool> trickling{true};
    std::thread sender([&] {
        for (size_t i = 0; i < 3; ++i) {
            slow.SendRaw(request.substr(i, 1));
            std::this_thread::sleep_for(2s);
        }
        trickling = false;
    });
    HttpClient other(port);
    int answered = 0;
    for (int i = 0; i < 20; ++i)
        answered += other.Request("GET", "/Echo/Error").status == 500;
    EXPECT_TRUE(trickling) << "the others waited for the slow sender";
    sender.join();
    EXPECT_EQ(answered, 20);
    slow.SendRaw(request.substr(3));
    EXPECT_EQ(slow.ReadAnswer().status, 500);
}

TEST_F(WebServerTest, CallsPollAndTimerCallBacksOnTheWebThread)
{
    std::atomic<int> polls{0};
    std::atomic<bool> pollOnWebThread{true};
    std::mutex ticksMutex;
    std::vector<std::chrono::steady_clock::time_point> ticks;
    server.RegisterCallBack(WebServer::Poll, "count", [&] {
        ++polls;
        if (JThread::CurrentThreadID() != server.ThreadID())
            pollOnWebThread = false;
    });
    server.RegisterCallBack(WebServer::Poll, "count", [] { FAIL() << "a key keeps its first callback"; });
    server.RegisterCallBack(WebServer::Timer, "tick", [&] {
        std::lock_guard lock(ticksMutex);
        ticks.push_back(std::chrono::steady_clock::now());
    });
    server.RegisterCallBack(7, "other", [] { FAIL() << "no such callback type"; });

    EXPECT_TRUE(PollUntil([&] {
        std::lock_guard lock(ticksMutex);
        return ticks.size() >= 3;
    }));
    {
        std::lock_guard lock(ticksMutex);
        // Ticks keep to a one-second schedule, so a late first tick shortens
        // the wait for the next; three ticks still span more than a period.
        EXPECT_GT(ticks[2] - ticks[0], 1s);
    }
    EXPECT_GT(polls, 0);
    EXPECT_TRUE(pollOnWebThread);

    server.DeregisterCallBack(WebServer::Poll, "count");
    server.DeregisterCallBack(WebServer::Timer, "tick");
    int after = polls;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(polls, after);
}

TEST_F(WebServerTest, StopReturnsPromptlyWithClientsConnectedAndStartResumes)
{
    WebSocketClient socket(port, "/Echo/Socket");
    ASSERT_TRUE(socket.IsOpen());
    HttpClient idle(port);
    HttpClient partial(port);
    partial.SendRaw("GET /Echo/Error HTTP/1.1\r\n");
    ASSERT_EQ(idle.Request("GET", "/Echo/Error").status, 500);

    auto stopped = std::async(std::launch::async, [&] { server.Stop(); });
    ASSERT_EQ(stopped.wait_for(20s), std::future_status::ready);
    EXPECT_FALSE(server.IsRunning());

    ASSERT_TRUE(server.Start(0));
    EXPECT_EQ(server.Port(), port);
    EXPECT_EQ(idle.Request("GET", "/Echo/Error").status, 500);
    EXPECT_EQ(target.closes, 0);
}

TEST_F(WebServerTest, APortThatIsTakenIsNotReplacedByAnother)
{
    WebServer second;
    second.SetListenAddress("127.0.0.1");
    EXPECT_FALSE(second.Start(port));
    EXPECT_EQ(second.Port(), -1);
    EXPECT_FALSE(second.IsRunning());
    EXPECT_FALSE(server.Listen(0)) << "Listen while running";
}

// An HTTP connection closes once idle for the limit; a WebSocket is pinged
// half way through it and closes when nothing, not even the answer, comes by
// the end of it, as from a peer that has vanished (this client reads nothing,
// so it answers no ping). One whose peer answers (python's websockets does,
// as the device client does) stays however long it is otherwise silent: here
// three limits, over which it is pinged again and again.
TEST(WebServerIdle, ClosesIdleConnectionsAndWebSocketsWhosePeerAnswersNoPing)
{
    // Half of it is the time a peer has to answer a ping, on a loaded machine.
    constexpr auto Idle = 1500ms;
    WebServer server;
    EchoTarget target(server);
    server.SetListenAddress("127.0.0.1");
    server.SetIdleTimeout(Idle);
    server.RegisterInterface("Echo", &target);
    ASSERT_TRUE(server.Listen(0));

    const std::string url = "ws://127.0.0.1:" + std::to_string(server.Port()) + "/Echo/Socket";
    const std::string hold = std::to_string(3 * std::chrono::duration<double>(Idle).count());
    ChildProcess answering({"/usr/bin/python3", "tests/VirtualDevice/ws_client.py", url, hold});
    EXPECT_EQ(answering.ReadLine(), "open");
    WebSocketClient silent(server.Port(), "/Echo/Socket");
    ASSERT_TRUE(silent.IsOpen());
    HttpClient client(server.Port());
    EXPECT_EQ(client.Request("GET", "/Echo/Error").status, 500);
    EXPECT_TRUE(client.WaitClosed());
    HttpClient quiet(server.Port());
    EXPECT_TRUE(quiet.WaitClosed());

    EXPECT_TRUE(PollUntil([&] { return silent.EndedByServer(); })) << "the silent WebSocket stayed";
    EXPECT_EQ(answering.ReadLine(), "held") << "a WebSocket whose peer answers pings was closed";
    EXPECT_EQ(answering.ReadLine(), "closed");
    EXPECT_TRUE(PollUntil([&] { return Seen(target.closes, 2); }));
    server.Disable();
}

// Every accepted socket has TCP keep-alive, as ss sees its timer: a peer
// that vanished while its connection was quiet is found out.
TEST_F(WebServerTest, EveryAcceptedSocketHasTcpKeepAlive)
{
    HttpClient client(port);
    WebSocketClient socket(port, "/Echo/Socket");
    ASSERT_TRUE(socket.IsOpen());
    ASSERT_EQ(client.Request("GET", "/Echo/Error").status, 500);
    // The server's address with its port: a client of another test may have
    // the same port on another address.
    ChildProcess ss({"ss", "-Htno", "state", "established", "( src 127.0.0.1:" + std::to_string(port) + " )"});
    int accepted = 0, keptAlive = 0;
    for (std::string line = ss.ReadLine(); !line.empty(); line = ss.ReadLine()) {
        ++accepted;
        keptAlive += line.find("timer:(keepalive,") != std::string::npos;
    }
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(keptAlive, 2);
}

// Start(0) takes the first free port from where its scan begins (80 unless
// moved); here the scan begins at a port held by the test.
TEST(WebServerPortScan, TakesTheFirstFreePortFromTheFirstScanned)
{
    std::unique_ptr<LoopbackListener> held;
    for (int attempt = 0; attempt < 20 && !held; ++attempt) {
        held = std::make_unique<LoopbackListener>(1);
        if (held->Port() <= 0 || held->Port() >= 65534 || LoopbackListener(1, held->Port() + 1).Port() <= 0)
            held.reset();
    }
    ASSERT_TRUE(held) << "no port with a free neighbour";

    WebServer server;
    server.SetListenAddress("127.0.0.1");
    server.SetFirstScannedPort(held->Port());
    ASSERT_TRUE(server.Start(0));
    EXPECT_EQ(server.Port(), held->Port() + 1);
    EXPECT_EQ(HttpClient(server.Port()).Request("GET", "/nothing").status, 404);
    server.Disable();

    // 65534 is the last port scanned: with it taken, none is left.
    const LoopbackListener last(1, 65534);
    WebServer none;
    none.SetListenAddress("127.0.0.1");
    none.SetFirstScannedPort(65534);
    EXPECT_FALSE(none.Start(0));
    EXPECT_EQ(none.Port(), -1);
    EXPECT_EQ(none.ListenFailure(), std::string("any port from 65534 to 65534 (the last, port 65534: ") +
                                        std::strerror(EADDRINUSE) + ")");
    EXPECT_FALSE(none.IsRunning());
}
