#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/WebDevice.h>

#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

// The window side copies a device's records while the device's threads
// rewrite them; ThreadSanitizer watches every copy against every assignment.
namespace {

using namespace std::chrono_literals;

// What a page reads of a device, once each.
void CopyEverything(const Device& device)
{
    JString url;
    device.GetAudioMonitorURL(0, url);
    device.GetRecordIndexFileURL({2024, 5, 3}, 0, url);
    device.GetRecordAudioFileURL(std::tm{}, 0, url);
    (void)device.NameCopy();
    (void)device.ChannelsCopy();
    (void)device.VersionCopy();
    (void)device.BaseSettingsCopy();
    (void)device.NtpSettingsCopy();
    (void)device.ChannelSettingCopy(0);
    (void)device.KeyControlSettingsCopy();
    (void)device.NetworkSettingsCopy();
    (void)device.RecordTimingSettingsCopy();
    (void)device.ScheduledRestartSettingsCopy();
    (void)device.UserListCopy();
    (void)device.PlayBackFilesCopy();
    (void)device.LatestFirmwareCopy();
    (void)device.LoginMessagesCopy();
    (void)device.ClockCopy();
    (void)device.LoginAccessCopy();
}

class DeviceRecordLock : public testing::Test
{
protected:
    void SetUp() override
    {
        auto* test = testing::UnitTest::GetInstance()->current_test_info();
        mFolder = MakeTestFolder(std::string("RecordLock.") + test->name());
        mIdentity.Password = "secret";
        mIdentity.Version = "2.3.4";
        ASSERT_TRUE(WriteDefaultFixture(mFolder, mIdentity));
        ASSERT_TRUE(mRecorder.Start(mFolder));
        mDevice = std::make_unique<WebDevice>(JString(mFolder + "/Client"), JString(mIdentity.ID));
        mDevice->Address = "127.0.0.1";
        mDevice->Port = mRecorder.Port();
        mDevice->UserName = JString(mIdentity.UserName);
        mDevice->Password = JString(mIdentity.Password);
        mDevice->Channels = mIdentity.Channels;
    }

    RecorderIdentity mIdentity;
    std::string mFolder;
    TestRecorder mRecorder;
    std::unique_ptr<WebDevice> mDevice;
};

TEST_F(DeviceRecordLock, ReadersCopyWhileTheClientAssigns)
{
    // The registry takes the device as discovery found it, before anyone
    // else sees it; an older firmware, so that the login saves the device
    // file with the new one.
    FoundDeviceInfo found;
    found.ID = JString(mIdentity.ID);
    found.Version = "1.0";
    found.Address = "127.0.0.1";
    found.Port = mRecorder.Port();
    found.Channels = 8;
    mDevice->Import(found);

    std::atomic<bool> reading = true;
    std::atomic<int> rounds = 0;
    std::thread reader([&] {
        while (reading) {
            CopyEverything(*mDevice);
            ++rounds;
        }
    });
    ASSERT_TRUE(PollUntil([&] { return rounds > 0; }));

    // The connection thread's login publishes the base URL, the token, the
    // version and every setting, reads the channel count for the status and
    // saves the device file, while the window side renames the device; then
    // requests on this thread refresh the records.
    {
        std::lock_guard lock(mDevice->Mutex);
        mDevice->LoginImpl();
    }
    int renames = 0;
    ASSERT_TRUE(PollUntil([&] {
        mDevice->SetName(JString::Format("Front desk %d", ++renames));
        return mDevice->ConnectState == Connected;
    }));
    mDevice->SetName("Front desk");
    for (int round = 0; round < 3; ++round) {
        std::lock_guard lock(mDevice->Mutex);
        EXPECT_TRUE(mDevice->GetBaseSettingImpl());
        EXPECT_TRUE(mDevice->GetChannelSettingImpl(0));
        EXPECT_TRUE(mDevice->GetUserListImpl());
        EXPECT_TRUE(mDevice->GetPlayBackFilesImpl());
        EXPECT_TRUE(mDevice->GetDateTimeImpl());
    }
    const int before = rounds;
    ASSERT_TRUE(PollUntil([&] { return rounds > before; }));
    reading = false;
    reader.join();

    EXPECT_EQ(mDevice->NameCopy().StdString(), "Front desk");
    {
        std::lock_guard lock(mDevice->Status.Mutex);
        EXPECT_EQ(mDevice->Status.DeviceName.StdString(), "Front desk");
    }
    EXPECT_EQ(mDevice->ChannelsCopy(), 8);
    EXPECT_EQ(mDevice->VersionCopy().StdString(), "2.3.4");
    UserListData users = mDevice->UserListCopy();
    EXPECT_NE(users.Find(JString(mIdentity.UserName)), nullptr);
    EXPECT_FALSE(mDevice->ClockCopy().LocalTime.IsEmpty());
    JString url;
    mDevice->GetAudioMonitorURL(2, url);
    EXPECT_EQ(url.StdString(), "ws://127.0.0.1:" + std::to_string(mRecorder.Port()) +
                                   "/Device/AudioMonitor?ID=" + mIdentity.ID +
                                   "&Token=" + mDevice->Token.StdString() + "&Channel=3");
}

// The connection thread holds the request mutex for whole connecting passes;
// a reader never waits for it.
TEST_F(DeviceRecordLock, CopiesDoNotWaitForTheRequestMutex)
{
    std::lock_guard lock(mDevice->Mutex);
    auto copied = std::async(std::launch::async, [&] { CopyEverything(*mDevice); });
    EXPECT_EQ(copied.wait_for(Watchdog), std::future_status::ready);
}

} // namespace
