#pragma once

#include <app/shell/TabPageBase.h>

class DeviceTabBar;

// Who is logged in to a device.
// For now the page's frame: its tab images and its device tabs.
class UserPage : public TabPageBase
{
public:
    UserPage();
    ~UserPage() override;

    DeviceTabBar* DeviceTabs() const { return mDeviceTabs; }

private:
    DeviceTabBar* mDeviceTabs = nullptr;
};
