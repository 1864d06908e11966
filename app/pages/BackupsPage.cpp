#include <app/pages/BackupsPage.h>

#include <app/pages/DeviceTabHeader.h>
#include <app/services/BackupManager.h>
#include <app/shell/Resources.h>

BackupsPage::BackupsPage() : TabPageBase(WithTabButton)
{
    SetTabButtonImageNormal(Resources::BackupsTabNormal);
    SetTabButtonImageSelected(Resources::BackupsTabSelected);
    mDeviceTabs = AddDeviceTabHeader(this, DeviceTabBar::WithoutAllTab);
    // The backup worker starts here.
    (void)BackupManager::Instance();
}

BackupsPage::~BackupsPage() = default;
