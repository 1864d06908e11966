/*
 * Builds the clock page from a table of five captions, two server boxes, a time zone combo, two
 * read-only time boxes, an auto-sync check box and three buttons, and wires the buttons to clock
 * jobs. Fill and Clear keep mShown as the NTP record last shown, so SaveJob can send back a time
 * zone the combo cannot show. Each clock button runs a job that may change the clock first, then
 * reads the date and time and emits DateTimeUpdated. When that job succeeds, UpdateTime redraws
 * the two time boxes.
 */
#include <app/pages/settings/TimeSettingPage.h>

#include <app/device/Device.h>
#include <app/pages/settings/SettingComboBox.h>
#include <app/pages/settings/SettingJob.h>
#include <app/shell/Skin.h>

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JTextBox.h>

namespace {

// The captions stand in one column, 30 pixels apart: caption k spans y 50+30k to 75+30k, so
// "Label3" (k = 2) spans 110 to 135, level with the time zone combo. The server boxes are plain
// text boxes, so the base checks nothing in them before a save.
JVector<SettingPageBase::Row> TimeRows()
{
    using Page = TimeSettingPage;
    using Base = SettingPageBase;
    static const char* const Captions[] = {"Label1", "Label2", "Label3", "Label4", "Label5"};
    JVector<Base::Row> rows;
    for (int k = 0; k < 5; ++k)
        rows.Append({.name = Captions[k], .rect = {20, 50 + 30 * k, 199, 75 + 30 * k}});
    rows.Append({.kind = Base::TextBox, .rect = {200, 50, 449, 75}, .slot = Page::NtpServer1});
    rows.Append({.kind = Base::TextBox, .rect = {200, 80, 449, 105}, .slot = Page::NtpServer2});
    rows.Append({.kind = Base::ComboBox,
                 .name = "TimeZoneComboBox",
                 .rect = {200, 110, 449, 135},
                 .slot = Page::TimeZone});
    rows.Append({.kind = Base::ReadOnlyBox, .rect = {200, 140, 379, 165}, .slot = Page::DeviceTime});
    rows.Append({.kind = Base::ReadOnlyBox, .rect = {200, 170, 379, 195}, .slot = Page::LocalTime});
    rows.Append({.kind = Base::Button,
                 .name = "CheckTimeButton",
                 .rect = {390, 140, 449, 165},
                 .slot = Page::CheckTime});
    rows.Append({.kind = Base::Button,
                 .name = "SyncTimeButton",
                 .rect = {390, 170, 449, 195},
                 .slot = Page::SyncTime});
    rows.Append({.kind = Base::CheckBox,
                 .name = "AutoSyncTimeCheckBox",
                 .rect = {20, 200, 269, 225},
                 .slot = Page::AutoSync});
    rows.Append({.kind = Base::Button,
                 .name = "ImmediatelySyncTimeButton",
                 .rect = {200, 200, 449, 225},
                 .slot = Page::ImmediatelySyncTime});
    return rows;
}

} // namespace

TimeSettingPage::TimeSettingPage(JWidget* parent)
    : SettingPageBase(parent, "TimeSettingPage", PageHeight, WithUpdateAndSave)
{
    AddRows(TimeRows());
    // NtpSetting fills the server, zone and auto-sync part, and DateTime fills the clock part.
    ShowsLoginReads({Device::LoginRead::NtpSetting, Device::LoginRead::DateTime});
    ButtonAt(CheckTime)->mClicked.Connect(this, &TimeSettingPage::OnCheckTimeButtonClicked);
    ButtonAt(SyncTime)->mClicked.Connect(this, &TimeSettingPage::OnSyncTimeButtonClicked);
    ButtonAt(ImmediatelySyncTime)
        ->mClicked.Connect(this, &TimeSettingPage::OnImmediatelySyncTimeButtonClicked);
}

TimeSettingPage::~TimeSettingPage() = default;

// Signals for any device other than the one shown are ignored. Offline, only the texts of the two
// time boxes are emptied and their colours stay as they were. Online, both texts come from a
// single copy of the clock reading, and both turn the skin's error colour when that reading
// reports a deviation.
void TimeSettingPage::UpdateTime(Device* device)
{
    if (device != CurrentDevice().get())
        return;
    if (!Online()) {
        Box(DeviceTime)->SetText(JString());
        Box(LocalTime)->SetText(JString());
        return;
    }
    const Device::ClockReading clock = device->ClockCopy();
    const JColor color = clock.Deviation ? Skin::Instance()->ErrorColor : Skin::Instance()->ForeColor;
    Box(DeviceTime)->SetText(clock.DeviceTime);
    Box(LocalTime)->SetText(clock.LocalTime);
    Box(DeviceTime)->SetForeColor(color);
    Box(LocalTime)->SetForeColor(color);
}

void TimeSettingPage::OnCheckTimeButtonClicked(JButton*)
{
    RunClockJob(nullptr, false);
}

void TimeSettingPage::OnSyncTimeButtonClicked(JButton*)
{
    RunClockJob(&Device::SetDateTimeImpl, true);
}

void TimeSettingPage::OnImmediatelySyncTimeButtonClicked(JButton*)
{
    RunClockJob(&Device::SyncTimeImpl, true);
}

// A null operation makes Check Time a plain read that shows no success tip. Sync and Immediate
// Sync run their change first and then read the clock back. When the job fails or is cancelled,
// the boxes keep what they showed.
void TimeSettingPage::RunClockJob(bool (Device::*operation)(), bool showSuccess)
{
    // A click while offline does nothing and shows no tip.
    if (!Online())
        return;
    SettingJob job;
    if (operation)
        job.Then(operation);
    job.Then(&Device::GetDateTimeImpl).ThenEmit(&Device::DateTimeUpdated);
    if (RunJob(job, showSuccess))
        UpdateTime(CurrentDevice().get());
}

void TimeSettingPage::Fill(Device& device)
{
    // This redraws the clock part, and the copy kept in mShown is what SaveJob later compares
    // against.
    UpdateTime(&device);
    mShown = device.NtpSettingsCopy();
    Box(NtpServer1)->SetText(mShown.NTP_Server1);
    Box(NtpServer2)->SetText(mShown.NTP_Server2);
    Combo(TimeZone)->ShowIndex(mShown.TimeZone);
    Check(AutoSync)->SetChecked(mShown.AutoSync);
}

void TimeSettingPage::Clear()
{
    // Passing the current device lets UpdateTime empty the time boxes while offline. Resetting
    // mShown means a later save carries no zone text left over from an earlier device.
    UpdateTime(CurrentDevice().get());
    mShown = NtpSettingData();
    Box(NtpServer1)->SetText(JString());
    Box(NtpServer2)->SetText(JString());
    Combo(TimeZone)->ShowNone();
    Check(AutoSync)->SetChecked(false);
}

// One job reads the NTP record and the clock. Emitting DateTimeUpdated lets every listener redraw
// its clock part.
std::optional<SettingJob> TimeSettingPage::ReadJob()
{
    return SettingJob()
        .Then(&Device::GetNtpSettingImpl)
        .Then(&Device::GetDateTimeImpl)
        .ThenEmit(&Device::DateTimeUpdated);
}

// Example: the device reported a zone outside the table, so mShown.TimeZone is -1. If the combo
// still shows none, ChosenIndex is -1, keptZone is true, and the device's zone text goes back
// unchanged. If the operator picks index 5, the record carries 5. If the combo shows none while
// mShown had a table zone, the save is refused.
std::optional<SettingJob> TimeSettingPage::SaveJob()
{
    NtpSettingData record;
    record.NTP_Server1 = Box(NtpServer1)->Text();
    record.NTP_Server2 = Box(NtpServer2)->Text();
    record.AutoSync = Check(AutoSync)->Checked();
    // A zone the table lacks goes back as the device reported it, until the
    // operator picks one: -1 with its text, which may be empty.
    record.TimeZone = Combo(TimeZone)->ChosenIndex();
    const bool keptZone = record.TimeZone == -1 && mShown.TimeZone == -1;
    if (keptZone)
        record.TimeZoneText = mShown.TimeZoneText;
    else if (record.TimeZone < 0 || record.TimeZone >= NtpSettingData::TimeZoneCount) {
        // Refuse names the field by the caption "Label3" and puts the focus on the combo;
        // returning nothing stops the save.
        Refuse("Label3", Combo(TimeZone));
        return std::nullopt;
    }
    // The lambda captures the record by value, so the job keeps its own copy. The read that
    // follows fetches what the device then holds.
    return SettingJob()
        .Then([record](Device& device) { return device.SetNtpSettingImpl(record); })
        .Then(&Device::GetNtpSettingImpl);
}
