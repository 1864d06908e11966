#include <app/pages/UserPage.h>

#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/DeviceTabHeader.h>
#include <app/shell/DeviceJob.h>
#include <app/shell/Resources.h>

#include <viewkit/JGridList.h>

#include <memory>

UserPage::UserPage() : TabPageBase(WithTabButton)
{
    SetTabButtonImageNormal(Resources::UserTabNormal);
    SetTabButtonImageSelected(Resources::UserTabSelected);
    mDeviceTabs = AddDeviceTabHeader(this, DeviceTabBar::WithoutAllTab);
    mGridList = new JGridList(this);
    mGridList->mName = "OnlineUserGridList";
    mGridList->SetDock(JDockFill);
    mGridList->SetModel(&mModel);

    mDeviceTabs->SelectedDeviceChanged.Connect(this, &UserPage::OnSelectedDeviceChanged);
    DeviceManager::Instance().DeviceRegistered.Connect(this, &UserPage::OnDeviceRegistered);
}

UserPage::~UserPage() = default;

void UserPage::OnDeviceRegistered(Device* device)
{
    device->OnlineUsersChanged.Connect(this, &UserPage::OnOnlineUserListChanged);
    if (mDeviceTabs->SelectedIndex() == -1)
        mDeviceTabs->SelectDevice(0);
}

// Shared, so that the device outlives the request if it is removed meanwhile.
void UserPage::OnSelectedDeviceChanged(std::shared_ptr<Device> device)
{
    // NOTE: the tab bar also reports the same device again, at its new index,
    // after an earlier one was removed; that asks the device nothing.
    const bool changed = device != CurrentDevice();
    mModel.SetDevice(device);
    mGridList->UpdateModel();
    if (!device || !changed || device->ConnectState != Connected)
        return;
    // A failure shows the device's text in a tip; the list keeps what it had.
    const JobEnd end = DeviceJob::Run(
        this, device,
        [](const DeviceJob::Requests& requests) { return requests(&Device::GetOnlineUserListImpl); },
        DeviceJob::Read);
    if (end != JobEnd::Abandoned)
        mGridList->UpdateModel();
}

// NOTE: the signal may come queued from another thread after the device was
// removed; the pointer is only compared.
void UserPage::OnOnlineUserListChanged(Device* device)
{
    if (device && device == CurrentDevice().get())
        mGridList->UpdateModel();
}
