// The device client against the virtual-device service, both in this process
// and on loopback only: discovery, registration and login.
//
// The service answers the device API only as far as its design goes: the
// client's first setting read ("GetChannelSetting") is refused with
// "Invalid parameter", so the client never reaches Connected. It stays
// Connecting and logs in again every 3 seconds; each attempt leaves one login
// behind, which the service's idle check ends, so no attempt is ever refused.

#include <app/VirtualDevice/AdminPassword.h>
#include <app/VirtualDevice/ParlonSDK.h>
#include <app/VirtualDevice/UserManager.h>
#include <app/VirtualDevice/VirtualDeviceManager.h>
#include <app/VirtualDevice/WebServer.h>

#include <app/device/DeviceManager.h>
#include <app/device/DeviceScanner.h>
#include <app/device/WebDevice.h>

#include "ServiceHelpers.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <mutex>

using json = nlohmann::json;
using namespace std::chrono_literals;

namespace {

const char* const Password = "client secret";

class VirtualDeviceClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ServiceAsNew();
        VirtualDevice::AdminPassword::Set(VirtualDevice::AdminPassword::DigestOf(Password));
        mDiscoveryPort = FreeUdpPort();
        VirtualDevice::WebServer::Instance()->SetListenAddress("127.0.0.1");
        VirtualDevice::WebServer::Instance()->SetListenPort(0);
        VirtualDevice::VirtualDeviceManager::Instance()->SetDiscoveryPort(mDiscoveryPort);
        mPort = VirtualDevice::ParlonSDK_Init();
        ASSERT_GT(mPort, 0);
        VirtualDevice::WebReply created;
        Route("/VirtualDevice/Create", R"({"Name":"Desk"})", "127.0.0.1", created);
        ASSERT_EQ(created.status, 200);
    }
    void TearDown() override { VirtualDevice::ParlonSDK_Exit(); }

    // A login as the client makes it: the digest of the password, the ID in the query.
    static json LogIn(const std::string& id)
    {
        VirtualDevice::WebReply reply;
        json body = {{"Password", WebDevice::CalculateMD5(Password).StdString()}, {"UserName", "admin"}};
        Route("/Device/Login?ID=" + id, body.dump(), "127.0.0.1", reply);
        return json::parse(reply.body, nullptr, false);
    }
    static size_t OnlineUsers(const std::string& token)
    {
        VirtualDevice::WebReply reply;
        Route("/Device/GetOnlineUserList?Token=" + token, {}, "127.0.0.1", reply);
        json list = json::parse(reply.body, nullptr, false)["UserList"];
        return list.is_array() ? list.size() : 0;
    }

    int mPort = -1;
    int mDiscoveryPort = -1;
};

} // namespace

// Waits for two real login attempts of the client, 3 seconds apart by its design.
TEST_F(VirtualDeviceClientTest, TheClientFindsRegistersAndLogsInThenKeepsRetrying)
{
    DeviceScanner scanner({}, uint16_t(mDiscoveryPort));
    std::mutex mutex;
    std::vector<FoundDeviceInfo> found;
    std::atomic<bool> scanned = false;
    scanner.DeviceFound.Connect(
        [&](const FoundDeviceInfo& info) {
            std::lock_guard lock(mutex);
            found.push_back(info);
        },
        DirectConnection);
    scanner.ProgressChanged.Connect([&](int progress) { scanned = scanned || progress == 100; },
                                    DirectConnection);
    scanner.Scan();
    ASSERT_TRUE(PollUntil([&] { return scanned.load(); }, 60s));
    std::unique_lock lock(mutex);
    ASSERT_EQ(found.size(), 1u);
    const FoundDeviceInfo info = found[0];
    lock.unlock();
    EXPECT_EQ(info.Model, "Virtual");
    EXPECT_EQ(info.DisplayModel, "Virtual");
    EXPECT_EQ(info.Version, "0.0.0.0");
    EXPECT_EQ(info.Address, "127.0.0.1");
    EXPECT_EQ(info.Port, mPort);
    EXPECT_EQ(info.Channels, 64);
    EXPECT_TRUE(info.SupportPlayBack);

    DeviceManager registry(JString(MakeTestFolder("registry") + "/"));
    ASSERT_TRUE(registry.RegisterDevice("Desk", info));
    std::shared_ptr<Device> device = registry.FindDevice(info.ID);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Model, "Virtual");

    std::vector<DeviceConnectState> states;
    device->ConnectStateChanged.Connect(
        [&](Device* changed) {
            std::lock_guard lock(mutex);
            states.push_back(changed->ConnectState);
        },
        DirectConnection);
    device->UserName = "admin";
    device->Password = Password;
    device->LoginImpl();

    // The test's own login watches the client's logins pile up.
    const std::string watcher = LogIn(info.ID.StdString()).value("Token", std::string());
    ASSERT_EQ(watcher.size(), 16u);
    ASSERT_TRUE(PollUntil([&] { return OnlineUsers(watcher) >= 3; }, 60s));
    EXPECT_EQ(device->ConnectState, Connecting);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(states, std::vector<DeviceConnectState>{Connecting});
    }
    std::vector<std::string> messages;
    for (const JString& text : device->OperationMessages())
        messages.push_back(text.StdString());
    EXPECT_EQ(messages, (std::vector<std::string>{"Invalid parameter", "无效参数", "無效參數"}));
    device.reset();
    registry.Shutdown();
}

// Ten minutes of the client's attempts, one login and three idle checks each,
// with the web thread stopped so that this thread alone drives the service.
TEST_F(VirtualDeviceClientTest, RetriedLoginsAreNeverRefused)
{
    VirtualDevice::WebReply list;
    Route("/VirtualDevice/List", {}, "127.0.0.1", list);
    const std::string id = json::parse(list.body)["Array"][0]["ID"];
    VirtualDevice::WebServer::Instance()->Stop();

    std::string token;
    size_t mostOnline = 0;
    for (int attempt = 0; attempt < 200; ++attempt) {
        json answer = LogIn(id);
        ASSERT_TRUE(answer.contains("Token")) << "attempt " << attempt << ": " << answer.dump();
        token = answer["Token"];
        mostOnline = std::max(mostOnline, OnlineUsers(token));
        for (int tick = 0; tick < 3; ++tick)
            VirtualDevice::WebServer::Instance()->TimerCallBack();
    }
    EXPECT_LE(mostOnline, size_t(VirtualDevice::UserManager::MaxIdleChecks / 3 + 2));
}
