#pragma once

#include <app/device/ChannelSettingData.h>

#include <viewkit/JTabControl.h>

class AutoReplySettingPage;

// A channel's weekly auto reply: one tab per weekday, Sunday first, each
// with its reply plan.
class AutoReplySettingControl : public JTabControl
{
public:
    static constexpr int DayCount = ChannelSettingData::DayCount;

    explicit AutoReplySettingControl(JWidget* parent);
    ~AutoReplySettingControl() override;

    AutoReplySettingPage* Day(int day) const { return mDays[day]; }

    void OnSkinChanged();
    // Tab texts from the "ShortWeek" list, or from "Week" when the language
    // has no "ShortWeek" (a day the list lacks gets no text), and the texts
    // of the days' check boxes.
    void OnLanguageChanged();

private:
    AutoReplySettingPage* mDays[DayCount] = {};
};
