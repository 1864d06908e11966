/*
 * Builds the settings tab page from its two tab button images and a device tab header without the
 * all-devices tab; callers choose its selected device.
 */
#include <app/pages/SettingPage.h>

#include <app/pages/DeviceTabHeader.h>
#include <app/shell/Resources.h>

SettingPage::SettingPage() : TabPageBase(WithTabButton)
{
    SetTabButtonImageNormal(Resources::SettingTabNormal);
    SetTabButtonImageSelected(Resources::SettingTabSelected);
    mDeviceTabs = AddDeviceTabHeader(this, DeviceTabBar::WithoutAllTab);
}

SettingPage::~SettingPage() = default;

void SettingPage::SelectDevice(int index)
{
    mDeviceTabs->SelectDevice(index);
}
