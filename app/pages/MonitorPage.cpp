#include <app/pages/MonitorPage.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/DeviceTabHeader.h>
#include <app/pages/RowMenu.h>
#include <app/services/AudioPlayer.h>
#include <app/shell/Resources.h>
#include <app/shell/TipWindow.h>

#include <corekit/JScopedLock.h>

#include <viewkit/JGridList.h>

#include <utility>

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
    AudioPlayer::Instance()->PlayStateChanged.Connect(this, &MonitorPage::OnPlayStateChanged);
    AudioPlayer::Instance()->ListenFailed.Connect(this, &MonitorPage::OnListenFailed);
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
    if (!registry.Registered(mMenuDevice.lock().get())) {
        mMenuDevice.reset();
        mMenuChannel = -1;
    }
    const std::shared_ptr<Device> listened = mListenedDevice.lock();
    if (!listened || registry.Registered(listened.get()))
        return;
    // The sound of a line that is gone must not play on.
    const bool listening = AudioPlayer::Instance()->IsListening();
    mListenedDevice.reset();
    mListenedChannel = -1;
    if (listening)
        AudioPlayer::Instance()->Stop();
    UpdateMonitoringState();
}

// NOTE: the device's signals may come queued after the device was removed;
// the pointer is only compared with a device the page still holds.
void MonitorPage::OnChannelStatusChanged(Device* device)
{
    const std::shared_ptr<Device> shown = mShownDevice.lock();
    if (shown && device != shown.get())
        return;
    mRefresh.Request();
}

void MonitorPage::OnDeviceConnectStateChanged(Device* device)
{
    const std::shared_ptr<Device> listened = mListenedDevice.lock();
    if (listened && device == listened.get() && listened->ConnectState != Connected)
        AudioPlayer::Instance()->Stop();
}

void MonitorPage::OnSelectedDeviceChanged(std::shared_ptr<Device> device)
{
    if (mDeviceTabs->SelectedIndex() == DeviceTabBar::AllDevices) {
        mShownDevice.reset();
        mModel.SetDevices(DeviceManager::Instance().Devices);
    } else {
        mShownDevice = device;
        mModel.SetDevice(std::move(device));
    }
    mGridList->UpdateModel();
    UpdateMonitoringState();
}

void MonitorPage::OnRegisteredDeviceListChanged()
{
    if (mDeviceTabs->SelectedIndex() != DeviceTabBar::AllDevices)
        return;
    mModel.SetDevices(DeviceManager::Instance().Devices);
    mGridList->UpdateModel();
    UpdateMonitoringState();
}

void MonitorPage::OnMonitorStateChanged(bool on)
{
    if (!on) {
        mListenedDevice.reset();
        mListenedChannel = -1;
    }
    UpdateMonitoringState();
}

// A live stream that did not open ends with the player stopped, and no
// monitoring to end: the line asked for is no longer listened to.
void MonitorPage::OnPlayStateChanged(bool playing)
{
    if (playing || mListenedChannel < 0 || AudioPlayer::Instance()->IsListening())
        return;
    mListenedDevice.reset();
    mListenedChannel = -1;
    UpdateMonitoringState();
}

// Silence after the click would read as listening: the tip names the line
// and gives the device's reason.
void MonitorPage::OnListenFailed(JString url, JList<JString> refusal)
{
    if (url != mAsked.Url)
        return;
    const std::shared_ptr<Device> device = mAsked.Source.lock();
    JString text = Language::Instance()->TranslateWord("ListenFailed");
    text.Replace(JString("%s"), device ? device->NameCopy() : JString());
    text.Replace(JString("%d"), JString::Format("%d", mAsked.Channel + 1));
    TipWindow::Show(this, false, text + TipWindow::ResultText(false, refusal));
}

void MonitorPage::UpdateMonitoringState()
{
    if (AudioPlayer::Instance()->IsMonitoring())
        mModel.SetListenedChannel(mListenedDevice.lock(), mListenedChannel);
    else
        mModel.SetListenedChannel(nullptr, -1);
    mGridList->UpdateModel();
}

bool MonitorPage::IsListeningTo(const Device* device, int channel) const
{
    return AudioPlayer::Instance()->IsMonitoring() && device == mListenedDevice.lock().get() &&
           channel == mListenedChannel;
}

void MonitorPage::OnChannelStatusGridListRightClicked(int row)
{
    if (row < 0)
        return;
    std::shared_ptr<Device> device;
    {
        const JScopedLock lock(mModel);
        device = mModel.GetRowDevice(row);
        mMenuChannel = mModel.GetRowChannel(row);
    }
    mMenuDevice = device;
    if (!device || mMenuChannel < 0)
        return;
    const Language* language = Language::Instance();
    mMenu->Items()[ListenItem]->mText = IsListeningTo(device.get(), mMenuChannel)
                                            ? language->TranslateWord("StopMonitor")
                                            : language->TranslateWord("Monitor");
    mMenu->ShowAtCursor({true, device->ConnectState == Connected});
}

void MonitorPage::OnChannelStatusGridListMenuClicked(JMenuItem* item)
{
    // Null once the device has been unregistered since the right press.
    const std::shared_ptr<Device> device = mMenuDevice.lock();
    const int channel = mMenuChannel;
    if (!device || channel < 0)
        return;
    switch (mMenu->IndexOf(item)) {
    case SettingsItem:
        ChannelSettingsRequested(device, channel);
        return;
    case ListenItem:
        break;
    default:
        return;
    }
    if (device->ConnectState != Connected)
        return;
    AudioPlayer* player = AudioPlayer::Instance();
    if (IsListeningTo(device.get(), channel)) {
        player->Stop();
        return;
    }
    JString url;
    device->GetAudioMonitorURL(channel, url);
    player->Stop();
    mAsked = {url, device, channel};
    player->Listen(url);
    // Noted once listening has begun: the stop it starts with announces the
    // end of what played before.
    mListenedDevice = device;
    mListenedChannel = channel;
}
