#pragma once

#include <app/shell/TabPageBase.h>

class DeviceTabBar;

// The backup of a device's recordings into the local folder.
// For now the page's frame: its tab images and its device tabs.
class BackupsPage : public TabPageBase
{
public:
    BackupsPage();
    ~BackupsPage() override;

    DeviceTabBar* DeviceTabs() const { return mDeviceTabs; }

private:
    DeviceTabBar* mDeviceTabs = nullptr;
};
