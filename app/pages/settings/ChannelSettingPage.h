#pragma once

#include <app/pages/settings/SettingPageBase.h>

class AutoReplySettingControl;
class JComboBox;

// One line of the device at a time: its name, record condition,
// announcement, lost-line warning, line voltages and automatic reply with
// its weekly plan. The channel selector chooses the line; three buttons
// measure its voltages.
class ChannelSettingPage : public SettingPageBase
{
public:
    static constexpr int PageHeight = 420;

    explicit ChannelSettingPage(JWidget* parent);
    ~ChannelSettingPage() override;

    // Fills the page from the device's record of the 0-based channel, or
    // empties it for -1 or a device that is not online.
    void UpdateChannelSetting(Device* device, int channel);
    void OnChannelsComboBoxSelectedIndexChanged(int index);
    // Selects the 0-based channel when the selector has it.
    void SelectChannel(int channel);
    void OnTestButtonClicked(JButton* button);
    // The selector's channel names and the record conditions.
    void OnLanguageChanged();

    JComboBox* ChannelSelector() const { return mChannels; }
    AutoReplySettingControl* AutoReply() const { return mAutoReply; }

    enum Slot
    {
        VoltUnit,
        TestLostVoltage = VoltUnit + 4,
        TestOffHookVoltage,
        TestOnHookVoltage,
        RecordCondition,
        ChannelName,
        Announcement,
        AnnouncementFile,
        SaveAnnouncement,
        LostWarning,
        LostVoltage,
        OffHookVoltage,
        OnHookVoltage,
        RingVoltage,
        AutoReplyOn,
        SaveAutoReply,
        AutoReplyRingCount,
        LeaveMessageMaxTime,
        SlotCount
    };

protected:
    void Fill(Device& device) override;
    void Clear() override;
    std::optional<SettingJob> ReadJob() override;
    std::optional<SettingJob> SaveJob() override;
    void ShowAfterJob() override;

private:
    JComboBox* mChannels = nullptr;
    AutoReplySettingControl* mAutoReply = nullptr;
    // The channel of the Update or Save job.
    int mJobChannel = -1;
};
