/*
 * Runs a single device behind a real web server on loopback and drives it with an HTTP client and
 * WebSocket clients. DeviceRoute stands in for the manager: it strips the first path segment and
 * hands the rest to the device. The fixture sets the admin password before the device is
 * constructed. TearDown stops the server before deleting the device.
 */
#include <app/VirtualDevice/AdminPassword.h>
#include <app/VirtualDevice/VirtualDevice.h>
#include <app/VirtualDevice/WebConnection.h>

#include "WebClient.h"

#include <gtest/gtest.h>

using namespace VirtualDevice;
using nlohmann::json;

namespace {

const JString AdminDigest = AdminPassword::DigestOf("socket test");

// Hands "/Device/..." to the one device, as the manager does.
struct DeviceRoute final : WebInterface
{
    // Segment 0 is Device; after it is erased, segment 0 is the operation the device dispatches
    // on.
    bool Entry(WebConnection* connection, JVector<WebString>& segments) override
    {
        segments.Erase(0);
        return device->Entry(connection, segments);
    }
    bool TakesBody(const JVector<WebString>& segments) const override
    {
        // Segment 1 is the operation name before erasure, so a path with no operation takes no
        // body.
        return segments.Size() > 1 && ::VirtualDevice::VirtualDevice::TakesBody(segments[1]);
    }
    ::VirtualDevice::VirtualDevice* device = nullptr;
};

class VirtualDeviceSocketTest : public testing::Test
{
protected:
    void SetUp() override
    {
        route.device = &device;
        server.SetListenAddress("127.0.0.1");
        server.RegisterInterface("Device", &route);
        ASSERT_TRUE(server.Listen(0));
        port = server.Port();
    }
    void TearDown() override
    {
        server.Stop();
        EXPECT_TRUE(device.Delete());
    }

    std::string Login(HttpClient& client)
    {
        HttpAnswer answer =
            client.Request("POST", "/Device/Login",
                           json{{"UserName", "admin"}, {"Password", AdminDigest.StdString()}}.dump());
        EXPECT_EQ(answer.status, 200) << answer.body;
        return json::parse(answer.body, nullptr, false).value("Token", "");
    }

    // Members are initialised in declaration order, so this sets the admin password before the
    // device below is built. The server is declared before the device, which holds a reference to
    // it.
    bool configured = (AdminPassword::Set(AdminDigest), true);
    WebServer server;
    ::VirtualDevice::VirtualDevice device{"VIRTUAL0000000000001", "Sockets", server};
    DeviceRoute route;
    int port = -1;
};

} // namespace

// Over real connections: file requests are refused at once, both monitor
// kinds upgrade, and an open monitor keeps its login alive.
TEST_F(VirtualDeviceSocketTest, MonitorsUpgradeAndFileRequestsAreRefusedAtOnce)
{
    HttpClient client(port);
    ASSERT_TRUE(client.IsConnected());
    // Three separate logins give three tokens: one left idle, one watched by a status monitor and
    // one by an audio monitor.
    const std::string idle = Login(client);
    const std::string watching = Login(client);
    const std::string listening = Login(client);

    // File downloads are refused with File does not exist even for a logged-in token.
    for (const char* files : {"/Device/RecordFiles/1/20261214/a.wav", "/Device/PlayBackFiles/a.wav"}) {
        HttpAnswer answer = client.Request("GET", files + std::string("?Token=") + idle);
        ASSERT_TRUE(answer.received) << files;
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.body, R"({"Error":["File does not exist", "文件不存在", "文件不存在"]})");
    }

    // A token that was never issued does not get a WebSocket upgrade.
    WebSocketClient refused(port, "/Device/StatusMonitor?Token=0123456789ABCDEF");
    EXPECT_FALSE(refused.IsOpen());
    WebSocketClient status(port, "/Device/StatusMonitor?Token=" + watching);
    WebSocketClient audio(port, "/Device/AudioMonitor?Channel=64&Token=" + listening);
    ASSERT_TRUE(status.IsOpen());
    ASSERT_TRUE(audio.IsOpen());
    EXPECT_EQ(client.Request("GET", "/Device/GetDeviceInfo?Token=" + watching).status, 200);

    // The web thread is gone after Stop, so the checks run here in its place.
    server.Stop();
    // Running MaxIdleChecks plus one checks drops the idle login, while logins with an open
    // monitor stay online.
    for (int check = 0; check <= UserManager::MaxIdleChecks; ++check)
        device.TimerCallBack();
    EXPECT_FALSE(device.Users().ExistsOnlineUser(idle.c_str()));
    EXPECT_TRUE(device.Users().ExistsOnlineUser(watching.c_str()));
    EXPECT_TRUE(device.Users().ExistsOnlineUser(listening.c_str()));
}
