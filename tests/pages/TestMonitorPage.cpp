#include "MonitorPageSession.h"

#include <app/device/DeviceManager.h>
#include <app/pages/RowMenu.h>
#include <app/services/AudioPlayer.h>
#include <app/shell/DeviceTabBar.h>
#include <app/shell/TipWindow.h>

#include "shell/ShownWindows.h"

#include <corekit/JSignalSlot.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int Settings = 0;
constexpr int Listen = 1;
constexpr auto Watchdog = 60s;

size_t CountRequests(const TestRecorder& server, const std::string& prefix)
{
    size_t count = 0;
    for (const auto& request : server.Requests())
        count += request.Target.starts_with(prefix);
    return count;
}

class MonitorPageTest : public MonitorPageSession
{
protected:
    RowMenu* Menu() const { return mPage->GridListMenu(); }
    std::string ListenText() const { return Menu()->Items()[Listen]->mText.StdString(); }
    bool ListenEnabled() const { return Menu()->Items()[Listen]->mEnabled; }

    // Listening to the row's line, once its icon shows.
    void ListenTo(int row)
    {
        RightPress(row);
        ASSERT_TRUE(ListenEnabled());
        Choose(Listen);
        ASSERT_TRUE(PumpUntil([&] { return Seen(IconRows(), std::vector<int>{row}); }));
    }
};

TEST_F(MonitorPageTest, PushedStatusGivesRowsDeviceByDevice)
{
    Recorder& a = AddRecorder("A");
    Recorder& b = AddRecorder("B");
    ASSERT_EQ(mPage->DeviceTabs()->SelectedIndex(), DeviceTabBar::AllDevices);
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 8); }));
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(CellText(row, ChannelStatusModel::DeviceName), row < 4 ? "Recorder A" : "Recorder B")
            << row;
        EXPECT_EQ(CellText(row, ChannelStatusModel::Channel), std::to_string(row % 4 + 1)) << row;
    }

    b.server.PushStatus(
        R"({"ChannelList":[{"Channel":2,"State":4,"Ring":3,"TalkTime":65,"PhoneNumber":"5551234"}]})");
    ASSERT_TRUE(PumpUntil([&] { return Seen(CellText(5, ChannelStatusModel::PhoneNumber), "5551234"); }));
    EXPECT_EQ(CellText(5, ChannelStatusModel::Ring), "3");
    EXPECT_EQ(CellText(5, ChannelStatusModel::TalkTime), "01:05");
    // A line the device no longer reports leaves the grid: the grid re-read
    // its rows on the device's signal.
    a.server.PushStatus(R"({"ChannelList":[{"Channel":1,"State":255}]})");
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 7); }));
    EXPECT_EQ(CellText(0, ChannelStatusModel::Channel), "2");

    // One device's tab shows its lines only.
    mPage->DeviceTabs()->SelectDevice(1);
    EXPECT_EQ(mPage->ShownDevice(), b.device);
    EXPECT_EQ(GridRows(), 4);
    EXPECT_EQ(CellText(1, ChannelStatusModel::PhoneNumber), "5551234");
}

TEST_F(MonitorPageTest, RemovingTheShownDeviceShowsNoneUntilADeviceRegisters)
{
    AddRecorder("A");
    Recorder& b = AddRecorder("B");
    mPage->DeviceTabs()->SelectDevice(1);
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 4); }));
    b.Unregister();
    EXPECT_EQ(mPage->DeviceTabs()->SelectedIndex(), -1);
    EXPECT_EQ(mPage->ShownDevice(), nullptr);
    EXPECT_EQ(GridRows(), 0);

    auto& registry = DeviceManager::Instance();
    mRecorders[0]->Unregister();
    ASSERT_TRUE(registry.RegisterDevice("Spare", "EMonitorPageSpare000001"));
    EXPECT_EQ(mPage->DeviceTabs()->SelectedIndex(), 0);
    EXPECT_EQ(mPage->ShownDevice(), registry.Devices[0]);
    registry.UnregisterDevice(0);
}

TEST_F(MonitorPageTest, MonitorOpensOneLiveSocketAndTheIconFollowsThePlayer)
{
    Recorder& a = AddRecorder("A");
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 4); }));
    a.server.ClearRequests();

    RightPress(2);
    EXPECT_EQ(ListenText(), "Listen in");
    EXPECT_TRUE(ListenEnabled());
    Choose(Listen);
    ASSERT_TRUE(a.server.WaitForSockets("AudioMonitor", 1, Watchdog));
    ASSERT_TRUE(PumpUntil([&] { return Seen(IconRows(), std::vector<int>{2}); }));
    EXPECT_EQ(CountRequests(a.server, "/Device/AudioMonitor?"), 1u);
    EXPECT_NE(a.server.Requests().back().Target.find("&Channel=3"), std::string::npos);

    // Another line replaces the first: the icon moves once the new one plays.
    ListenTo(0);
    ASSERT_TRUE(a.server.WaitForSockets("AudioMonitor", 1, Watchdog));
    EXPECT_EQ(CountRequests(a.server, "/Device/AudioMonitor?"), 2u);

    RightPress(0);
    EXPECT_EQ(ListenText(), "Stop listening");
    RightPress(2);
    EXPECT_EQ(ListenText(), "Listen in");
    RightPress(0);
    Choose(Listen);
    EXPECT_FALSE(AudioPlayer::Instance()->IsListening());
    ASSERT_TRUE(PumpUntil([&] { return IconRows().empty(); }));
    ASSERT_TRUE(a.server.WaitForSockets("AudioMonitor", 0, Watchdog));
    EXPECT_EQ(mPage->ListenedDevice(), nullptr);
}

// Live sound the recorder refuses shows no listening icon, leaves the page
// listening to nothing and the lines as they were.
TEST_F(MonitorPageTest, RefusedLiveSoundShowsNoListening)
{
    Recorder& a = AddRecorder("A");
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 4); }));
    std::string error;
    ASSERT_TRUE(a.server.AddFault("AudioMonitor=refuse", error)) << error;
    a.server.ClearRequests();
    RightPress(2);
    Choose(Listen);
    ASSERT_TRUE(PumpUntil([&] { return CountRequests(a.server, "/Device/AudioMonitor?") >= 1; }));
    // The refusal ends the attempt: nothing plays, no icon shows, and the
    // line offers to listen again.
    ASSERT_TRUE(PumpUntil([&] { return !AudioPlayer::Instance()->IsListening(); }));
    // The player tells of the end once it has given up.
    ASSERT_TRUE(PumpUntil([&] { return mPage->ListenedDevice() == nullptr; }));
    Settle();
    EXPECT_TRUE(IconRows().empty());
    EXPECT_EQ(mPage->ListenedChannel(), -1);
    EXPECT_EQ(GridRows(), 4);
    RightPress(2);
    EXPECT_EQ(ListenText(), "Listen in");
    Menu()->SetVisible(false);
    EXPECT_EQ(CountRequests(a.server, "/Device/AudioMonitor?"), 1u);
}

// Silence after the listen item would read as listening: a listen the
// recorder refuses says why in a tip that names the line, with the
// recorder's own text, or that the request failed when no answer came.
TEST_F(MonitorPageTest, ARefusedListenSaysWhyInATip)
{
    Recorder& a = AddRecorder("A");
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 4); }));
    auto mayListen = [&](bool allowed) {
        std::optional<nlohmann::json> users = a.Fixture().Read(RecorderFixture::UsersFile);
        ASSERT_TRUE(users);
        // An administrator, or a user without the right to listen.
        (*users)["UserList"][0]["Permission"] =
            allowed ? nlohmann::json({1, 1, 1, 1, 1, 1}) : nlohmann::json({0, 1, 1, 1, 1, 0});
        ASSERT_TRUE(a.Fixture().Write(RecorderFixture::UsersFile, *users));
    };
    struct Case
    {
        const char* what;
        int row;
        std::function<void()> fault;
        std::string tip;
    } cases[] = {
        {"no live sound on the line", 2,
         [&] { std::filesystem::remove(a.folder + "/" + RecorderFixture::AudioFile(3)); },
         R"(Listening in on channel 3 of "Recorder A" failed: Operation failed)"},
        {"no right to listen", 1, [&] { mayListen(false); },
         R"(Listening in on channel 2 of "Recorder A" failed: Permission denied)"},
        {"no answer", 0, [&] { a.server.Drop("AudioMonitor", 1); },
         R"(Listening in on channel 1 of "Recorder A" failed: Network request failed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TipWindow*> before = Shown<TipWindow>(mWindow.get());
        c.fault();
        RightPress(c.row);
        Choose(Listen);
        // Earlier tips may close meanwhile; this listen opens a new one.
        TipWindow* tip = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            for (TipWindow* shown : Shown<TipWindow>(mWindow.get())) {
                if (std::find(before.begin(), before.end(), shown) == before.end())
                    tip = shown;
            }
            return tip != nullptr;
        }));
        EXPECT_EQ(tip->TextLabel()->Text().StdString(), c.tip);
        EXPECT_TRUE(IconRows().empty());
        mayListen(true);
    }
}

TEST_F(MonitorPageTest, TheRecorderGoingOfflineStopsListening)
{
    Recorder& a = AddRecorder("A");
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 4); }));
    ListenTo(1);
    a.server.GoOffline();
    ASSERT_TRUE(PumpUntil([&] {
        return !AudioPlayer::Instance()->IsListening() && mPage->ListenedDevice() == nullptr &&
               IconRows().empty();
    }));
    // The lines of a device that lost its connection are no longer reported.
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 0); }));
}

// Listening to a line of one of two recorders: the other going offline
// leaves the sound and its icon alone; the listened one going offline stops
// them.
TEST_F(MonitorPageTest, OnlyTheListenedRecorderGoingOfflineStopsListening)
{
    Recorder& a = AddRecorder("A");
    Recorder& b = AddRecorder("B");
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 8); }));
    ListenTo(5);
    ASSERT_TRUE(b.server.WaitForSockets("AudioMonitor", 1, Watchdog));
    a.server.GoOffline();
    ASSERT_TRUE(PumpUntil([&] { return a.device->ConnectState != Connected && GridRows() == 4; }));
    Settle();
    EXPECT_TRUE(AudioPlayer::Instance()->IsListening());
    EXPECT_EQ(mPage->ListenedDevice(), b.device);
    EXPECT_EQ(IconRows(), std::vector<int>{1});

    b.server.GoOffline();
    ASSERT_TRUE(PumpUntil([&] {
        return !AudioPlayer::Instance()->IsListening() && mPage->ListenedDevice() == nullptr &&
               IconRows().empty();
    }));
}

TEST_F(MonitorPageTest, UnregisteringTheListenedDeviceStopsItsSound)
{
    Recorder& a = AddRecorder("A");
    Recorder& b = AddRecorder("B");
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 8); }));
    ListenTo(6);
    ASSERT_TRUE(b.server.WaitForSockets("AudioMonitor", 1, Watchdog));

    b.Unregister();
    EXPECT_EQ(mPage->ListenedDevice(), nullptr);
    EXPECT_FALSE(AudioPlayer::Instance()->IsListening());
    ASSERT_TRUE(b.server.WaitForSockets("AudioMonitor", 0, Watchdog));
    ASSERT_TRUE(PumpUntil([&] { return GridRows() == 4 && IconRows().empty(); }));

    // The page goes on with the device that is left.
    a.server.PushStatus(R"({"ChannelList":[{"Channel":1,"State":3,"Ring":2}]})");
    ASSERT_TRUE(PumpUntil([&] { return Seen(CellText(0, ChannelStatusModel::Ring), "2"); }));
    ListenTo(3);
    ASSERT_TRUE(a.server.WaitForSockets("AudioMonitor", 1, Watchdog));
}

TEST_F(MonitorPageTest, UnregisteringWhileTheLiveSoundOpensLeavesNothingPlaying)
{
    AddRecorder("A");
    Recorder& b = AddRecorder("B");
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 8); }));
    b.server.Delay("AudioMonitor", 1500ms);
    b.server.ClearRequests();
    // What the player's worker reports once the opening has ended.
    const auto guiThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<bool> playing;
    auto connection = AudioPlayer::Instance()->PlayStateChanged.Connect(
        [&](bool state) {
            std::lock_guard lock(mutex);
            if (std::this_thread::get_id() != guiThread)
                playing.push_back(state);
        },
        DirectConnection);

    RightPress(5);
    Choose(Listen);
    ASSERT_TRUE(b.server.WaitForRequests(1, Watchdog));
    b.Unregister();
    // The opening ends after the recorder's delay; it must not start playing.
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lock(mutex);
        return !playing.empty();
    }));
    AudioPlayer::Instance()->PlayStateChanged.Disconnect(connection);
    EXPECT_EQ(playing, std::vector<bool>{false});
    EXPECT_FALSE(AudioPlayer::Instance()->IsMonitoring());
    ASSERT_TRUE(b.server.WaitForSockets("AudioMonitor", 0, Watchdog));
    EXPECT_TRUE(IconRows().empty());
}

TEST_F(MonitorPageTest, TheSettingsItemNamesTheLineOfADeviceStillRegistered)
{
    Recorder& a = AddRecorder("A");
    Recorder& b = AddRecorder("B");
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 8); }));
    std::vector<std::pair<std::string, int>> requested;
    mPage->ChannelSettingsRequested.Connect(
        [&](std::shared_ptr<Device> device, int channel) {
            requested.emplace_back(device ? device->ID.StdString() : "", channel);
        },
        DirectConnection);

    RightPress(6);
    EXPECT_TRUE(Menu()->Items()[Settings]->mEnabled);
    Choose(Settings);
    // Asking for the settings starts no listening.
    Settle();
    EXPECT_FALSE(AudioPlayer::Instance()->IsListening());
    EXPECT_EQ(CountRequests(b.server, "/Device/AudioMonitor"), 0u);
    // Removing an earlier device leaves the line's device as it was.
    RightPress(6);
    a.Unregister();
    Choose(Settings);
    // A device removed after the press is not asked for.
    RightPress(1);
    b.Unregister();
    Choose(Settings);
    Choose(Listen);
    const std::string line = b.identity.ID;
    EXPECT_EQ(requested, (std::vector<std::pair<std::string, int>>{{line, 2}, {line, 2}}));
    EXPECT_FALSE(AudioPlayer::Instance()->IsListening());
}

TEST_F(MonitorPageTest, ALineOfADeviceNotOnlineCannotBeListenedTo)
{
    // The lines are reported before the settings are read; the device
    // stays connecting while the clock read is held back.
    Recorder& a = AddRecorder("A", LoggedOut);
    a.server.Delay("GetDateTime", 3s);
    a.LogIn();
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 4); }));
    ASSERT_EQ(a.device->ConnectState, Connecting);
    RightPress(0);
    EXPECT_EQ(ListenText(), "Listen in");
    EXPECT_FALSE(ListenEnabled());
    Choose(Listen);
    EXPECT_FALSE(AudioPlayer::Instance()->IsListening());
    EXPECT_EQ(CountRequests(a.server, "/Device/AudioMonitor?"), 0u);
}

TEST_F(MonitorPageTest, PressesOutsideTheLinesShowNoMenu)
{
    AddRecorder("A");
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 4); }));
    // The page names the listen item only when it shows the menu.
    Menu()->Items()[Listen]->mText = "not shown";
    for (int row : {-2, -1, 4, 40}) {
        RightPress(row);
        EXPECT_EQ(ListenText(), "not shown") << row;
    }
    RightPress(3);
    EXPECT_EQ(ListenText(), "Listen in");
    Menu()->SetVisible(false);
}

} // namespace
