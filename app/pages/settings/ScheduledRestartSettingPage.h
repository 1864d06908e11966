#pragma once

#include <app/device/ScheduledRestartSettingData.h>
#include <app/pages/settings/SettingPageBase.h>

// The device's weekly restart: whether it restarts by itself, at what time
// of day and on which weekdays. The time boxes take digits only and are
// brought into range on Save, never refused.
class ScheduledRestartSettingPage : public SettingPageBase
{
public:
    static constexpr int PageHeight = 220;
    static constexpr int DayCount = ScheduledRestartSettingData::DayCount;

    explicit ScheduledRestartSettingPage(JWidget* parent);
    ~ScheduledRestartSettingPage() override;

    void OnLanguageChanged();

    enum Slot
    {
        Enable,
        Hour,
        Colon,
        Minute,
        FirstDay,
    };
    static constexpr int Day(int day) { return FirstDay + day; }

protected:
    void Fill(Device& device) override;
    void Clear() override;
    std::optional<SettingJob> ReadJob() override;
    std::optional<SettingJob> SaveJob() override;
};
