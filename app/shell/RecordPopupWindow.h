#pragma once

#include <app/device/RecordData.h>
#include <app/shell/ContactPopupWindow.h>

class PopupNotesTextBox;

// Opens when a line has just finished a recording: the recording's number
// with the phone book's name and company for it, and a box in which to type
// the recording's note, saved on the device. A press or a keystroke in the
// box stops the automatic close.
//
// The popup keeps the device's ID, not the device: the device may be
// unregistered while the popup is open, and a save then fails with a tip.
class RecordPopupWindow : public ContactPopupWindow
{
public:
    explicit RecordPopupWindow(JWidget* parent);

    // Opens a record popup over the widget's top-level window.
    static RecordPopupWindow* Show(JWidget* widget, const JString& deviceId, const RecordItem& record,
                                   int location, int seconds);
    void Open(const JString& deviceId, const RecordItem& record, int location, int seconds);
    // Stops the timer and saves the typed note as the recording's note on
    // the device, behind a wait window; a saved note closes the popup, a
    // failure leaves it open with the text and a tip tells why.
    void SaveNotes();

    const JString& DeviceId() const { return mDeviceId; }
    const RecordItem& Record() const { return mRecord; }
    PopupNotesTextBox* NotesBox() const { return mNotesBox; }
    JButton* SaveNotesButton() const { return mSaveNotesButton; }

private:
    void OnSaveNotesClicked(JButton* button);
    void OnNotesActivity();

    PopupNotesTextBox* mNotesBox = nullptr;
    JButton* mSaveNotesButton = nullptr;
    JString mDeviceId;
    // A save waits on the device; the popup still takes clicks meanwhile.
    bool mSaving = false;
    RecordItem mRecord;
};
