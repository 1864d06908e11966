#pragma once

#include <app/device/KeyControlSettingData.h>
#include <app/pages/settings/SettingPageBase.h>

// The keys pressed on a line that stop a play-back, and ten groups of keys
// that each start one play-back file.
class KeyControlSettingPage : public SettingPageBase
{
public:
    static constexpr int PageHeight = 330;
    static constexpr int GroupCount = KeyControlSettingData::StartKeyCount;

    explicit KeyControlSettingPage(JWidget* parent);
    ~KeyControlSettingPage() override;

    // Slots: the stop key, then per group g its check box, key box and file
    // combo box.
    enum Slot
    {
        StopKey,
        FirstGroup,
    };
    static constexpr int GroupCheck(int group) { return FirstGroup + 3 * group; }
    static constexpr int GroupKey(int group) { return FirstGroup + 3 * group + 1; }
    static constexpr int GroupFile(int group) { return FirstGroup + 3 * group + 2; }

protected:
    void Fill(Device& device) override;
    void Clear() override;
    std::optional<SettingJob> ReadJob() override;
    std::optional<SettingJob> SaveJob() override;
};
