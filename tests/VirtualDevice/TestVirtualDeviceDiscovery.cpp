#include <app/VirtualDevice/ParlonSDK.h>
#include <app/VirtualDevice/VirtualDeviceManager.h>
#include <app/VirtualDevice/WebServer.h>

#include "ServiceHelpers.h"

#include <corekit/JSocket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace VirtualDevice;
using namespace std::chrono_literals;

namespace {

const std::string First = "VIRTUAL0000000000001";
const std::string Second = "VIRTUAL0000000000002";
const std::string Third = "VIRTUAL0000000000003";

// Three devices on disk, the web server on loopback and the responder on a
// free port; a probe socket on loopback asks it.
class DiscoveryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const std::string& id : {Third, First, Second})
            WriteDeviceFolder(id, "Device " + id.substr(19));
        ServiceAsNew();
        mDiscoveryPort = FreeUdpPort();
        WebServer::Instance()->SetListenAddress("127.0.0.1");
        WebServer::Instance()->SetListenPort(0);
        VirtualDeviceManager::Instance()->SetDiscoveryPort(mDiscoveryPort);
        ProbeFrom("127.0.0.1");
    }
    void TearDown() override { ParlonSDK_Exit(); }

    // Replies are limited per sender: a probe on its own address starts afresh.
    void ProbeFrom(const std::string& address, int timeoutMs = 20000)
    {
        mProbe.Close();
        ASSERT_TRUE(mProbe.Open(JSocket::UDP));
        mProbePort = FreeUdpPort();
        ASSERT_TRUE(mProbe.Bind(JSocketAddr(address.c_str(), mProbePort)));
        ASSERT_TRUE(mProbe.SetRecvTimeout(timeoutMs));
    }

    void Send(const std::string& request)
    {
        ASSERT_EQ(
            mProbe.SendTo(request.data(), int(request.size()), JSocketAddr("127.0.0.1", mDiscoveryPort)),
            int(request.size()));
    }

    // The next count replies; an empty text stands for one that did not come.
    std::vector<std::string> Receive(size_t count)
    {
        std::vector<std::string> replies;
        char buffer[2048];
        while (replies.size() < count) {
            JSocketAddr sender;
            int received = mProbe.RecvFrom(buffer, int(sizeof buffer), sender);
            replies.emplace_back(buffer, size_t(std::max(received, 0)));
            if (received > 0) {
                EXPECT_EQ(sender.IP(), "127.0.0.1");
                EXPECT_EQ(sender.Port(), mDiscoveryPort);
            }
        }
        return replies;
    }

    static std::string Reply(const std::string& id, int port)
    {
        return R"({"Channels":64,"DisplayModel":"Virtual","ID":")" + id + R"(","Model":"Virtual","Port":)" +
               std::to_string(port) + R"(,"SupportPlayBack":1,"Version":"0.0.0.0"})";
    }
    std::vector<std::string> Replies(const std::vector<std::string>& ids) const
    {
        std::vector<std::string> replies;
        for (auto& id : ids)
            replies.push_back(Reply(id, WebServer::Instance()->Port()));
        return replies;
    }

    int mDiscoveryPort = -1;
    int mProbePort = -1;
    JSocket mProbe;
};

} // namespace

TEST_F(DiscoveryTest, EachDeviceAnswersOnceInIdOrderUnlessListed)
{
    ASSERT_GT(ParlonSDK_Init(), 0);
    ASSERT_TRUE(VirtualDeviceManager::Instance()->IsRunning());
    struct Case
    {
        std::string request;
        std::vector<std::string> answering;
    };
    // A request is read up to 1024 bytes: "Scan" and 51 IDs.
    std::string others;
    for (int i = 0; i < 50; ++i)
        others += "VIRTUAL0000000000009";
    const std::vector<Case> cases = {
        {"Scan" + others + Second, {First, Third}},
        {"Scan" + others + First + Second, {Second, Third}},
        {"Scan", {First, Second, Third}},
        {"Scan" + Second, {First, Third}},
        {"Scan" + Second + "1234567", {First, Third}},
        {"Scan" + First + First, {Second, Third}},
        {"Scan" + std::string("VIRTUAL0000000000009"), {First, Second, Third}},
        {"Scan" + Third + Second + First, {}},
        {"Scan" + Third.substr(0, 19), {First, Second, Third}},
        {"scan", {}},
        {"Sca", {}},
        {"", {}},
    };
    // The responder handles datagrams in order, so the answer to a request
    // that only the third device answers marks the end of the answers before it.
    const std::string marker = "Scan" + First + Second;
    int probe = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        ProbeFrom("127.0.0." + std::to_string(probe++));
        Send(c.request);
        Send(marker);
        std::vector<std::string> expected = Replies(c.answering);
        expected.push_back(Reply(Third, WebServer::Instance()->Port()));
        EXPECT_EQ(Receive(expected.size()), expected);
    }
}

TEST_F(DiscoveryTest, NoAnswerWhileTheServiceHasNoPort)
{
    ASSERT_TRUE(VirtualDeviceManager::Instance()->Start());
    ASSERT_LT(WebServer::Instance()->Port(), 0);
    // Asked directly, so that the request is handled before the server listens.
    VirtualDeviceManager::Instance()->SearchResponse(JSocketAddr("127.0.0.1", mProbePort), nullptr, 0);
    ASSERT_TRUE(WebServer::Instance()->Listen(0));
    Send("Scan");
    Send("Scan" + First + Second);
    EXPECT_EQ(Receive(4), Replies({First, Second, Third, Third}));
}

TEST_F(DiscoveryTest, StopWakesTheResponderAndTheNextStartServesTheDevicesAgain)
{
    ASSERT_GT(ParlonSDK_Init(), 0);
    auto stopped = std::async(std::launch::async, [] { ParlonSDK_Exit(); });
    ASSERT_EQ(stopped.wait_for(20s), std::future_status::ready);
    EXPECT_FALSE(VirtualDeviceManager::Instance()->IsRunning());
    WebReply list;
    Route("/VirtualDevice/List", {}, "127.0.0.1", list);
    EXPECT_EQ(list.body, R"({"Array":null})");

    ASSERT_GT(ParlonSDK_Init(), 0);
    Send("Scan");
    EXPECT_EQ(Receive(3), Replies({First, Second, Third}));
}

TEST_F(DiscoveryTest, ATakenPortIsReportedAndTheResponderCanBeEnabledLater)
{
    JSocket blocker;
    ASSERT_TRUE(blocker.Open(JSocket::UDP));
    ASSERT_TRUE(blocker.Bind(JSocketAddr("0.0.0.0", mDiscoveryPort)));
    ASSERT_GT(ParlonSDK_Init(), 0);
    EXPECT_FALSE(VirtualDeviceManager::Instance()->IsRunning());
    WebReply refused;
    Route("/VirtualDevice/EnableScanService", {}, "127.0.0.1", refused);
    EXPECT_EQ(refused.status, 500);
    EXPECT_EQ(refused.body, R"({"Error":["Port is already occupied", "端口已被占用", "端口已被占用"]})");

    blocker.Close();
    WebReply enabled;
    Route("/VirtualDevice/EnableScanService", {}, "127.0.0.1", enabled);
    EXPECT_EQ(enabled.status, 200);
    Send("Scan" + First);
    EXPECT_EQ(Receive(2), Replies({Second, Third}));
}

// A request of four bytes brings back a datagram per device: a sender gets
// at most ten a second, however fast it asks, and more once a second passed.
TEST_F(DiscoveryTest, RepliesToOneSenderAreLimited)
{
    ASSERT_GT(ParlonSDK_Init(), 0);
    ProbeFrom("127.0.0.1", 1500);
    for (int i = 0; i < 20; ++i)
        Send("Scan");
    int received = 0;
    char buffer[2048];
    JSocketAddr sender;
    while (mProbe.RecvFrom(buffer, int(sizeof buffer), sender) > 0)
        ++received;
    // One window takes ten; a burst that straddles a second boundary, twenty.
    EXPECT_GE(received, 10);
    EXPECT_LE(received, 20) << "of the 60 replies asked for";

    ProbeFrom("127.0.0.1", 20000);
    Send("Scan" + First + Second);
    EXPECT_EQ(Receive(1), Replies({Third}));
}
