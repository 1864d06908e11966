#pragma once

#include <app/device/RecordTimingSettingData.h>
#include <app/pages/settings/SettingPageBase.h>
#include <app/pages/settings/SettingTimeRange.h>

// Timed recording: an enable flag, a mode, and three time slots for each
// weekday.
//
// The enable box leads the page: it enables the mode and the slot boxes, and
// a slot box its time range. Off line the box is unchecked but keeps its
// enabled state, so it may still be toggled; Save is disabled then and
// nothing can be sent.
class RecordTimingSettingPage : public SettingPageBase
{
public:
    static constexpr int PageHeight = 360;
    static constexpr int DayCount = RecordTimingSettingData::DayCount;
    static constexpr int SlotCount = RecordTimingSettingData::SlotCount;

    explicit RecordTimingSettingPage(JWidget* parent);
    ~RecordTimingSettingPage() override;

    void OnLanguageChanged();

    JCheckBox* EnableBox() const { return mEnable; }
    SettingComboBox* ModeBox() const { return mMode; }
    JLabel* DayLabel(int day) const { return mDays[day]; }
    JCheckBox* SlotBox(int day, int slot) const { return mSlotBoxes[SlotCount * day + slot]; }
    SettingTimeRange* SlotTime(int day, int slot) const { return mSlotTimes[SlotCount * day + slot]; }

protected:
    void Fill(Device& device) override;
    void Clear() override;
    std::optional<SettingJob> ReadJob() override;
    std::optional<SettingJob> SaveJob() override;

private:
    // The enable box's rule over the mode, the slot boxes and their ranges.
    void ApplyEnabling();

    JCheckBox* mEnable = nullptr;
    SettingComboBox* mMode = nullptr;
    JLabel* mDays[DayCount] = {};
    JCheckBox* mSlotBoxes[DayCount * SlotCount] = {};
    SettingTimeRange* mSlotTimes[DayCount * SlotCount] = {};
};
