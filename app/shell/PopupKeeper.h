#pragma once

#include <app/device/Device.h>
#include <app/device/MaxChannels.h>
#include <app/shell/CallPopupDecision.h>

#include <corekit/JSignal.h>
#include <corekit/JSlotOwner.h>
#include <corekit/JString.h>

#include <array>
#include <deque>
#include <memory>
#include <unordered_map>

class CallPopupWindow;
class JWidget;
class RecordPopupWindow;

// The main window's call and record-note popups: it follows every registered
// device's lines and opens the call popup when a line rings or dials out, and
// the record-note popup when a line finishes a recording. For that it keeps,
// per registered device and line, whether the call now on the line has had
// its popup.
//
// Open popups are bounded, so that a recorder whose lines ring and hang up
// without pause can neither fill the screen and the memory nor keep the
// window from answering: at most one per line and kind (a newer one takes its
// place) and MaxOpenPerKind of each kind (the oldest gives way first). A
// popup giving way is shown again with the newer content, on top of the
// others, rather than closed and made anew. The popups asked for are opened
// together once per turn of the GUI loop, the newest of each line winning.
// A popup the operator has started working in (HoldOpen) never gives way.
// While the program's file chooser is shown, no popup covers it: the open
// ones hide and the new ones wait, and all show once it has closed.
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
    // A popup asked for: its line, and what it shows.
    struct Wanted
    {
        JString DeviceId;
        int Channel = 0;
        JString Number;
        bool Outgoing = false;
        RecordItem Record;
        int Location = 0;
        int Seconds = 0;
    };
    template <typename Popup> struct OpenPopup
    {
        std::weak_ptr<const void> Alive;
        Popup* Window = nullptr;
        JString DeviceId;
        int Channel = 0;
    };
    template <typename Popup> using OpenPopups = std::deque<OpenPopup<Popup>>;

    // Queues the popup; the line's earlier one still waiting is dropped, and
    // so are those beyond the newest MaxOpenPerKind.
    void Ask(std::deque<Wanted>& waiting, Wanted wanted);
    // Opens the popups asked for since the last turn.
    void OpenWaiting();
    // Shows the wanted popup in the line's popup of that kind, else in a new
    // one while there is room, else in the oldest that gives way.
    template <typename Popup> void Show(OpenPopups<Popup>& open, const Wanted& wanted);
    // Shows the wanted popup in the one reused, or in a new one when null.
    CallPopupWindow* Open(CallPopupWindow* reused, const Wanted& wanted);
    RecordPopupWindow* Open(RecordPopupWindow* reused, const Wanted& wanted);
    // Forgets popups that have closed; how many are left.
    template <typename Popup> size_t Forget(OpenPopups<Popup>& open) const;
    void OnFileDialogShowing(bool showing);
    template <typename Popup> void ShowOpen(OpenPopups<Popup>& open, bool shown);

    JWidget* const mWindow;
    // Keyed by registered devices only; an entry is dropped when its device
    // is unregistered, so a new device at the same address starts afresh.
    std::unordered_map<const Device*, std::array<PopupChannelState, MaxChannels>> mStates;
    std::deque<Wanted> mWaitingCalls;
    std::deque<Wanted> mWaitingRecords;
    bool mOpenQueued = false;
    JSignal<> mOpenRequested;
    OpenPopups<CallPopupWindow> mCallPopups;
    OpenPopups<RecordPopupWindow> mRecordPopups;
    // The open popups are hidden for the file chooser.
    bool mHidden = false;
};
