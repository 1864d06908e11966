#include <app/pages/UserPage.h>

#include <app/pages/DeviceTabHeader.h>
#include <app/shell/Resources.h>

UserPage::UserPage() : TabPageBase(WithTabButton)
{
    SetTabButtonImageNormal(Resources::UserTabNormal);
    SetTabButtonImageSelected(Resources::UserTabSelected);
    mDeviceTabs = AddDeviceTabHeader(this, DeviceTabBar::WithoutAllTab);
}

UserPage::~UserPage() = default;
