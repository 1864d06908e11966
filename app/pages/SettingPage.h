#pragma once

#include <app/shell/TabPageBase.h>

class DeviceTabBar;

// Every setting of one device.
// For now the page's frame: its tab images and its device tabs.
class SettingPage : public TabPageBase
{
public:
    SettingPage();
    ~SettingPage() override;

    // Selects the device's tab, as the device management page asks.
    void SelectDevice(int index);

    DeviceTabBar* DeviceTabs() const { return mDeviceTabs; }

private:
    DeviceTabBar* mDeviceTabs = nullptr;
};
