#pragma once

#include <app/device/Device.h>
#include <app/shell/CallPopupDecision.h>

#include <corekit/JSlotOwner.h>
#include <corekit/JString.h>

#include <array>
#include <deque>
#include <memory>
#include <unordered_map>

class ContactPopupWindow;
class JWidget;

// The main window's call and record-note popups: it follows every registered
// device's lines and opens the call popup when a line rings or dials out, and
// the record-note popup when a line finishes a recording. For that it keeps,
// per registered device and line, whether the call now on the line has had
// its popup.
//
// Open popups are bounded, so that a recorder whose lines ring and hang up
// without pause cannot fill the screen and the memory: at most one per line
// and kind (a new one replaces the one open) and MaxOpenPerKind of each kind
// (the oldest closes first). They all stand in the same corner, the newest on
// top.
//
// A device's status and recording signals arrive queued, and may name a
// device already unregistered and deleted: the slots find the device in the
// registry's list, holding it, before touching it.
class PopupKeeper : public JSlotOwner
{
public:
    static constexpr size_t MaxOpenPerKind = 4;

    // Popups open over the window. Follows the registry from now on, and
    // takes the devices already registered.
    explicit PopupKeeper(JWidget* window);
    ~PopupKeeper();
    PopupKeeper(const PopupKeeper&) = delete;
    PopupKeeper& operator=(const PopupKeeper&) = delete;

    // The registry's signals: a device's line records are made (or reset)
    // and its signals connected; an unregistered device's are dropped.
    void OnDeviceRegistered(Device* device);
    void OnDeviceUnregistered(int index);
    // A registered device's signals: the call popups its lines ask for, and
    // the record-note popup for a finished recording.
    void OnChannelStatusChanged(Device* device);
    void OnRecordCompleted(Device* device, RecordItem record);

    // The device's line records; null when the device has none.
    const PopupChannelState* States(const Device* device) const;
    // Popups open now, call popups and record-note popups.
    size_t OpenCallPopups();
    size_t OpenRecordPopups();

private:
    struct OpenPopup
    {
        std::weak_ptr<const void> Alive;
        ContactPopupWindow* Popup = nullptr;
        JString DeviceId;
        int Channel = 0;
    };
    using OpenPopups = std::deque<OpenPopup>;

    // Forgets popups that have closed.
    static void Forget(OpenPopups& popups);
    // Makes room for a popup of the line: closes the line's popup of this
    // kind, and the oldest ones past the bound.
    static void MakeRoom(OpenPopups& popups, const JString& deviceId, int channel);
    static void Keep(OpenPopups& popups, ContactPopupWindow* popup, const JString& deviceId, int channel);

    JWidget* const mWindow;
    // Keyed by registered devices only; an entry is dropped when its device
    // is unregistered, so a new device at the same address starts afresh.
    std::unordered_map<const Device*, std::array<PopupChannelState, Device::ChannelCount>> mStates;
    OpenPopups mCallPopups;
    OpenPopups mRecordPopups;
};
