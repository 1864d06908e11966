/*
 * Declares the base setting page's widgets as rows for SettingPageBase, fills them from a device's
 * base settings, and builds the jobs that read or save those settings. A save gathers every box
 * into a BaseSettingData, sends it and then reads it back. The reserve track bar sits outside the
 * rows: mFilling marks the moves the code makes, so that only a move by the operator replaces the
 * value read from the device. Once FollowDevice connects the device's status signal, the storage
 * boxes follow that signal.
 */
#include <app/pages/settings/BaseSettingPage.h>

#include <app/device/Device.h>
#include <app/pages/settings/SettingComboBox.h>
#include <app/pages/settings/SettingJob.h>
#include <app/shell/Skin.h>

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JItemList.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JTrackBar.h>

namespace {

// Formats a value as percentage text, so 20 shows as "20%".
JString Percent(int value)
{
    return JString::Format("%d%%", value);
}

// Rows in creation order: the left captions, the right captions, the left boxes bound to slots
// MinimumRecordTime through DialWaitTime, and then the remaining slotted widgets.
JVector<SettingPageBase::Row> BaseSettingRows()
{
    using Page = BaseSettingPage;
    using Row = SettingPageBase::Row;
    JVector<Row> rows;
    static const char* const Captions[] = {"Label1", "Label2", "Label3", "Label4",
                                           "Label5", "Label6", "Label7", "Label8"};
    // The left captions are 30 pixels apart: row k spans y 50+30k to 75+30k, so row 7 ends at 285.
    for (int k = 0; k < 8; ++k)
        rows.Append({.name = Captions[k], .rect = {20, 50 + 30 * k, 199, 75 + 30 * k}});
    rows.Append({.name = "Label9", .rect = {20, 290, 179, 315}});
    rows.Append({.name = "Label10", .rect = {350, 50, 449, 75}});
    rows.Append({.name = "Label11", .rect = {350, 80, 449, 105}});
    rows.Append({.name = "Label12", .rect = {350, 110, 449, 135}});
    rows.Append({.name = "Label13", .rect = {350, 170, 649, 195}});
    // The left column's boxes, in the captions' order.
    constexpr SettingPageBase::Kind Number = SettingPageBase::NumberBox;
    constexpr SettingPageBase::Kind Text = SettingPageBase::TextBox;
    // Slot MinimumRecordTime+k takes kinds[k]: the first four slots and DialWaitTime are numbers,
    // while LeadingDigits and the two record keys are text.
    const SettingPageBase::Kind kinds[] = {Number, Number, Number, Number, Text, Text, Text, Number};
    for (int k = 0; k < 8; ++k)
        rows.Append({.kind = kinds[k],
                     .rect = {200, 50 + 30 * k, 259, 75 + 30 * k},
                     .slot = Page::MinimumRecordTime + k,
                     .caption = Captions[k]});
    rows.Append({.kind = SettingPageBase::ComboBox,
                 .name = "VoiceSensitivityComboBox",
                 .rect = {180, 290, 259, 315},
                 .slot = Page::VoiceSensitivity});
    rows.Append(
        {.kind = SettingPageBase::ReadOnlyBox, .rect = {485, 50, 634, 75}, .slot = Page::StorageCapacity});
    rows.Append(
        {.kind = SettingPageBase::ReadOnlyBox, .rect = {485, 80, 634, 105}, .slot = Page::StorageFree});
    // The row leaves kind at its default; Label(ReservePercent) later reads it back as the
    // percentage label beside the slider.
    rows.Append(
        {.rect = {610, 110, 639, 135}, .slot = Page::ReservePercent, .enabling = SettingPageBase::Never});
    rows.Append({.kind = SettingPageBase::CheckBox,
                 .name = "RecyclingSpaceCheckBox",
                 .rect = {350, 140, 529, 165},
                 .slot = Page::RecyclingSpace});
    rows.Append({.kind = SettingPageBase::CheckBox,
                 .name = "SaveMissedCallCheckBox",
                 .rect = {485, 140, 664, 165},
                 .slot = Page::SaveMissedCall});
    return rows;
}

} // namespace

BaseSettingPage::BaseSettingPage(JWidget* parent)
    : SettingPageBase(parent, "BaseSettingPage", PageHeight, WithUpdateAndSave)
{
    AddRows(BaseSettingRows());
    ShowsLoginReads({Device::LoginRead::BaseSetting});
    mReserveSpace = new JTrackBar(this);
    mReserveSpace->SetGeometry({485, 110, 604, 135});
    // SaveJob decides what to send by mReserveSpaceMoved, not by this 10 to 30 range.
    mReserveSpace->SetMinimum(10);
    mReserveSpace->SetMaximum(30);
    mReserveSpace->SetMainLineSize(4);
    mReserveSpace->SetButtonSize({14, 14});
    Follow(mReserveSpace);
    // Never filled and never enabled: the device keeps no such list yet.
    auto* list = new JItemList(this);
    list->SetGeometry({350, 200, 649, 345});
    list->SetBorder(Skin::ThinBorder);
    list->SetEnabled(false);
    AddRows({{.kind = Button, .name = "UploadButton", .rect = {350, 350, 489, 375}, .enabling = Never},
             {.kind = Button, .name = "DeleteButton", .rect = {510, 350, 649, 375}, .enabling = Never}});
    mReserveSpace->mValue1Changed.Connect(this, &BaseSettingPage::OnReserveSpaceChanged);
}

BaseSettingPage::~BaseSettingPage() = default;

void BaseSettingPage::UpdateDeviceRunningStatus(Device* device)
{
    // Status from any other device is ignored; Fill and Clear also pass through here.
    if (device != CurrentDevice().get())
        return;
    Device::StatusTexts status;
    // An offline page leaves status default-constructed, and those texts go into both storage
    // boxes.
    if (Online())
        status = device->StatusTextsCopy();
    Box(StorageCapacity)->SetText(status.StorageCapacity);
    Box(StorageFree)->SetText(status.StorageFree);
}

void BaseSettingPage::OnReserveSpaceChanged(int value)
{
    Label(ReservePercent)->SetText(Percent(value));
    // Fill and Clear set mFilling while they move the slider, so their moves do not count as the
    // operator's.
    if (!mFilling)
        mReserveSpaceMoved = true;
}

void BaseSettingPage::Fill(Device& device)
{
    UpdateDeviceRunningStatus(&device);
    const BaseSettingData record = device.BaseSettingsCopy();
    // The four numeric fields in slot order, so slot MinimumRecordTime+k gets numbers[k].
    const int numbers[] = {record.MinimumRecordTime, record.MaximumRecordTime, record.TimeBetweenRing,
                           record.PhoneNumberMinimum};
    for (int k = 0; k < 4; ++k)
        Box(MinimumRecordTime + k)->SetText(Decimal(numbers[k]));
    Box(LeadingDigits)->SetText(record.LeadingDigits);
    Box(KeyRecordStart)->SetText(record.KeyRecordStart);
    Box(KeyRecordStop)->SetText(record.KeyRecordStop);
    Box(DialWaitTime)->SetText(Decimal(record.DialWaitTime));
    Combo(VoiceSensitivity)->ShowIndex(record.VoiceSensitivity);
    mFilling = true;
    // The guard stops the change handler from marking the slider as moved; the handler still
    // writes the percentage of the clamped value, which the label line below overwrites.
    mReserveSpace->SetValue1(record.ReserveSpace);
    mFilling = false;
    // The device's own value, also where the slider cannot stand.
    Label(ReservePercent)->SetText(Percent(record.ReserveSpace));
    // Kept so that a slider the operator never touched saves the value read: a read of 5 goes back
    // as 5 even though the slider stands at its minimum.
    mReserveSpaceRead = record.ReserveSpace;
    mReserveSpaceMoved = false;
    Check(RecyclingSpace)->SetChecked(record.RecyclingSpace);
    Check(SaveMissedCall)->SetChecked(record.SaveMissedCall);
}

void BaseSettingPage::Clear()
{
    UpdateDeviceRunningStatus(CurrentDevice().get());
    // Relies on the slots from MinimumRecordTime to DialWaitTime being consecutive, which empties
    // all eight left boxes.
    for (int slot = MinimumRecordTime; slot <= DialWaitTime; ++slot)
        Box(slot)->SetText(JString());
    Combo(VoiceSensitivity)->ShowNone();
    // The track bar clamps 0 to its minimum; the label stays empty.
    mFilling = true;
    mReserveSpace->SetValue1(0);
    mFilling = false;
    // Overwrites the percentage the change handler just wrote for the clamped 0.
    Label(ReservePercent)->SetText(JString());
    Check(RecyclingSpace)->SetChecked(false);
    Check(SaveMissedCall)->SetChecked(false);
}

void BaseSettingPage::FollowDevice(Device& device)
{
    // From here on the storage texts refresh on each status change, and UpdateDeviceRunningStatus
    // keeps only those of the shown device.
    device.DeviceStatusChanged.Connect(this, &BaseSettingPage::UpdateDeviceRunningStatus);
}

std::optional<SettingJob> BaseSettingPage::ReadJob()
{
    return SettingJob().Then(&Device::GetBaseSettingImpl);
}

std::optional<SettingJob> BaseSettingPage::SaveJob()
{
    BaseSettingData record;
    record.MinimumRecordTime = Number(MinimumRecordTime);
    record.MaximumRecordTime = Number(MaximumRecordTime);
    record.TimeBetweenRing = Number(TimeBetweenRing);
    record.PhoneNumberMinimum = Number(PhoneNumberMinimum);
    record.LeadingDigits = Box(LeadingDigits)->Text();
    record.KeyRecordStart = Box(KeyRecordStart)->Text();
    record.KeyRecordStop = Box(KeyRecordStop)->Text();
    record.DialWaitTime = Number(DialWaitTime);
    record.VoiceSensitivity = Combo(VoiceSensitivity)->ChosenIndex();
    record.ReserveSpace = mReserveSpaceMoved ? mReserveSpace->Value1() : mReserveSpaceRead;
    record.RecyclingSpace = Check(RecyclingSpace)->Checked();
    record.SaveMissedCall = Check(SaveMissedCall)->Checked();
    // Sends the record, then reads the base setting back within the same job.
    return SettingJob()
        .Then([record](Device& device) { return device.SetBaseSettingImpl(record); })
        .Then(&Device::GetBaseSettingImpl);
}
