/*
 * Builds the weekly restart section from a table of rows, fills it from the device's restart
 * record and turns the controls back into a record on Save. The constructor lays out the rows,
 * lists the login read this section reports on, limits both time boxes to digits and names the
 * weekday boxes in the current language, renaming them on each language change. Update runs a
 * single get request. Save builds the record on the UI thread, sends it, then reads it back, so
 * the page redraws from what the device kept.
 */
#include <app/pages/settings/ScheduledRestartSettingPage.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/pages/settings/SettingJob.h>

#include <viewkit/JCheckBox.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <algorithm>

namespace {

JVector<SettingPageBase::Row> ScheduledRestartRows()
{
    using Page = ScheduledRestartSettingPage;
    using Base = SettingPageBase;
    // Enable comes first because AddRows looks up an enabledBy checkbox in its slot while adding
    // each row, so the rows naming Enable must follow it.
    JVector<Base::Row> rows = {
        {.kind = Base::CheckBox, .name = "EnableCheckBox", .rect = {20, 50, 99, 75}, .slot = Page::Enable},
        {.kind = Base::TextBox, .rect = {110, 50, 139, 75}, .slot = Page::Hour, .enabledBy = Page::Enable},
        {.rect = {145, 50, 154, 75}, .slot = Page::Colon},
        {.kind = Base::TextBox, .rect = {160, 50, 189, 75}, .slot = Page::Minute, .enabledBy = Page::Enable},
    };
    // Each day box is 95 wide, starting at 20 + 95 * day: day 2 spans 210 to 304.
    for (int day = 0; day < Page::DayCount; ++day) {
        rows.Append({.kind = Base::CheckBox,
                     .rect = {20 + 95 * day, 90, 114 + 95 * day, 115},
                     .slot = Page::Day(day),
                     .enabledBy = Page::Enable});
    }
    return rows;
}

} // namespace

ScheduledRestartSettingPage::ScheduledRestartSettingPage(JWidget* parent)
    : SettingPageBase(parent, "ScheduledRestartSettingPage", PageHeight, WithUpdateAndSave)
{
    AddRows(ScheduledRestartRows());
    ShowsLoginReads({Device::LoginRead::ScheduledRestartSetting});
    Box(Hour)->SetType(JTextBox::TypeDigits);
    Box(Minute)->SetType(JTextBox::TypeDigits);
    Label(Colon)->SetText(":");
    Language::Instance()->Changed.Connect(this, &ScheduledRestartSettingPage::OnLanguageChanged);
    OnLanguageChanged();
}

ScheduledRestartSettingPage::~ScheduledRestartSettingPage() = default;

void ScheduledRestartSettingPage::OnLanguageChanged()
{
    // A "Week" array shorter than DayCount leaves the remaining days with empty text rather than
    // reading past its end.
    const JVector<JString>& week = Language::Instance()->TranslateArray("Week");
    for (int day = 0; day < DayCount; ++day)
        Check(Day(day))->SetText(day < week.Size() ? week[day] : JString());
}

void ScheduledRestartSettingPage::Fill(Device& device)
{
    // Read once into a local, so every control is filled from the same record.
    const ScheduledRestartSettingData record = device.ScheduledRestartSettingsCopy();
    Check(Enable)->SetChecked(record.Enable);
    // Padded, so 7 shows as "07"; KeepFilledTexts stores this padded text, and Untouched compares
    // the box against it.
    Box(Hour)->SetText(JString::Format("%02d", record.RestarHour));
    Box(Minute)->SetText(JString::Format("%02d", record.RestarMinute));
    for (int day = 0; day < DayCount; ++day)
        Check(Day(day))->SetChecked(record.Week[day]);
}

void ScheduledRestartSettingPage::Clear()
{
    // The time boxes are emptied rather than set to "00", so a device that is not online shows no
    // time.
    Check(Enable)->SetChecked(false);
    Box(Hour)->SetText(JString());
    Box(Minute)->SetText(JString());
    for (int day = 0; day < DayCount; ++day)
        Check(Day(day))->SetChecked(false);
}

std::optional<SettingJob> ScheduledRestartSettingPage::ReadJob()
{
    return SettingJob().Then(&Device::GetScheduledRestartSettingImpl);
}

std::optional<SettingJob> ScheduledRestartSettingPage::SaveJob()
{
    // Disabled boxes go with the values they show.
    ScheduledRestartSettingData record;
    record.Enable = Check(Enable)->Checked();
    // A box left as the device filled it goes back as read, even beyond the
    // clock's range. What the operator typed: an empty box reads 0, a long
    // one saturates before the clamp.
    const ScheduledRestartSettingData read = CurrentDevice()->ScheduledRestartSettingsCopy();
    // A device that reported 25 shows "25"; left alone it goes back as 25, while a typed "99"
    // becomes 23.
    record.RestarHour = Untouched(Hour) ? read.RestarHour : std::clamp(Number(Hour), 0, 23);
    record.RestarMinute = Untouched(Minute) ? read.RestarMinute : std::clamp(Number(Minute), 0, 59);
    for (int day = 0; day < DayCount; ++day)
        record.Week[day] = Check(Day(day))->Checked();
    // The record is captured by value for the task thread; the get step runs only if the set
    // succeeded.
    return SettingJob()
        .Then([record](Device& device) { return device.SetScheduledRestartSettingImpl(record); })
        .Then(&Device::GetScheduledRestartSettingImpl);
}
