/*
 * Tracks each registered device's lines and turns their status changes and finished recordings
 * into popup requests. DecideCallPopup judges each line against its stored record, and Ask queues
 * what is wanted per kind. A queued signal then opens everything waiting in one OpenWaiting call
 * per GUI turn. Show places each popup by line, free room or the oldest popup not held. Forget
 * drops closed popups. The file chooser's signal hides and restores them.
 */
#include <app/shell/PopupKeeper.h>

#include <app/device/DeviceManager.h>
#include <app/shell/CallPopupWindow.h>
#include <app/shell/FileDialog.h>
#include <app/shell/RecordPopupWindow.h>

#include <app/common/ContactManager.h>
#include <app/common/SoftwareSettings.h>

#include <algorithm>

PopupKeeper::PopupKeeper(JWidget* window) : mWindow(window)
{
    // The queued connection together with mOpenQueued merges every request made in one turn into a
    // single OpenWaiting call.
    mOpenRequested.Connect(this, &PopupKeeper::OpenWaiting, QueuedConnection);
    FileDialog::ShowingChanged().Connect(this, &PopupKeeper::OnFileDialogShowing);
    DeviceManager& registry = DeviceManager::Instance();
    registry.DeviceRegistered.Connect(this, &PopupKeeper::OnDeviceRegistered);
    registry.DeviceUnregistered.Connect(this, &PopupKeeper::OnDeviceUnregistered);
    // The list is copied under the registry's lock and worked on outside it, so the lock is held
    // only for the copy.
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
    // The pointer addresses the MaxChannels line records of the device.
    return entry != mStates.end() ? entry->second.data() : nullptr;
}

size_t PopupKeeper::OpenCallPopups()
{
    return Forget(mCallPopups);
}

size_t PopupKeeper::OpenRecordPopups()
{
    return Forget(mRecordPopups);
}

void PopupKeeper::OnDeviceRegistered(Device* device)
{
    const std::shared_ptr<Device> held = DeviceManager::Instance().Registered(device);
    if (!held)
        return;
    // try_emplace keeps an existing entry, but its lines are overwritten below. So a repeated
    // announcement resets them to the present status, with the third field false.
    auto [entry, created] = mStates.try_emplace(device);
    // Capping at MaxChannels keeps the index inside both the status copy and the array.
    const int channels = std::min(device->LoginAccessCopy().Channels, MaxChannels);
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
    // The index is not used: every entry whose device is no longer registered is dropped.
    std::erase_if(mStates,
                  [](const auto& entry) { return !DeviceManager::Instance().Registered(entry.first); });
}

void PopupKeeper::OnChannelStatusChanged(Device* device)
{
    const std::shared_ptr<Device> held = DeviceManager::Instance().Registered(device);
    auto entry = mStates.find(device);
    if (!held || entry == mStates.end())
        return;
    // One copy of the access supplies both the line count and MaySeeChannel, so they agree.
    const Device::LoginAccess access = device->LoginAccessCopy();
    const int channels = std::min(access.Channels, MaxChannels);
    std::array<ChannelStatusData, MaxChannels> statuses;
    {
        std::lock_guard lock(device->Status.Mutex);
        // The statuses are copied under the device's lock and judged outside it, where contacts
        // are looked up.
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
        Wanted wanted;
        wanted.DeviceId = device->ID;
        wanted.Channel = channel;
        wanted.Number = status.PhoneNumber;
        wanted.Outgoing = kind == CallPopupKind::Outgoing;
        wanted.Location = settings.StatusPopupLocation;
        wanted.Seconds = settings.StatusPopupTime;
        Ask(mWaitingCalls, std::move(wanted));
    }
}

void PopupKeeper::OnRecordCompleted(Device* device, RecordItem record)
{
    const SoftwareSettings& settings = *SoftwareSettings::Instance();
    if (!settings.NotesPopup || record.Type == RecordItem::MissedCallType)
        return;
    const std::shared_ptr<Device> held = DeviceManager::Instance().Registered(device);
    const int channel = record.Channel - 1;
    if (!held || !device->LoginAccessCopy().MaySeeChannel(channel))
        return;
    Wanted wanted;
    wanted.DeviceId = device->ID;
    wanted.Channel = channel;
    wanted.Record = std::move(record);
    wanted.Location = settings.NotesPopupLocation;
    wanted.Seconds = settings.NotesPopupTime;
    Ask(mWaitingRecords, std::move(wanted));
}

void PopupKeeper::Ask(std::deque<Wanted>& waiting, Wanted wanted)
{
    // A newer request for the same line replaces the one still waiting.
    std::erase_if(waiting, [&](const Wanted& each) {
        return each.Channel == wanted.Channel && each.DeviceId == wanted.DeviceId;
    });
    waiting.push_back(std::move(wanted));
    // At most four requests wait per kind; a fifth drops the oldest.
    if (waiting.size() > MaxOpenPerKind)
        waiting.pop_front();
    if (!mOpenQueued) {
        mOpenQueued = true;
        mOpenRequested();
    }
}

void PopupKeeper::OpenWaiting()
{
    // The flag is cleared first, so a request made while popups open queues another turn.
    mOpenQueued = false;
    // They open once the file chooser has closed.
    if (mHidden)
        return;
    // exchange empties the queue before showing, so each request is shown once.
    for (const Wanted& wanted : std::exchange(mWaitingCalls, {}))
        Show(mCallPopups, wanted);
    for (const Wanted& wanted : std::exchange(mWaitingRecords, {}))
        Show(mRecordPopups, wanted);
}

CallPopupWindow* PopupKeeper::Open(CallPopupWindow* reused, const Wanted& wanted)
{
    if (reused == nullptr)
        return CallPopupWindow::Show(mWindow, wanted.Number, wanted.Outgoing, wanted.Location,
                                     wanted.Seconds);
    reused->Open(wanted.Number, wanted.Outgoing, wanted.Location, wanted.Seconds);
    return reused;
}

RecordPopupWindow* PopupKeeper::Open(RecordPopupWindow* reused, const Wanted& wanted)
{
    if (reused == nullptr)
        return RecordPopupWindow::Show(mWindow, wanted.DeviceId, wanted.Record, wanted.Location,
                                       wanted.Seconds);
    reused->Open(wanted.DeviceId, wanted.Record, wanted.Location, wanted.Seconds);
    return reused;
}

template <typename Popup> void PopupKeeper::Show(OpenPopups<Popup>& open, const Wanted& wanted)
{
    // Closed popups are pruned first, so they neither count against the limit nor match a line.
    Forget(open);
    const auto sameLine = std::find_if(open.begin(), open.end(), [&](const OpenPopup<Popup>& each) {
        return each.Channel == wanted.Channel && each.DeviceId == wanted.DeviceId;
    });
    // A popup the operator holds on this line keeps its content, and the new request is dropped.
    if (sameLine != open.end() && sameLine->Window->Held())
        return;
    auto place = sameLine;
    // With no popup for the line and no room, the front of the deque is the oldest, so the first
    // one not held gives way.
    if (place == open.end() && open.size() >= MaxOpenPerKind)
        place = std::find_if(open.begin(), open.end(),
                             [](const OpenPopup<Popup>& each) { return !each.Window->Held(); });
    Popup* popup = nullptr;
    if (place != open.end()) {
        popup = place->Window;
        // It is erased here and pushed back below, which makes it the newest.
        open.erase(place);
        // Shown again, so that it comes on top of the others.
        popup->SetVisible(false);
    } else if (open.size() >= MaxOpenPerKind) {
        // The operator works in every popup of the kind.
        return;
    }
    popup = Open(popup, wanted);
    open.push_back({popup->SlotToken(), popup, wanted.DeviceId, wanted.Channel});
}

template <typename Popup> size_t PopupKeeper::Forget(OpenPopups<Popup>& open) const
{
    // Hidden for the file chooser, a popup is still open.
    std::erase_if(open, [this](const OpenPopup<Popup>& each) {
        // An expired token means the window is gone. Being invisible counts as closed only when
        // the keeper has not hidden it.
        return each.Alive.expired() || (!mHidden && !each.Window->Visible(false));
    });
    return open.size();
}

void PopupKeeper::OnFileDialogShowing(bool showing)
{
    // A repeated report of the same state does nothing.
    if (showing == mHidden)
        return;
    if (showing) {
        // Pruning happens before hiding, because while hidden an invisible popup stays counted as
        // open.
        Forget(mCallPopups);
        Forget(mRecordPopups);
        mHidden = true;
    }
    ShowOpen(mCallPopups, !showing);
    ShowOpen(mRecordPopups, !showing);
    if (showing)
        return;
    // mHidden must be false before OpenWaiting, which returns early while it is set.
    mHidden = false;
    OpenWaiting();
}

template <typename Popup> void PopupKeeper::ShowOpen(OpenPopups<Popup>& open, bool shown)
{
    for (const OpenPopup<Popup>& each : open)
        if (!each.Alive.expired())
            each.Window->SetVisible(shown);
}
