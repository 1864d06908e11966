#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderErrors.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/WebDevice.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr auto Watchdog = 60s;

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = Watchdog)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

size_t CountRequests(const TestRecorder& recorder, const std::string& operation)
{
    size_t count = 0;
    for (auto& request : recorder.Requests())
        count += request.Target.rfind("/Device/" + operation + "?", 0) == 0;
    return count;
}

class WebDeviceConnection : public testing::Test
{
protected:
    void SetUp() override
    {
        auto* test = testing::UnitTest::GetInstance()->current_test_info();
        mFolder = MakeTestFolder(std::string("Connection.") + test->name());
        mIdentity.Password = "secret";
        ASSERT_TRUE(WriteDefaultFixture(mFolder, mIdentity));
        ASSERT_TRUE(mRecorder.Start(mFolder));
        mDevice = std::make_unique<WebDevice>(JString(mFolder + "/Client"), JString(mIdentity.ID));
        mDevice->Address = "127.0.0.1";
        mDevice->Port = mRecorder.Port();
        mDevice->UserName = JString(mIdentity.UserName);
        mDevice->Password = JString(mIdentity.Password);
        mDevice->Channels = mIdentity.Channels;
    }

    bool WaitForState(DeviceConnectState state)
    {
        return WaitFor([&] { return mDevice->ConnectState == state; });
    }

    RecorderIdentity mIdentity;
    std::string mFolder;
    TestRecorder mRecorder;
    std::unique_ptr<WebDevice> mDevice;
};

TEST_F(WebDeviceConnection, LogsInReadsEverySettingAndFollowsPushedStatus)
{
    mDevice->LoginImpl();
    ASSERT_TRUE(WaitForState(Connected));
    EXPECT_EQ(CountRequests(mRecorder, "GetChannelSetting"), 64u);
    for (const char* operation :
         {"GetDeviceStatus", "GetDeviceInfo", "GetBaseSetting", "GetNTPSetting", "GetKeyControlSetting",
          "GetNetSetting", "GetRecordTimingSetting", "GetScheduledRestartSetting", "GetUserList",
          "GetOnlineUserList", "GetDateTime"})
        EXPECT_EQ(CountRequests(mRecorder, operation), 1u) << operation;
    EXPECT_EQ(mDevice->Version.StdString(), mIdentity.Version);
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));

    std::atomic<int> changes = 0;
    mDevice->ChannelStatusChanged.Connect([&](Device*) { ++changes; }, DirectConnection);
    mRecorder.PushStatus(R"({"ChannelList":[{"Channel":2,"State":7,"PhoneNumber":"1234"}]})");
    ASSERT_TRUE(WaitFor([&] { return changes > 0; }));
    std::lock_guard lock(mDevice->Status.Mutex);
    EXPECT_EQ(mDevice->Status.ChannelStatus[1].State, 7);
    EXPECT_EQ(mDevice->Status.ChannelStatus[1].PhoneNumber.StdString(), "1234");
}

TEST_F(WebDeviceConnection, OfflineRecorderIsRetriedUntilItReturns)
{
    mDevice->LoginImpl();
    ASSERT_TRUE(WaitForState(Connected));
    mRecorder.GoOffline();
    ASSERT_TRUE(WaitForState(Connecting));
    // A few attempts against the closed port; the state stays Connecting.
    std::this_thread::sleep_for(4s);
    EXPECT_EQ(mDevice->ConnectState, Connecting);
    mRecorder.ClearRequests();
    ASSERT_TRUE(mRecorder.GoOnline());
    ASSERT_TRUE(WaitForState(Connected));
    EXPECT_EQ(CountRequests(mRecorder, "Login"), 1u);
}

TEST_F(WebDeviceConnection, RefusedLoginStopsWithTheDeviceTexts)
{
    mDevice->Password = "wrong";
    mDevice->LoginImpl();
    ASSERT_TRUE(WaitForState(LoginFailed));
    std::lock_guard lock(mDevice->Mutex);
    std::vector<std::string> texts;
    for (auto& text : mDevice->LoginMessages)
        texts.push_back(text.StdString());
    EXPECT_EQ(texts, RecorderErrors::WrongUserNameOrPassword);
}

TEST_F(WebDeviceConnection, LogoutClosesTheStatusSocket)
{
    mDevice->LoginImpl();
    ASSERT_TRUE(WaitForState(Connected));
    {
        std::lock_guard lock(mDevice->Mutex);
        mDevice->LogoutImpl();
    }
    EXPECT_EQ(mDevice->ConnectState, Disconnected);
    EXPECT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 0, Watchdog));
}

TEST_F(WebDeviceConnection, DestructionDuringAStalledHandshakeReturnsPromptly)
{
    mRecorder.Stall("StatusMonitor");
    mDevice->LoginImpl();
    ASSERT_TRUE(WaitFor([&] { return CountRequests(mRecorder, "StatusMonitor") > 0; }));
    auto start = std::chrono::steady_clock::now();
    mDevice.reset();
    // Well below the socket's handshake time-out, which a blocked destructor would wait out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
}

} // namespace
