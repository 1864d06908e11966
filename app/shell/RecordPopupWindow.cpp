/*
 * Builds a contact popup with a notes box and a save button, fills it from a finished recording,
 * and writes the typed note back to the device through a device job. Show creates the popup over
 * the top-level window and calls Open, which stores the device ID and a copy of the record for
 * SaveNotes to read later. Typing in the box and saving both hold the popup open against its
 * timer.
 */
#include <app/shell/DeviceJob.h>
#include <app/shell/PopupNotesTextBox.h>
#include <app/shell/RecordPopupWindow.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>

#include <app/device/DeviceManager.h>
#include <viewkit/JButton.h>

#include <cstdio>
#include <ctime>
#include <memory>

RecordPopupWindow::RecordPopupWindow(JWidget* parent) : ContactPopupWindow(parent, 215)
{
    mName = "RecordPopupWindow";
    AddLabel({20, 145, 109, 170}, "RecordNotesTitleLabel");
    mNotesBox = new PopupNotesTextBox(this);
    mNotesBox->SetGeometry({110, 140, 409, 184});
    mNotesBox->SetBorder(Skin::ThinBorder);
    mNotesBox->Activity.Connect(this, &RecordPopupWindow::OnNotesActivity);
    mSaveNotesButton = AddButton(100, "SaveNotesButton");
    mSaveNotesButton->mClicked.Connect(this, &RecordPopupWindow::OnSaveNotesClicked);
}

RecordPopupWindow* RecordPopupWindow::Show(JWidget* widget, const JString& deviceId, const RecordItem& record,
                                           int location, int seconds)
{
    // A null widget gives a popup with no parent.
    auto* popup = new RecordPopupWindow(widget != nullptr ? widget->GetTopParent() : nullptr);
    popup->Open(deviceId, record, location, seconds);
    return popup;
}

void RecordPopupWindow::Open(const JString& deviceId, const RecordItem& record, int location, int seconds)
{
    mDeviceId = deviceId;
    mRecord = record;
    (void)ShowContact(record.PhoneNumber, nullptr);
    mNotesBox->SetText(record.Notes);
    Present("RecordNotes", location, seconds);
}

void RecordPopupWindow::OnSaveNotesClicked(JButton*)
{
    SaveNotes();
}

void RecordPopupWindow::OnNotesActivity()
{
    HoldOpen();
}

void RecordPopupWindow::SaveNotes()
{
    // Held open before the checks, so even a refused save stops the automatic close.
    HoldOpen();
    if (mDeviceId.IsEmpty() || mSaving)
        return;
    tm start{};
    if (std::sscanf(mRecord.StartTime.Data(), "%d-%d-%d %d:%d:%d", &start.tm_year, &start.tm_mon,
                    &start.tm_mday, &start.tm_hour, &start.tm_min, &start.tm_sec) != 6)
        return;
    // struct tm counts years from 1900 and months from 0, so a parsed month 12 is stored as 11.
    start.tm_year -= 1900;
    start.tm_mon -= 1;
    start.tm_isdst = -1;
    JWidget* parent = ParentWidget() != nullptr ? ParentWidget() : this;
    const std::shared_ptr<Device> device = DeviceManager::Instance().FindDevice(mDeviceId);
    if (!device) {
        TipWindow::ShowResult(parent, false, {});
        return;
    }
    // The device gets the channel one lower than the record holds: channel 1 is sent as 0.
    const int channel = mRecord.Channel - 1;
    const int index = mRecord.Index;
    const JString notes = mNotesBox->Text();
    // The operator may close the popup while the job runs.
    const std::weak_ptr<const void> alive = SlotToken();
    mSaving = true;
    const JobEnd end = DeviceJob::Run(
        parent, device,
        [start, channel, index, notes](const DeviceJob::Requests& requests) {
            return requests(
                [&](Device& target) { return target.EditRecordNotesImpl(start, channel, index, notes); });
        },
        DeviceJob::Change);
    // If the token expired while Run waited, the popup has been destroyed and no member may be
    // touched.
    if (alive.expired())
        return;
    mSaving = false;
    if (end == JobEnd::Succeeded)
        ClosePopup();
}
