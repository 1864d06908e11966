#include <app/pages/MonitorPage.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/DeviceTabHeader.h>
#include <app/pages/RowMenu.h>
#include <app/services/AudioPlayer.h>
#include <app/shell/Resources.h>

#include <viewkit/JGridList.h>

namespace {

JVector<Device*> RegisteredDevices()
{
    JVector<Device*> devices;
    for (const auto& device : DeviceManager::Instance().Devices)
        devices.Append(device.get());
    return devices;
}

// -1 when the device is no longer registered.
int RegisteredIndex(const Device* device)
{
    const auto& devices = DeviceManager::Instance().Devices;
    for (size_t index = 0; index < devices.size(); ++index) {
        if (devices[index].get() == device)
            return int(index);
    }
    return -1;
}

} // namespace

MonitorPage::MonitorPage() : TabPageBase(WithTabButton), mRefresh([this] { mGridList->UpdateModel(); })
{
    SetTabButtonImageNormal(Resources::MonitorTabNormal);
    SetTabButtonImageSelected(Resources::MonitorTabSelected);
    mDeviceTabs = AddDeviceTabHeader(this, DeviceTabBar::WithAllTab);
    mGridList = new JGridList(this);
    mGridList->mName = "ChannelStatusGridList";
    mGridList->SetDock(JDockFill);
    mGridList->SetModel(&mModel);
    mMenu = new RowMenu(this, mGridList, ItemCount);

    mDeviceTabs->SelectedDeviceChanged.Connect(this, &MonitorPage::OnSelectedDeviceChanged);
    mGridList->mRowRightPressed.Connect(this, &MonitorPage::OnChannelStatusGridListRightClicked);
    mMenu->mItemClicked.Connect(this, &MonitorPage::OnChannelStatusGridListMenuClicked);
    DeviceManager& devices = DeviceManager::Instance();
    devices.DeviceRegistered.Connect(this, &MonitorPage::OnDeviceRegistered);
    devices.DeviceUnregistered.Connect(this, &MonitorPage::OnDeviceUnregistered);
    devices.DevicesChanged.Connect(this, &MonitorPage::OnRegisteredDeviceListChanged);
    AudioPlayer::Instance()->MonitorStateChanged.Connect(this, &MonitorPage::OnMonitorStateChanged);
    mDeviceTabs->SelectDevice(DeviceTabBar::AllDevices);
}

MonitorPage::~MonitorPage() = default;

void MonitorPage::OnDeviceRegistered(Device* device)
{
    device->ChannelStatusChanged.Connect(this, &MonitorPage::OnChannelStatusChanged);
    device->ConnectStateChanged.Connect(this, &MonitorPage::OnDeviceConnectStateChanged);
    if (mDeviceTabs->SelectedIndex() == -1)
        mDeviceTabs->SelectDevice(0);
}

// The device has already left the manager's list, and the tab bar has moved
// its selection; what is left is a listened or menu line on that device.
void MonitorPage::OnDeviceUnregistered(int)
{
    const DeviceManager& registry = DeviceManager::Instance();
    if (mMenuDevice && !registry.Registered(mMenuDevice)) {
        mMenuDevice = nullptr;
        mMenuChannel = -1;
    }
    if (!mListenedDevice || registry.Registered(mListenedDevice))
        return;
    // NOTE: the device is deleted once the removal is announced; its sound
    // must not play on under a line that is gone.
    const bool listening = AudioPlayer::Instance()->IsListening();
    mListenedDevice = nullptr;
    mListenedChannel = -1;
    if (listening)
        AudioPlayer::Instance()->Stop();
    UpdateMonitoringState();
}

void MonitorPage::OnChannelStatusChanged(Device* device)
{
    if (mShownDevice && device != mShownDevice)
        return;
    mRefresh.Request();
}

void MonitorPage::OnDeviceConnectStateChanged(Device* device)
{
    if (device && device == mListenedDevice && device->ConnectState != Connected)
        AudioPlayer::Instance()->Stop();
}

void MonitorPage::OnSelectedDeviceChanged(std::shared_ptr<Device> device)
{
    if (mDeviceTabs->SelectedIndex() == DeviceTabBar::AllDevices) {
        mShownDevice = nullptr;
        mModel.SetDevices(RegisteredDevices());
    } else {
        mShownDevice = device.get();
        mModel.SetDevice(mShownDevice);
    }
    mGridList->UpdateModel();
    UpdateMonitoringState();
}

void MonitorPage::OnRegisteredDeviceListChanged()
{
    if (mDeviceTabs->SelectedIndex() != DeviceTabBar::AllDevices)
        return;
    mModel.SetDevices(RegisteredDevices());
    mGridList->UpdateModel();
    UpdateMonitoringState();
}

void MonitorPage::OnMonitorStateChanged(bool on)
{
    if (!on) {
        mListenedDevice = nullptr;
        mListenedChannel = -1;
    }
    UpdateMonitoringState();
}

void MonitorPage::UpdateMonitoringState()
{
    if (AudioPlayer::Instance()->IsMonitoring())
        mModel.SetListenedChannel(mListenedDevice, mListenedChannel);
    else
        mModel.SetListenedChannel(nullptr, -1);
    mGridList->UpdateModel();
}

bool MonitorPage::IsListeningTo(const Device* device, int channel) const
{
    return AudioPlayer::Instance()->IsMonitoring() && device == mListenedDevice &&
           channel == mListenedChannel;
}

void MonitorPage::OnChannelStatusGridListRightClicked(int row)
{
    if (row < 0)
        return;
    mModel.Lock();
    mMenuDevice = mModel.GetRowDevice(row);
    mMenuChannel = mModel.GetRowChannel(row);
    mModel.Unlock();
    if (!mMenuDevice || mMenuChannel < 0)
        return;
    const Language* language = Language::Instance();
    mMenu->Items()[ListenItem]->mText = IsListeningTo(mMenuDevice, mMenuChannel)
                                            ? language->TranslateWord("StopMonitor")
                                            : language->TranslateWord("Monitor");
    mMenu->ShowAtCursor({true, mMenuDevice->ConnectState == Connected});
}

void MonitorPage::OnChannelStatusGridListMenuClicked(JMenuItem* item)
{
    // The device may have been removed since the right press.
    const int index = mMenuDevice ? RegisteredIndex(mMenuDevice) : -1;
    if (index < 0 || mMenuChannel < 0)
        return;
    switch (mMenu->IndexOf(item)) {
    case SettingsItem:
        ChannelSettingsRequested(index, mMenuChannel);
        return;
    case ListenItem:
        break;
    default:
        return;
    }
    if (mMenuDevice->ConnectState != Connected)
        return;
    AudioPlayer* player = AudioPlayer::Instance();
    if (IsListeningTo(mMenuDevice, mMenuChannel)) {
        player->Stop();
        return;
    }
    JString url;
    mMenuDevice->GetAudioMonitorURL(mMenuChannel, url);
    player->Stop();
    mListenedDevice = mMenuDevice;
    mListenedChannel = mMenuChannel;
    player->Listen(url);
}
