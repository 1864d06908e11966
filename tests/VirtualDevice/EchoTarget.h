#pragma once

#include <app/VirtualDevice/WebConnection.h>
#include <app/VirtualDevice/WebServer.h>

#include <gtest/gtest.h>

#include <atomic>

// The web server tests' target under "Echo": "Socket" upgrades (for the
// login of its "Token", when it has one), "Error"
// answers code 11, "Json" a text with "%" in it, "Size" the length of the body
// it takes (the one operation that takes a body); other operations it leaves
// to the static files.
struct EchoTarget final : VirtualDevice::WebInterface
{
    explicit EchoTarget(VirtualDevice::WebServer& server) : server(server) {}

    bool Entry(VirtualDevice::WebConnection* connection, JVector<VirtualDevice::WebString>& segments) override
    {
        std::string_view operation = segments.Size() > 1 ? segments[1].View() : "";
        if (operation == "Socket") {
            [[maybe_unused]] bool login = connection->GetToken();
            server.UpgradeWebSocket(connection, this);
        }
        else if (operation == "Error")
            connection->ResponseError(11);
        else if (operation == "Json")
            connection->ResponseJson(nlohmann::json{{"Text", "100% %s %n"}});
        else if (operation == "Size")
            connection->ResponseJson(nlohmann::json{{"Size", connection->Request().body.size()}});
        else
            return false;
        return true;
    }

    bool TakesBody(const JVector<VirtualDevice::WebString>& segments) const override
    {
        return segments.Size() > 1 && segments[1] == VirtualDevice::WebString("Size");
    }

    void WebSocketClose(VirtualDevice::WebConnectionId) override { ++closes; }

    VirtualDevice::WebServer& server;
    std::atomic<int> closes{0};
};

// A server on 127.0.0.1 and a port of the system's choosing with an
// EchoTarget, holding at most `total` connections, `perPeer` from one
// address, for as long as it lives.
struct EchoServer
{
    EchoServer(size_t total, size_t perPeer)
    {
        server.SetListenAddress("127.0.0.1");
        server.SetConnectionLimits(total, perPeer);
        server.RegisterInterface("Echo", &target);
        EXPECT_TRUE(server.Listen(0));
    }
    // The server goes first: closing its connections reports to the target.
    ~EchoServer() { server.Disable(); }
    int Port() const { return server.Port(); }

    VirtualDevice::WebServer server;
    EchoTarget target{server};
};

// A server on 127.0.0.1 and a port of the system's choosing with an
// EchoTarget, for a test's length.
class EchoServerTest : public testing::Test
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

    VirtualDevice::WebServer server;
    EchoTarget target{server};
    int port = -1;
};
