#include <app/shell/PopupKeeper.h>

#include <app/device/DeviceManager.h>
#include <app/shell/CallPopupWindow.h>
#include <app/shell/RecordPopupWindow.h>

#include <app/common/ContactManager.h>
#include <app/common/SoftwareSettings.h>

#include <algorithm>

namespace {

// The record type that never asks for a note.
constexpr int NoNoteRecordType = 2;

} // namespace

PopupKeeper::PopupKeeper(JWidget* window) : mWindow(window)
{
    DeviceManager& registry = DeviceManager::Instance();
    registry.DeviceRegistered.Connect(this, &PopupKeeper::OnDeviceRegistered);
    registry.DeviceUnregistered.Connect(this, &PopupKeeper::OnDeviceUnregistered);
    std::vector<std::shared_ptr<Device>> devices;
    {
        std::lock_guard lock(registry.DevicesMutex);
        devices = registry.Devices;
    }
    for (const auto& device : devices)
        OnDeviceRegistered(device.get());
}

PopupKeeper::~PopupKeeper() = default;

const PopupChannelState* PopupKeeper::States(const Device* device) const
{
    auto entry = mStates.find(device);
    return entry != mStates.end() ? entry->second.data() : nullptr;
}

size_t PopupKeeper::OpenCallPopups()
{
    Forget(mCallPopups);
    return mCallPopups.size();
}

size_t PopupKeeper::OpenRecordPopups()
{
    Forget(mRecordPopups);
    return mRecordPopups.size();
}

void PopupKeeper::OnDeviceRegistered(Device* device)
{
    const std::shared_ptr<Device> held = DeviceManager::Instance().Registered(device);
    if (!held)
        return;
    auto [entry, created] = mStates.try_emplace(device);
    const int channels = std::min(device->LoginAccessCopy().Channels, int(Device::ChannelCount));
    {
        std::lock_guard lock(device->Status.Mutex);
        for (int channel = 0; channel < channels; ++channel) {
            const ChannelStatusData& status = device->Status.ChannelStatus[channel];
            entry->second[size_t(channel)] = {status.State, status.Ring, false};
        }
    }
    // A device's signals are connected once, however often it is announced.
    if (!created)
        return;
    device->ChannelStatusChanged.Connect(this, &PopupKeeper::OnChannelStatusChanged);
    device->RecordCompleted.Connect(this, &PopupKeeper::OnRecordCompleted);
}

void PopupKeeper::OnDeviceUnregistered(int)
{
    std::erase_if(mStates, [](const auto& entry) { return !DeviceManager::Instance().Registered(entry.first); });
}

void PopupKeeper::OnChannelStatusChanged(Device* device)
{
    const std::shared_ptr<Device> held = DeviceManager::Instance().Registered(device);
    auto entry = mStates.find(device);
    if (!held || entry == mStates.end())
        return;
    const Device::LoginAccess access = device->LoginAccessCopy();
    const int channels = std::min(access.Channels, int(Device::ChannelCount));
    std::array<ChannelStatusData, Device::ChannelCount> statuses;
    {
        std::lock_guard lock(device->Status.Mutex);
        std::copy_n(device->Status.ChannelStatus, channels, statuses.begin());
    }
    const SoftwareSettings& settings = *SoftwareSettings::Instance();
    auto isKnown = [](const JString& number) {
        ContactItem contact;
        return ContactManager::Instance()->FindContact(number, contact);
    };
    for (int channel = 0; channel < channels; ++channel) {
        const ChannelStatusData& status = statuses[size_t(channel)];
        const CallPopupKind kind = DecideCallPopup(entry->second[size_t(channel)], status, settings,
                                                   access.MaySeeChannel(channel), isKnown);
        if (kind == CallPopupKind::None)
            continue;
        MakeRoom(mCallPopups, device->ID, channel);
        Keep(mCallPopups,
             CallPopupWindow::Show(mWindow, status.PhoneNumber, kind == CallPopupKind::Outgoing,
                                   settings.StatusPopupLocation, settings.StatusPopupTime),
             device->ID, channel);
    }
}

void PopupKeeper::OnRecordCompleted(Device* device, RecordItem record)
{
    const SoftwareSettings& settings = *SoftwareSettings::Instance();
    if (!settings.NotesPopup || record.Type == NoNoteRecordType)
        return;
    const std::shared_ptr<Device> held = DeviceManager::Instance().Registered(device);
    const int channel = record.Channel - 1;
    if (!held || !device->LoginAccessCopy().MaySeeChannel(channel))
        return;
    MakeRoom(mRecordPopups, device->ID, channel);
    Keep(mRecordPopups,
         RecordPopupWindow::Show(mWindow, device->ID, record, settings.NotesPopupLocation,
                                 settings.NotesPopupTime),
         device->ID, channel);
}

void PopupKeeper::Forget(OpenPopups& popups)
{
    std::erase_if(popups, [](const OpenPopup& open) { return open.Alive.expired() || !open.Popup->Visible(false); });
}

void PopupKeeper::MakeRoom(OpenPopups& popups, const JString& deviceId, int channel)
{
    Forget(popups);
    auto sameLine = std::find_if(popups.begin(), popups.end(), [&](const OpenPopup& open) {
        return open.Channel == channel && open.DeviceId == deviceId;
    });
    if (sameLine != popups.end()) {
        sameLine->Popup->ClosePopup();
        popups.erase(sameLine);
    }
    while (popups.size() >= MaxOpenPerKind) {
        popups.front().Popup->ClosePopup();
        popups.pop_front();
    }
}

void PopupKeeper::Keep(OpenPopups& popups, ContactPopupWindow* popup, const JString& deviceId, int channel)
{
    popups.push_back({popup->SlotToken(), popup, deviceId, channel});
}
