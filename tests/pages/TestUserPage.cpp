#include "PageSession.h"

#include <app/pages/UserPage.h>
#include <app/shell/DeviceTabBar.h>
#include <app/shell/TipWindow.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JGridList.h>

#include <string>
#include <vector>

namespace {

class UserPageTest : public PageSessionOf<UserPage>
{
protected:
    int GridRows() const { return mPage->GridList()->GetMetrics().mRowCount; }

    // The row's cells as the grid reads them, under the model's lock.
    std::vector<std::string> Row(int row)
    {
        OnlineUserModel& model = mPage->Model();
        std::vector<std::string> cells;
        model.Lock();
        for (int column = 0; column < OnlineUserModel::Count; ++column) {
            JVariant value = model.RowData(row, column);
            cells.push_back(value.IsString() && value.GetString() ? value.GetString() : "<none>");
        }
        model.Unlock();
        return cells;
    }

    static size_t ListRequests(const Recorder& recorder)
    {
        size_t count = 0;
        for (const auto& request : recorder.server.Requests())
            count += request.Target.starts_with("/Device/GetOnlineUserList?");
        return count;
    }
};

TEST_F(UserPageTest, SelectingAnOnlineDeviceAsksItOnceAndAnOfflineOneNothing)
{
    EXPECT_EQ(GridRows(), 0);
    Recorder& a = AddRecorder("A");
    Recorder& b = AddRecorder("B", LoggedOut);
    // The first device selected itself when it registered, still offline; its
    // own login read the list.
    ASSERT_EQ(mPage->CurrentDevice(), a.device);
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 1); }));
    EXPECT_EQ(ListRequests(a), 0u);

    mPage->DeviceTabs()->SelectDevice(1);
    EXPECT_EQ(mPage->CurrentDevice(), b.device);
    EXPECT_EQ(GridRows(), 0);
    EXPECT_TRUE(b.server.Requests().empty());

    mPage->DeviceTabs()->SelectDevice(0);
    EXPECT_EQ(ListRequests(a), 1u);
    EXPECT_EQ(GridRows(), 1);
    // The recorder lists one user per login it issued: the device's own,
    // with the login's time.
    const std::vector<std::string> user = Row(0);
    ASSERT_EQ(user.size(), 4u);
    EXPECT_EQ(user[0], a.identity.UserName);
    EXPECT_EQ(user[1], "127.0.0.1");
    EXPECT_EQ(user[2].size(), std::string("2026-12-15 03:35:00").size());
    EXPECT_EQ(user[3], "");
    EXPECT_EQ(Row(1), (std::vector<std::string>(4, "<none>")));
    EXPECT_TRUE(b.server.Requests().empty());
}

// A device that was online and has logged out is asked nothing, and no tip
// tells of a failure.
TEST_F(UserPageTest, ADeviceThatLoggedOutIsAskedNothing)
{
    AddRecorder("A");
    Recorder& b = AddRecorder("B");
    LogOut(b);
    ASSERT_TRUE(WaitForState(b, Disconnected));
    b.server.ClearRequests();
    mPage->DeviceTabs()->SelectDevice(1);
    EXPECT_EQ(mPage->CurrentDevice(), b.device);
    Settle();
    EXPECT_EQ(ListRequests(b), 0u);
    EXPECT_EQ(GridRows(), 0);
    for (JObject* child : mWindow->Children())
        EXPECT_EQ(dynamic_cast<TipWindow*>(child), nullptr);
}

TEST_F(UserPageTest, AnotherDevicesListChangeLeavesTheListAlone)
{
    Recorder& a = AddRecorder("A");
    Recorder& b = AddRecorder("B");
    ASSERT_EQ(mPage->CurrentDevice(), a.device);
    ASSERT_TRUE(PumpUntil([&] { return Seen(GridRows(), 1); }));

    // A second user on the selected device, not yet announced: the grid still
    // counts what it read last.
    {
        std::lock_guard lock(a.device->OnlineUserMutex);
        OnlineUserItem user;
        user.UserName = "operator";
        user.Ipaddr = "127.0.0.2";
        a.device->OnlineUsers.Append(user);
    }
    b.device->OnlineUsersChanged(b.device.get());
    JSignalSlot::ExecAll();
    EXPECT_EQ(GridRows(), 1);
    a.device->OnlineUsersChanged(a.device.get());
    JSignalSlot::ExecAll();
    EXPECT_EQ(GridRows(), 2);
    EXPECT_EQ(Row(1), (std::vector<std::string>{"operator", "127.0.0.2", "", ""}));
}

TEST_F(UserPageTest, RemovingTheSelectedDeviceEmptiesTheList)
{
    Recorder& a = AddRecorder("A");
    Recorder& b = AddRecorder("B");
    mPage->DeviceTabs()->SelectDevice(1);
    ASSERT_EQ(mPage->CurrentDevice(), b.device);
    ASSERT_EQ(ListRequests(b), 1u);
    ASSERT_EQ(GridRows(), 1);

    // The device before it goes: the same device stays selected at its new
    // index and is not asked again.
    Unregister(a);
    EXPECT_EQ(mPage->DeviceTabs()->SelectedIndex(), 0);
    EXPECT_EQ(mPage->CurrentDevice(), b.device);
    EXPECT_EQ(ListRequests(b), 1u);
    EXPECT_EQ(GridRows(), 1);

    Unregister(b);
    EXPECT_EQ(mPage->DeviceTabs()->SelectedIndex(), -1);
    EXPECT_EQ(mPage->CurrentDevice(), nullptr);
    EXPECT_EQ(GridRows(), 0);
    // The list no longer reads the removed device's users.
    EXPECT_EQ(Row(0), (std::vector<std::string>(4, "<none>")));
}

} // namespace
