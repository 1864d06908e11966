#pragma once

#include <app/device/ChannelSettingData.h>
#include <app/pages/settings/SettingTimeRange.h>

#include <corekit/JTextList.h>
#include <viewkit/JTabPage.h>

class JCheckBox;
class SettingComboBox;

// One weekday of a channel's auto reply: a reply all day long with its file,
// or up to three periods, each with its file. The control that holds the
// page sets its texts; the channel page enables its widgets.
class AutoReplySettingPage : public JTabPage
{
public:
    static constexpr int SlotCount = AutoReplyData::SlotCount;

    explicit AutoReplySettingPage(JWidget* parent);
    ~AutoReplySettingPage() override;

    // The entry, with the play-back files as every file box's items.
    void Show(const AutoReplyData& entry, const JTextList& files);
    // Unchecked boxes, empty file boxes, periods 0:00-0:00.
    void Clear();
    // The entry as the widgets hold it.
    AutoReplyData Entry() const;

    JCheckBox* AllDayBox() const { return mAllDayBox; }
    SettingComboBox* AllDayFile() const { return mAllDayFile; }
    JCheckBox* SlotBox(int slot) const { return mSlotBoxes[slot]; }
    SettingTimeRange* SlotTime(int slot) const { return mSlotTimes[slot]; }
    SettingComboBox* SlotFile(int slot) const { return mSlotFiles[slot]; }

private:
    JCheckBox* mAllDayBox = nullptr;
    SettingComboBox* mAllDayFile = nullptr;
    JCheckBox* mSlotBoxes[SlotCount] = {};
    SettingTimeRange* mSlotTimes[SlotCount] = {};
    SettingComboBox* mSlotFiles[SlotCount] = {};
};
