#pragma once

#include <app/shell/TabPageBase.h>

class DeviceTabBar;

// The live state of every line of the registered devices.
// For now the page's frame: its tab images and its device tabs with "All".
class MonitorPage : public TabPageBase
{
public:
    MonitorPage();
    ~MonitorPage() override;

    DeviceTabBar* DeviceTabs() const { return mDeviceTabs; }

private:
    DeviceTabBar* mDeviceTabs = nullptr;
};
