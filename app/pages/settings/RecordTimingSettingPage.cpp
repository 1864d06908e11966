/*
 * Builds the timed recording page by hand: an enable box, a mode combo, and for each day a label
 * and, for each slot, a check box with a time range. ApplyEnabling keeps the enabled states in
 * step and runs after every toggle, fill and clear. Fill and SaveJob convert between the device
 * record and these widgets, which are stored flat at index SlotCount * day + slot. The save reads
 * the settings back afterwards.
 */
#include <app/pages/settings/RecordTimingSettingPage.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/pages/settings/SettingComboBox.h>
#include <app/pages/settings/SettingJob.h>
#include <app/shell/Skin.h>

#include <app/pages/settings/SettingTimeRange.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JLabel.h>

RecordTimingSettingPage::RecordTimingSettingPage(JWidget* parent)
    : SettingPageBase(parent, "RecordTimingSettingPage", PageHeight, WithUpdateAndSave)
{
    ShowsLoginReads({Device::LoginRead::RecordTimingSetting});
    mEnable = new JCheckBox(this);
    mEnable->mName = "EnableRecordTimingCheckBox";
    mEnable->SetGeometry({20, 50, 119, 75});
    mMode = new SettingComboBox(this);
    mMode->mName = "ModeComboBox";
    mMode->SetGeometry({150, 50, 319, 75});
    mMode->SetBorder(Skin::ThinBorder);
    // Rows are 30 apart from y 80 and slot columns 200 apart from x 100, each check box 70 wide
    // with its time range just right of it.
    for (int day = 0; day < DayCount; ++day) {
        const int y = 80 + 30 * day;
        mDays[day] = new JLabel(this);
        mDays[day]->SetGeometry({20, y, 99, y + 25});
        for (int slot = 0; slot < SlotCount; ++slot) {
            const int x = 100 + 200 * slot;
            // Flat index: with three slots, day 2 slot 1 is index 7, matching SlotBox and
            // SlotTime.
            JCheckBox* box = mSlotBoxes[SlotCount * day + slot] = new JCheckBox(this);
            box->SetGeometry({x, y, x + 69, y + 25});
            SettingTimeRange* time = mSlotTimes[SlotCount * day + slot] = new SettingTimeRange(this);
            time->SetGeometry({x + 70, y, x + 189, y + 24});
            time->SetBorder(Skin::ThinBorder);
            box->mToggled.Connect([this](bool) { ApplyEnabling(); });
        }
    }
    mEnable->mToggled.Connect([this](bool) { ApplyEnabling(); });
    // Disabled until the first Fill, so the page cannot be switched on before any settings are
    // shown.
    mEnable->SetEnabled(false);
    // Run once here so the mode and slot widgets start disabled along with the unchecked enable
    // box.
    ApplyEnabling();
    Language::Instance()->Changed.Connect(this, &RecordTimingSettingPage::OnLanguageChanged);
    OnLanguageChanged();
}

RecordTimingSettingPage::~RecordTimingSettingPage() = default;

void RecordTimingSettingPage::OnLanguageChanged()
{
    const Language* language = Language::Instance();
    const JVector<JString>& week = language->TranslateArray("Week");
    const JString& timeSlot = language->TranslateWord("TimeSlot");
    for (int day = 0; day < DayCount; ++day) {
        // A translated week shorter than DayCount leaves the remaining day labels empty.
        mDays[day]->SetText(day < week.Size() ? week[day] : JString());
        // Each slot box shows the translated word with the one-based slot number appended.
        for (int slot = 0; slot < SlotCount; ++slot)
            SlotBox(day, slot)->SetText(timeSlot + JString::Format("%d", slot + 1));
    }
}

void RecordTimingSettingPage::ApplyEnabling()
{
    const bool on = mEnable->Checked();
    mMode->SetEnabled(on);
    for (int index = 0; index < DayCount * SlotCount; ++index) {
        mSlotBoxes[index]->SetEnabled(on);
        // A time range is enabled only when both the enable box and its own slot box are checked.
        mSlotTimes[index]->SetEnabled(on && mSlotBoxes[index]->Checked());
    }
}

void RecordTimingSettingPage::Fill(Device& device)
{
    const RecordTimingSettingData record = device.RecordTimingSettingsCopy();
    mEnable->SetEnabled(true);
    mEnable->SetChecked(record.Enable);
    mMode->ShowIndex(record.Mode);
    for (int day = 0; day < DayCount; ++day) {
        for (int slot = 0; slot < SlotCount; ++slot) {
            const TimeSlotData& entry = record.TimeSlot[day][slot];
            SlotBox(day, slot)->SetChecked(entry.Enable);
            SlotTime(day, slot)->ShowRange(
                {entry.StartHour, entry.StartMinute, entry.StopHour, entry.StopMinute});
        }
    }
    // Called after the values are set, so enabling follows the filled check states.
    ApplyEnabling();
}

void RecordTimingSettingPage::Clear()
{
    // The enable box keeps its enabled state.
    mEnable->SetChecked(false);
    mMode->ShowNone();
    for (int index = 0; index < DayCount * SlotCount; ++index) {
        mSlotBoxes[index]->SetChecked(false);
        mSlotTimes[index]->ShowRange({});
    }
    ApplyEnabling();
}

std::optional<SettingJob> RecordTimingSettingPage::ReadJob()
{
    return SettingJob().Then(&Device::GetRecordTimingSettingImpl);
}

std::optional<SettingJob> RecordTimingSettingPage::SaveJob()
{
    // Disabled slots go with the values they show.
    RecordTimingSettingData record;
    record.Enable = mEnable->Checked();
    record.Mode = mMode->ChosenIndex();
    for (int day = 0; day < DayCount; ++day) {
        for (int slot = 0; slot < SlotCount; ++slot) {
            TimeSlotData& entry = record.TimeSlot[day][slot];
            // The range's End fields map onto the record's Stop fields.
            const SettingTimeRange::Range time = SlotTime(day, slot)->ChosenRange();
            entry.Enable = SlotBox(day, slot)->Checked();
            entry.StartHour = time.StartHour;
            entry.StartMinute = time.StartMinute;
            entry.StopHour = time.EndHour;
            entry.StopMinute = time.EndMinute;
        }
    }
    return SettingJob()
        .Then([record](Device& device) { return device.SetRecordTimingSettingImpl(record); })
        .Then(&Device::GetRecordTimingSettingImpl);
}
