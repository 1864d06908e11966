#include <app/pages/MonitorPage.h>

#include <app/pages/DeviceTabHeader.h>
#include <app/services/AudioPlayer.h>
#include <app/shell/Resources.h>

MonitorPage::MonitorPage() : TabPageBase(WithTabButton)
{
    SetTabButtonImageNormal(Resources::MonitorTabNormal);
    SetTabButtonImageSelected(Resources::MonitorTabSelected);
    mDeviceTabs = AddDeviceTabHeader(this, DeviceTabBar::WithAllTab);
    // Live listening plays through the audio player, which starts here.
    (void)AudioPlayer::Instance();
}

MonitorPage::~MonitorPage() = default;
