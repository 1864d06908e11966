#pragma once

#include <app/pages/ChannelStatusModel.h>
#include <app/pages/CoalescedRefresh.h>
#include <app/shell/PageHooks.h>
#include <app/shell/TabPageBase.h>

#include <corekit/JList.h>
#include <corekit/JSignal.h>
#include <corekit/JString.h>

#include <memory>

class Device;
class DeviceTabBar;
class JGridList;
class JMenuItem;
class RowMenu;

// The live table of every line of one registered device, or of all of them
// under the "All" tab, as the devices report them. From a line's menu the
// operator opens the line's settings or starts and stops listening to it.
//
// The listening icon follows the audio player, not the click: the player
// says when a live stream plays and when it has ended. A listened device
// that goes offline or is unregistered stops the player; a live stream that
// does not open leaves the page listening to nothing, and a tip says why.
class MonitorPage : public TabPageBase, public MonitorPageHooks
{
public:
    MonitorPage();
    ~MonitorPage() override;

    void OnDeviceRegistered(Device* device);
    void OnDeviceUnregistered(int index);
    void OnChannelStatusChanged(Device* device);
    void OnDeviceConnectStateChanged(Device* device);
    void OnSelectedDeviceChanged(std::shared_ptr<Device> device);
    void OnRegisteredDeviceListChanged();
    void OnMonitorStateChanged(bool on);
    void OnPlayStateChanged(bool playing);
    void OnListenFailed(JString url, JList<JString> refusal);
    void UpdateMonitoringState();
    void OnChannelStatusGridListRightClicked(int row);
    void OnChannelStatusGridListMenuClicked(JMenuItem* item);

    DeviceTabBar* DeviceTabs() const { return mDeviceTabs; }
    JGridList* GridList() const { return mGridList; }
    RowMenu* GridListMenu() const { return mMenu; }
    ChannelStatusModel& Model() { return mModel; }
    // Null for "All" or for no device.
    std::shared_ptr<Device> ShownDevice() const { return mShownDevice.lock(); }
    std::shared_ptr<Device> ListenedDevice() const { return mListenedDevice.lock(); }
    int ListenedChannel() const { return mListenedChannel; }

private:
    enum MenuItem
    {
        SettingsItem,
        ListenItem,
        ItemCount
    };

    // Whether the player is listening to that line for this page.
    bool IsListeningTo(const Device* device, int channel) const;

    DeviceTabBar* mDeviceTabs = nullptr;
    JGridList* mGridList = nullptr;
    RowMenu* mMenu = nullptr;
    ChannelStatusModel mModel;
    std::weak_ptr<Device> mShownDevice;
    std::weak_ptr<Device> mMenuDevice;
    int mMenuChannel = -1;
    std::weak_ptr<Device> mListenedDevice;
    int mListenedChannel = -1;
    // The line of the last listen asked for, kept to name it if it fails.
    struct ListenRequest
    {
        JString Url;
        std::weak_ptr<Device> Source;
        int Channel = -1;
    } mAsked;
    // A burst of status messages repaints the grid once per loop pass.
    CoalescedRefresh mRefresh;
};
