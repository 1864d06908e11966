#include <app/VirtualDevice/WebConnection.h>
#include <app/VirtualDevice/WebServer.h>

#include "WaitFor.h"
#include "WebClient.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>

using namespace VirtualDevice;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

struct EchoTarget final : WebInterface
{
    explicit EchoTarget(WebServer& server) : server(server) {}

    bool Entry(WebConnection* connection, JVector<WebString>& segments) override
    {
        std::string_view operation = segments.Size() > 1 ? segments[1].View() : "";
        if (operation == "Socket")
            server.UpgradeWebSocket(connection, this);
        else if (operation == "Error")
            connection->ResponseError(11);
        else if (operation == "Json")
            connection->ResponseJson(json{{"Text", "100% %s %n"}});
        else if (operation == "Size")
            connection->ResponseJson(json{{"Size", connection->Request().body.size()}});
        else
            return false;
        return true;
    }

    void WebSocketClose(WebConnectionId) override { ++closes; }

    WebServer& server;
    std::atomic<int> closes{0};
};

class WebServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        server.SetListenAddress("127.0.0.1");
        server.RegisterInterface("Echo", &target);
        ASSERT_TRUE(server.Listen(0));
        port = server.Port();
        ASSERT_GT(port, 0);
    }
    // The server goes first: closing its connections reports to the target.
    void TearDown() override { server.Disable(); }

    WebServer server;
    EchoTarget target{server};
    int port = -1;
};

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
    EXPECT_TRUE(WaitFor([&] { return target.closes == 1; }));

    WebSocketClient dropped(port, "/Echo/Socket");
    ASSERT_TRUE(dropped.IsOpen());
    dropped.Drop();
    EXPECT_TRUE(WaitFor([&] { return target.closes == 2; }));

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
    EXPECT_TRUE(WaitFor([&] { return target.closes == 1; }));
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
    EXPECT_TRUE(WaitFor([&] { return target.closes == 1; }));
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

TEST_F(WebServerTest, LimitsRequestHeadersAndBodies)
{
    HttpClient fits(port);
    HttpAnswer answer = fits.Request("POST", "/Echo/Size", std::string(4 * 1024 * 1024, 'x'));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"Size":4194304})");

    HttpClient body(port);
    body.SendRaw("POST /Echo/Size HTTP/1.1\r\nHost: x\r\nContent-Length: 4194305\r\n\r\n");
    EXPECT_TRUE(body.WaitClosed());

    HttpClient headers(port);
    headers.SendRaw("GET /Echo/Error HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(9000, 'a') + "\r\n\r\n");
    EXPECT_TRUE(headers.WaitClosed());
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

    EXPECT_TRUE(WaitFor([&] {
        std::lock_guard lock(ticksMutex);
        return ticks.size() >= 3;
    }));
    {
        std::lock_guard lock(ticksMutex);
        EXPECT_GE(ticks[2] - ticks[0], 1900ms);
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

TEST(WebServerIdle, ClosesIdleHttpConnectionsButNeverWebSockets)
{
    WebServer server;
    EchoTarget target(server);
    server.SetListenAddress("127.0.0.1");
    server.SetIdleTimeout(300ms);
    server.RegisterInterface("Echo", &target);
    ASSERT_TRUE(server.Listen(0));

    WebSocketClient socket(server.Port(), "/Echo/Socket");
    ASSERT_TRUE(socket.IsOpen());
    HttpClient client(server.Port());
    EXPECT_EQ(client.Request("GET", "/Echo/Error").status, 500);
    EXPECT_TRUE(client.WaitClosed());
    HttpClient silent(server.Port());
    EXPECT_TRUE(silent.WaitClosed());

    std::this_thread::sleep_for(1s);
    EXPECT_EQ(target.closes, 0);
    EXPECT_TRUE(socket.Send("still open"));
    EXPECT_TRUE(socket.Close());
    EXPECT_TRUE(WaitFor([&] { return target.closes == 1; }));
    server.Disable();
}
