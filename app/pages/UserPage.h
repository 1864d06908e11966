#pragma once

#include <app/pages/OnlineUserModel.h>
#include <app/shell/TabPageBase.h>

#include <memory>

class Device;
class DeviceTabBar;
class JGridList;

// Who is logged in to one registered device: the device client's own list,
// asked afresh from the device each time an online device is selected, and
// shown again whenever the client says the selected device's list changed.
class UserPage : public TabPageBase
{
public:
    UserPage();
    ~UserPage() override;

    void OnDeviceRegistered(Device* device);
    void OnSelectedDeviceChanged(std::shared_ptr<Device> device);
    void OnOnlineUserListChanged(Device* device);

    DeviceTabBar* DeviceTabs() const { return mDeviceTabs; }
    JGridList* GridList() const { return mGridList; }
    OnlineUserModel& Model() { return mModel; }
    // Null when no device is selected.
    const std::shared_ptr<Device>& CurrentDevice() const { return mModel.CurrentDevice(); }

private:
    DeviceTabBar* mDeviceTabs = nullptr;
    JGridList* mGridList = nullptr;
    OnlineUserModel mModel;
};
