#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderErrors.h>
#include <tests/recorder/RecorderFaults.h>
#include <tests/recorder/RecorderFixture.h>
#include <tests/recorder/RecorderIndexFile.h>
#include <tests/recorder/TestRecorder.h>
#include <tests/shell/ReleaseServer.h>

#include <app/common/Language.h>
#include <app/common/SoftwareSettings.h>
#include <app/device/DeviceJson.h>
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

    testing::AssertionResult WaitForState(DeviceConnectState state)
    {
        return PollUntil([&] { return Seen(mDevice->ConnectState.load(), state); });
    }

    // The one reason a login gives up with while the recorder has the fault.
    std::string LoginFailsWith(const std::string& fault)
    {
        std::string error;
        EXPECT_TRUE(mRecorder.AddFault(fault, error)) << error;
        mDevice->LoginImpl();
        if (!WaitForState(LoginFailed))
            return "(no failure)";
        const JList<JString> messages = mDevice->LoginMessagesCopy();
        return messages.Size() == 1 ? messages[0].StdString() : std::to_string(messages.Size()) + " messages";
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
    ASSERT_TRUE(PollUntil([&] { return changes > 0; }));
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

// A recorder with nothing to report is pinged when its status socket has been
// quiet for half the idle time-out; it answers, and stays online through
// several such periods.
TEST_F(WebDeviceConnection, AQuietRecorderThatAnswersPingsStaysOnline)
{
    constexpr auto idle = 300ms;
    mDevice->SetStatusIdleTimeout(idle);
    mDevice->LoginImpl();
    ASSERT_TRUE(WaitForState(Connected));
    // Two pings an idle period: five periods.
    EXPECT_TRUE(mRecorder.WaitForPings("StatusMonitor", 10, Watchdog));
    EXPECT_EQ(mDevice->ConnectState, Connected);
    EXPECT_EQ(mRecorder.CountRequests("Login"), 1u);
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
    ASSERT_TRUE(PollUntil([&] { return mRecorder.CountRequests("StatusMonitor") > 0; }));
    auto start = std::chrono::steady_clock::now();
    mDevice.reset();
    // Well below the socket's handshake time-out, which a blocked destructor would wait out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
}

// A login step whose answer arrives but cannot be used, or is too large,
// ends the attempts with the reason, which the device information section
// shows; the device logs in once the recorder mends its ways. An answer
// that is not JSON is not valid, however many commas or entries come before
// what spoils it; one of more values than the client builds is too large.
TEST_F(WebDeviceConnection, AnUnusableLoginStepSaysWhy)
{
    Language::Instance()->SetLanguage(Language::English);
    mDevice->SetPauses({100ms, 100ms});
    const std::string tooLarge = "oversize:" + std::to_string(DeviceJson::MaxAnswerBytes + 1);
    const std::string objects = "objects:" + std::to_string(DeviceJson::MaxAnswerBytes);
    std::ofstream(mFolder + "/Comment.json")
        << R"({"List":["a.wav"]} /* )" << std::string(5000, ',') << " */";
    const std::string names = RecorderFaults::Names(1025, 8);
    std::ofstream(mFolder + "/Spoiled.json") << names.substr(0, names.size() - 2) << ",]";
    const std::pair<std::string, std::string> cases[] = {
        {"Login=malformed", "The device's answer to Login was not valid"},
        {"GetDeviceStatus=" + tooLarge, "The device's answer to GetDeviceStatus was too large"},
        {"GetDeviceInfo=malformed", "The device's answer to GetDeviceInfo was not valid"},
        {"GetOnlineUserList=" + tooLarge, "The device's answer to GetOnlineUserList was too large"},
        {"GetPlayBackFileList=file:Comment.json", "The device's answer to GetPlayBackFileList was not valid"},
        {"GetPlayBackFileList=file:Spoiled.json", "The device's answer to GetPlayBackFileList was not valid"},
        {"GetDeviceInfo=" + objects, "The device's answer to GetDeviceInfo was too large"},
        {"Login=" + objects, "The device's answer to Login was too large"},
    };
    for (const auto& [fault, reason] : cases) {
        SCOPED_TRACE(fault);
        EXPECT_EQ(LoginFailsWith(fault), reason);
        mRecorder.ClearScript();
    }
    mDevice->LoginImpl();
    ASSERT_TRUE(WaitForState(Connected));
    EXPECT_TRUE(mDevice->LoginMessagesCopy().IsEmpty());
}

// A list longer than its limit among a login's reads, or with a longer
// name (a recorder's 1024 names of 3900 bytes), ends the login with the
// reason, and names that read, so that the section it fills can say why;
// nothing of the list is kept. Once the device sends a list within the
// limits, the login succeeds.
TEST_F(WebDeviceConnection, ATooLongListEndsTheLoginNamingItsRead)
{
    Language::Instance()->SetLanguage(Language::English);
    mDevice->SetPauses({100ms, 100ms});
    for (const char* fault : {"GetPlayBackFileList=names:1025:8", "GetPlayBackFileList=names:1024:3900"}) {
        SCOPED_TRACE(fault);
        EXPECT_EQ(LoginFailsWith(fault),
                  "The device's list in its answer to GetPlayBackFileList held more than "
                  "1024 entries or an entry of more than 255 bytes and was refused");
        EXPECT_EQ(mDevice->FailedLoginReadCopy(), Device::LoginRead::PlayBackFiles);
        EXPECT_TRUE(mDevice->PlayBackFilesCopy().IsEmpty());

        mRecorder.ClearScript();
        mDevice->LoginImpl();
        ASSERT_TRUE(WaitForState(Connected));
        EXPECT_EQ(mDevice->FailedLoginReadCopy(), Device::LoginRead::None);
        EXPECT_TRUE(mDevice->LoginMessagesCopy().IsEmpty());
        {
            std::lock_guard lock(mDevice->Mutex);
            mDevice->LogoutImpl();
        }
    }
}

// A step that gets no answer, or a refusal, may pass: the device keeps
// trying, with no reason of the client's own.
TEST_F(WebDeviceConnection, ARefusedLoginStepKeepsTrying)
{
    mDevice->SetPauses({100ms, 100ms});
    mRecorder.Refuse("GetBaseSetting", {"Busy", "忙", "忙碌"});
    mDevice->LoginImpl();
    ASSERT_TRUE(PollUntil([&] { return mRecorder.CountRequests("GetBaseSetting") >= 2; }));
    EXPECT_EQ(mDevice->ConnectState, Connecting);
    EXPECT_TRUE(mDevice->LoginMessagesCopy().IsEmpty());
    mRecorder.ClearScript();
    ASSERT_TRUE(WaitForState(Connected));
}

// The firmware version a device reports is kept valid UTF-8 and short, in
// the device and in its file: a byte that is not UTF-8 no longer keeps the
// device from logging in, and a megabyte of version is cut.
TEST_F(WebDeviceConnection, TheVersionIsKeptValidAndShort)
{
    std::string longVersion;
    for (int i = 0; i < 400000; ++i)
        longVersion += "版";
    // Cut at 64 characters.
    std::string cut;
    for (int i = 0; i < 64; ++i)
        cut += "版";
    const std::pair<std::string, std::string> cases[] = {
        {"1.0\xFF"
         "beta",
         "1.0\uFFFD"
         "beta"},
        {longVersion, cut},
    };
    for (const auto& [sent, kept] : cases) {
        SCOPED_TRACE(kept);
        mRecorder.Answer("GetDeviceInfo", 200,
                         R"({"Channels":4,"DisplayModel":"R","ID":")" + mIdentity.ID +
                             R"(","Model":"R","SupportPlayBack":1,"Version":")" + sent + "\"}");
        mDevice->LoginImpl();
        ASSERT_TRUE(WaitForState(Connected));
        EXPECT_EQ(mDevice->VersionCopy().StdString(), kept);
        auto file = nlohmann::json::parse(std::ifstream(mFolder + "/Client/info.json"), nullptr, false);
        EXPECT_EQ(file.value("Version", ""), kept);
        mRecorder.ClearScript();
        std::lock_guard lock(mDevice->Mutex);
        mDevice->LogoutImpl();
    }
}

// A status message up to the limit is read; one byte more ends the socket
// before it is kept, and the device logs in again, its drop reason saying
// why: the program keeps no log of its own. A device that sends such a
// message on every connection says so once, until the operator logs in
// again.
TEST_F(WebDeviceConnection, AStatusMessageBeyondItsLimitEndsTheSocket)
{
    Language::Instance()->SetLanguage(Language::English);
    mDevice->SetPauses({100ms, 100ms});
    std::atomic<int> changes = 0;
    std::atomic<int> drops = 0;
    mDevice->ChannelStatusChanged.Connect([&](Device*) { ++changes; }, DirectConnection);
    mDevice->ConnectionDropped.Connect([&](Device*) { ++drops; }, DirectConnection);
    mDevice->LoginImpl();
    ASSERT_TRUE(WaitForState(Connected));
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));
    std::string message = R"({"ChannelList":[{"Channel":2,"State":7}]})";
    message.resize(DeviceJson::MaxAnswerBytes, ' ');
    ASSERT_EQ(mRecorder.PushStatus(message), 1u);
    ASSERT_TRUE(PollUntil([&] { return changes > 0; }));
    EXPECT_EQ(mRecorder.CountRequests("StatusMonitor"), 1u);
    EXPECT_EQ(mDevice->DropReasonCopy(), "");

    // The longer message would put the line ringing.
    message.replace(message.find("7"), 1, "3");
    message += ' ';
    const std::string reason = "The device's status message was larger than " +
                               std::to_string(DeviceJson::MaxAnswerBytes) +
                               " bytes and was refused; the device logs in again";
    for (size_t socket = 2; socket <= 3; ++socket) {
        SCOPED_TRACE(socket);
        ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));
        ASSERT_EQ(mRecorder.PushStatus(message), 1u);
        ASSERT_TRUE(PollUntil([&] { return Seen(mRecorder.CountRequests("StatusMonitor"), socket); }));
        ASSERT_TRUE(WaitForState(Connected));
        EXPECT_EQ(mDevice->DropReasonCopy().StdString(), reason);
        EXPECT_EQ(drops, 1);
    }
    {
        std::lock_guard lock(mDevice->Status.Mutex);
        EXPECT_EQ(mDevice->Status.ChannelStatus[1].State, 1);
    }

    // The operator logs out and in: the next drop is said again.
    {
        std::lock_guard lock(mDevice->Mutex);
        mDevice->LogoutImpl();
        EXPECT_EQ(mDevice->DropReasonCopy(), "");
        mDevice->LoginImpl();
    }
    ASSERT_TRUE(WaitForState(Connected));
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));
    ASSERT_EQ(mRecorder.PushStatus(message), 1u);
    ASSERT_TRUE(PollUntil([&] { return Seen(drops.load(), 2); }));
    EXPECT_EQ(mDevice->DropReasonCopy().StdString(), reason);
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

// A release file beyond the JSON limit is not read; one at the limit is.
TEST_F(WebDeviceConnection, AReleaseFileBeyondItsLimitIsIgnored)
{
    ReleaseServer server;
    ASSERT_TRUE(server.Start()) << "the HTTPS release server did not start";
    setenv("PARLON_UPDATE_CA_BUNDLE", (ReleaseServer::TrustedAuthority() + "/ca.pem").c_str(), 1);
    mDevice->Model = JString(mIdentity.Model);
    for (uint64_t size : {DeviceJson::MaxAnswerBytes + 1, DeviceJson::MaxAnswerBytes}) {
        SCOPED_TRACE(size);
        std::string release = R"({"Version":"1.0.1"})";
        release.resize(size, ' ');
        ReleaseServer::WriteText(server.AppFolder() + "/../" + mIdentity.Model + "/Version.json", release);
        mDevice->LoginImpl();
        ASSERT_TRUE(WaitForState(Connected));
        std::lock_guard lock(mDevice->Mutex);
        EXPECT_EQ(mDevice->LatestFirmware.Version, size == DeviceJson::MaxAnswerBytes ? "1.0.1" : "");
        mDevice->LogoutImpl();
    }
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
    // announced, every finished recording before it has been asked for;
    // then waits until their lookups are done.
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
        ASSERT_TRUE(PollUntil([&] { return mChannelSignals >= expected; }));
        ASSERT_TRUE(PollUntil([&] { return Seen(mDevice->PendingRecordLookups(), 0); }));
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
// that reply is followed once the connection thread lets the mutex go.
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
    ASSERT_TRUE(PollUntil([&] { return mRecorder.CountRequests("GetDeviceStatus") > 0; }));
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));
    ASSERT_EQ(mRecorder.PushStatus(R"({"ChannelList":[{"Channel":3,"State":7}]})"), 1u);
    ASSERT_TRUE(WaitForState(Connected));
    ASSERT_TRUE(PollUntil([&] { return !RecordChannels().empty() && mDevice->PendingRecordLookups() == 0; }));
    EXPECT_EQ(RecordChannels(), (std::vector<int>{3}));
}

} // namespace
