#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderErrors.h>
#include <tests/recorder/RecorderFixture.h>
#include <tests/recorder/RecorderIndexFile.h>
#include <tests/recorder/TestRecorder.h>
#include <tests/shell/ReleaseServer.h>

#include <app/common/SoftwareSettings.h>
#include <app/device/WebDevice.h>

#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

class WebDeviceConnection : public testing::Test
{
protected:
    void SetUp() override
    {
        auto* test = testing::UnitTest::GetInstance()->current_test_info();
        mFolder = MakeTestFolder(std::string("Connection.") + test->name());
        mIdentity.Password = "secret";
        // A release server of an earlier test is gone.
        setenv("PARLON_UPDATE_SERVER_URL", "https://127.0.0.1:1", 1);
        unsetenv("PARLON_UPDATE_CA_BUNDLE");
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
    EXPECT_EQ(mRecorder.CountRequests("GetChannelSetting"), 64u);
    for (const char* operation :
         {"GetDeviceStatus", "GetDeviceInfo", "GetBaseSetting", "GetNTPSetting", "GetKeyControlSetting",
          "GetNetSetting", "GetRecordTimingSetting", "GetScheduledRestartSetting", "GetUserList",
          "GetOnlineUserList", "GetDateTime", "GetPlayBackFileList"})
        EXPECT_EQ(mRecorder.CountRequests(operation), 1u) << operation;
    EXPECT_EQ(mDevice->Version.StdString(), mIdentity.Version);
    // A version that changed is written to the device file at once.
    auto file = nlohmann::json::parse(std::ifstream(mFolder + "/Client/info.json"), nullptr, false);
    EXPECT_EQ(file.value("Version", ""), mIdentity.Version);
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));

    std::atomic<int> changes = 0;
    mDevice->ChannelStatusChanged.Connect([&](Device*) { ++changes; }, DirectConnection);
    mRecorder.PushStatus(R"({"ChannelList":[{"Channel":2,"State":7,"PhoneNumber":"1234"}]})");
    ASSERT_TRUE(WaitFor([&] { return changes > 0; }));
    std::lock_guard lock(mDevice->Status.Mutex);
    EXPECT_EQ(mDevice->Status.ChannelStatus[1].State, 7);
    EXPECT_EQ(mDevice->Status.ChannelStatus[1].PhoneNumber.StdString(), "1234");
}

TEST_F(WebDeviceConnection, ALoginIsStartedAtOnce)
{
    // Pauses far beyond the watchdog: only a wake can start the login.
    mDevice->SetPauses({24h, 24h});
    // The thread has made its first pass and sleeps.
    std::this_thread::sleep_for(50ms);
    mDevice->LoginImpl();
    ASSERT_TRUE(WaitForState(Connected));
}

TEST_F(WebDeviceConnection, OfflineRecorderIsRetriedUntilItReturns)
{
    constexpr auto pause = 200ms;
    mDevice->SetPauses({pause, pause});
    mDevice->LoginImpl();
    ASSERT_TRUE(WaitForState(Connected));
    mRecorder.GoOffline();
    ASSERT_TRUE(WaitForState(Connecting));
    // Back on the network, the first two logins get no answer either; each
    // is followed by the pause, and the state stays Connecting throughout.
    mRecorder.ClearRequests();
    mRecorder.Drop("Login", 2);
    ASSERT_TRUE(mRecorder.GoOnline());
    ASSERT_TRUE(WaitForState(Connected));
    std::vector<std::chrono::steady_clock::time_point> logins;
    for (auto& request : mRecorder.Requests()) {
        if (request.Target.starts_with("/Device/Login?"))
            logins.push_back(request.Received);
    }
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_GE(logins[1] - logins[0], pause);
    EXPECT_GE(logins[2] - logins[1], pause);
}

TEST_F(WebDeviceConnection, ADeviceThatStopsAnsweringIsLostAndFoundAgain)
{
    mDevice->SetPauses({200ms, 200ms});
    mDevice->SetStatusIdleTimeout(1s);
    mDevice->LoginImpl();
    ASSERT_TRUE(WaitForState(Connected));
    // As a device stopped with SIGSTOP: the connection stays open, silent.
    mRecorder.Freeze();
    ASSERT_TRUE(WaitForState(Connecting));
    mRecorder.Thaw();
    ASSERT_TRUE(WaitForState(Connected));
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
    ASSERT_TRUE(WaitFor([&] { return mRecorder.CountRequests("StatusMonitor") > 0; }));
    auto start = std::chrono::steady_clock::now();
    mDevice.reset();
    // Well below the socket's handshake time-out, which a blocked destructor would wait out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
}

struct ReleaseCase
{
    const char* Authority;
    const char* Version;
};

class WebDeviceFirmwareRelease : public WebDeviceConnection, public testing::WithParamInterface<ReleaseCase>
{
};

TEST_P(WebDeviceFirmwareRelease, IsReadFromTheTrustedServerOnly)
{
    ReleaseServer server;
    ASSERT_TRUE(server.Start()) << "the HTTPS release server did not start";
    nlohmann::json release = {
        {"Version", "1.0.1"}, {"Updates-Chinese", {"修复"}}, {"Updates-English", {"Fixes", 5, "Faster"}}};
    ReleaseServer::WriteText(server.AppFolder() + "/../" + mIdentity.Model + "/Version.json", release.dump());
    std::string authority = GetParam().Authority == std::string("trusted") ? ReleaseServer::TrustedAuthority()
                                                                           : ReleaseServer::OtherAuthority();
    setenv("PARLON_UPDATE_CA_BUNDLE", (authority + "/ca.pem").c_str(), 1);
    mDevice->Model = JString(mIdentity.Model);

    mDevice->LoginImpl();
    ASSERT_TRUE(WaitForState(Connected));
    // The check ends the pass that logged in, which holds the mutex.
    std::lock_guard lock(mDevice->Mutex);
    EXPECT_EQ(mDevice->LatestFirmware.Version, GetParam().Version);
    if (mDevice->LatestFirmware.Version.IsEmpty())
        return;
    // A release other than the device's own is offered as an upgrade.
    EXPECT_NE(mDevice->LatestFirmware.Version, mDevice->Version);
    EXPECT_EQ(mDevice->LatestFirmware.UpdatesChinese, JVector<JString>({"修复"}));
    EXPECT_EQ(mDevice->LatestFirmware.UpdatesEnglish, JVector<JString>({"Fixes", "Faster"}));
}

INSTANTIATE_TEST_SUITE_P(Authorities, WebDeviceFirmwareRelease,
                         testing::Values(ReleaseCase{"trusted", "1.0.1"}, ReleaseCase{"other", ""}),
                         [](const auto& info) { return std::string(info.param.Authority); });

// Lines pushed to a logged-in device; each channel's latest day holds
// recordings in slots 0 to its number, so the latest record of channel c is
// slot c.
class WebDeviceFinishedRecording : public WebDeviceConnection
{
protected:
    void SetUp() override
    {
        WebDeviceConnection::SetUp();
        for (int channel = 1; channel <= mIdentity.Channels; ++channel) {
            RecorderIndexFile::Slots slots;
            for (int slot = 0; slot <= channel; ++slot)
                slots[slot] = RecorderSlot{2024, 3, 5, 10, channel, slot, 1, 0, 30, {}, {}, {}};
            ASSERT_TRUE(RecorderIndexFile::WriteDay(mFolder, 2024, 3, 5, channel, slots));
        }
        SoftwareSettings::Instance()->NotesPopup = true;
        mDevice->RecordCompleted.Connect(
            [this](Device*, RecordItem item) {
                std::lock_guard lock(mRecordsMutex);
                mRecords.push_back(std::move(item));
            },
            DirectConnection);
        mDevice->ChannelStatusChanged.Connect([this](Device*) { ++mChannelSignals; }, DirectConnection);
    }

    void TearDown() override { SoftwareSettings::Instance()->NotesPopup = false; }

    // Pushes the messages once the device is online, then one more: the
    // socket's thread handles them in order, so when that last one has been
    // announced, every finished recording before it has been followed.
    void ConnectAndPush(const std::vector<std::string>& messages)
    {
        mDevice->LoginImpl();
        ASSERT_TRUE(WaitForState(Connected));
        ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));
        mRecorder.ClearRequests();
        int before = mChannelSignals;
        for (auto& message : messages)
            ASSERT_EQ(mRecorder.PushStatus(message), 1u);
        ASSERT_EQ(mRecorder.PushStatus(R"({"ChannelList":[]})"), 1u);
        int expected = before + int(messages.size()) + 1;
        ASSERT_TRUE(WaitFor([&] { return mChannelSignals >= expected; }));
    }

    // The 1-based channels of the records announced, in order.
    std::vector<int> RecordChannels()
    {
        std::lock_guard lock(mRecordsMutex);
        std::vector<int> channels;
        for (auto& record : mRecords)
            channels.push_back(record.Channel);
        return channels;
    }

    std::mutex mRecordsMutex;
    std::vector<RecordItem> mRecords;
    std::atomic<int> mChannelSignals = 0;
};

// Channel by channel: 7 to 8 and 5 to 1 and 2 to 1 finish a recording; 3 to 1
// (an unanswered ring), 1 to 1, 0 to 1 and 9 to 1 do not.
const std::vector<std::string> StateChanges = {
    R"({"ChannelList":[{"Channel":1,"State":7},{"Channel":2,"State":5},{"Channel":3,"State":3},{"Channel":4,"State":2}]})",
    R"({"ChannelList":[{"Channel":1,"State":8},{"Channel":2,"State":1},{"Channel":3,"State":1},{"Channel":4,"State":1}]})",
    R"({"ChannelList":[{"Channel":1,"State":0},{"Channel":2,"State":1},{"Channel":3,"State":9}]})",
    R"({"ChannelList":[{"Channel":1,"State":1},{"Channel":3,"State":1}]})",
};

TEST_F(WebDeviceFinishedRecording, FinishedRecordingsBringTheirLatestRecords)
{
    ConnectAndPush(StateChanges);
    EXPECT_EQ(RecordChannels(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(mRecorder.CountRequests("GetLatestRecordInfo"), 3u);
    std::lock_guard lock(mRecordsMutex);
    ASSERT_EQ(mRecords.size(), 3u);
    EXPECT_EQ(mRecords[1].Index, 2);
    EXPECT_EQ(mRecords[1].StartTime, "2024-03-05 10:02:02");
    EXPECT_EQ(mRecords[1].Duration, "00:30");
}

TEST_F(WebDeviceFinishedRecording, NotesPopupOffSendsNoRecordRequest)
{
    SoftwareSettings::Instance()->NotesPopup = false;
    ConnectAndPush(StateChanges);
    EXPECT_TRUE(RecordChannels().empty());
    EXPECT_EQ(mRecorder.CountRequests("GetLatestRecordInfo"), 0u);
}

TEST_F(WebDeviceFinishedRecording, OnlyChannelsTheUserMaySeeAreFollowed)
{
    RecorderFixture fixture(mFolder);
    auto users = fixture.Read(RecorderFixture::UsersFile);
    ASSERT_TRUE(users);
    nlohmann::json clerk = {{"UserName", "clerk"},
                            {"Password", RecorderFixture::PasswordDigest("counter")},
                            {"Permission", std::vector<int>(6, 0)},
                            {"ChannelsPermission", std::vector<int>(64, 0)}};
    clerk["ChannelsPermission"][1] = 1;
    (*users)["UserList"].push_back(clerk);
    ASSERT_TRUE(fixture.Write(RecorderFixture::UsersFile, *users));
    mDevice->UserName = "clerk";
    mDevice->Password = "counter";

    ConnectAndPush(StateChanges);
    EXPECT_EQ(RecordChannels(), (std::vector<int>{2}));
    EXPECT_EQ(mRecorder.CountRequests("GetLatestRecordInfo"), 1u);
}

// The first status of a login is read by the connection thread, which holds
// the device mutex: a recording that ends between the socket's opening and
// that reply is followed without taking the mutex again.
TEST_F(WebDeviceFinishedRecording, FirstStatusOfALoginIsFollowed)
{
    RecorderFixture fixture(mFolder);
    auto status = fixture.Read(RecorderFixture::StatusFile);
    ASSERT_TRUE(status);
    for (auto& channel : (*status)["ChannelList"]) {
        if (channel["Channel"] == 3)
            channel["State"] = 8;
    }
    ASSERT_TRUE(fixture.Write(RecorderFixture::StatusFile, *status));
    {
        std::lock_guard lock(mDevice->Mutex);
        UserAccountData administrator;
        administrator.UserName = JString(mIdentity.UserName);
        administrator.Permission[0] = 1;
        mDevice->UserList.push_back(administrator);
    }
    // Time enough to push the line's voice before the reply goes out.
    mRecorder.Delay("GetDeviceStatus", 2s, 1);
    mDevice->LoginImpl();
    ASSERT_TRUE(WaitFor([&] { return mRecorder.CountRequests("GetDeviceStatus") > 0; }));
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));
    ASSERT_EQ(mRecorder.PushStatus(R"({"ChannelList":[{"Channel":3,"State":7}]})"), 1u);
    ASSERT_TRUE(WaitForState(Connected));
    EXPECT_EQ(RecordChannels(), (std::vector<int>{3}));
}

} // namespace
