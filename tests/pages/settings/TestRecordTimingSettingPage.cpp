/*
 * Tests RecordTimingSettingPage: how the enable box gates the mode combo, the slot boxes and their
 * time ranges, what a save sends for values the page cannot show, and behaviour while logged out.
 * Stored() turns a JSON edit into a recorder setup that changes the stored RecordTimingSetting
 * before the page reads it.
 */
#include "SettingPageSession.h"

#include <app/common/Language.h>
#include <app/pages/settings/RecordTimingSettingPage.h>
#include <app/pages/settings/SettingComboBox.h>
#include <app/shell/DeviceTabBar.h>

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTimeRangeEditor.h>

namespace {

using nlohmann::json;
using Page = RecordTimingSettingPage;

class RecordTimingSettingPageTest : public SettingPageSession
{
protected:
    Page* TimingPage() const { return Find<Page>(); }

    // The returned lambda captures change by value, so the std::function outlives the caller's
    // temporary.
    static std::function<void(const RecorderFixture&)> Stored(const std::function<void(json&)>& change)
    {
        return [change](const RecorderFixture& fixture) {
            ChangeSetting(fixture, RecorderFixture::SettingFile("RecordTimingSetting"), change);
        };
    }
};

TEST_F(RecordTimingSettingPageTest, TheEnableBoxLeadsTheModeTheSlotsAndTheirRanges)
{
    AddRecorder("A", Online, Stored([](json& record) {
                    record["Enable"] = 1;
                    // Stored slot 4 is the one the page shows as SlotBox(1, 1), which the first
                    // assertion below confirms.
                    record["TimeSlot"][4]["Enable"] = 1;
                }));
    Page* page = TimingPage();
    struct Case
    {
        bool enable;
        bool slotChecked;
        bool mode;
        bool slotBox;
        bool slotTime;
    };
    // The mode combo and the slot box follow the enable box alone. A slot's range is enabled only
    // when both the enable box and that slot are checked.
    const Case cases[] = {
        {true, true, true, true, true},
        {true, false, true, true, false},
        {false, true, false, false, false},
        {false, false, false, false, false},
    };
    ASSERT_TRUE(page->SlotBox(1, 1)->Checked());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enable << c.slotChecked);
        page->EnableBox()->SetChecked(c.enable);
        page->SlotBox(1, 1)->SetChecked(c.slotChecked);
        EXPECT_EQ(page->ModeBox()->Enabled(), c.mode);
        EXPECT_EQ(page->SlotBox(1, 1)->Enabled(), c.slotBox);
        EXPECT_EQ(page->SlotTime(1, 1)->Enabled(), c.slotTime);
        // Every other slot is unchecked: its box follows, its range stays off.
        EXPECT_EQ(page->SlotBox(6, 2)->Enabled(), c.slotBox);
        // SlotBox(6, 2) is never checked, so its range stays off in every case.
        EXPECT_FALSE(page->SlotTime(6, 2)->Enabled());
    }
    // Day 6 is labelled Saturday, and slot index 2 reads "Period 3", so both indices count from
    // zero.
    EXPECT_EQ(page->DayLabel(6)->Text().StdString(), "Saturday");
    EXPECT_EQ(page->SlotBox(0, 2)->Text().StdString(), "Period 3");
}

// The editor shows a stored range beyond the day clamped into it, and the
// range goes back as read, as does a mode beyond the items, through a
// language change and past another device; an edited range goes as shown.
TEST_F(RecordTimingSettingPageTest, WhatIsShownIsSavedAndAnUnknownModeGoesBackAsRead)
{
    struct Case
    {
        int storedMode;
        int shownIndex;
        int sentMode;
    };
    // Mode 2 is a listed item, shown at index 2 and sent as 2. Modes 9 and -1 match no item, so
    // nothing is selected (-1), yet each goes back as read.
    const Case cases[] = {{2, 2, 2}, {9, -1, 9}, {-1, -1, -1}};
    // A first device with Mode 1 lets each case switch away and back, checking that no device's
    // mode leaks into another's.
    AddRecorder("First", Online, Stored([](json& record) { record["Mode"] = 1; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedMode);
        Recorder& recorder = AddRecorder(std::to_string(c.storedMode), Online, Stored([&c](json& record) {
                                             record["Enable"] = 1;
                                             record["Mode"] = c.storedMode;
                                             // A start of 25:70 lies past the day's end. The
                                             // editor clamps it to 23:59, while the save returns
                                             // the stored 25 and 70.
                                             record["TimeSlot"][4] = {{"Enable", 1},
                                                                      {"StartHour", 25},
                                                                      {"StartMinute", 70},
                                                                      {"StopHour", 8},
                                                                      {"StopMinute", 0}};
                                         }));
        mPage->DeviceTabs()->SelectDevice(0);
        ASSERT_EQ(TimingPage()->ModeBox()->SelectedIndex(), 1);
        mPage->DeviceTabs()->SelectDevice(int(mRecorders.size()) - 1);
        // Switching language and back must keep both the shown index and the value the page will
        // send.
        SwitchLanguage(Language::SimplifiedChinese);
        SwitchLanguage(Language::English);
        EXPECT_EQ(TimingPage()->ModeBox()->SelectedIndex(), c.shownIndex);
        const JTimeRangeEditor* range = TimingPage()->SlotTime(1, 1);
        EXPECT_EQ(range->StartHour(), 23);
        EXPECT_EQ(range->StartMinute(), 59);
        ClickSave(TimingPage());
        EXPECT_EQ(TakeTip(), "Operation succeeded");
        const json sent = recorder.LastBody("SetRecordTimingSetting");
        EXPECT_EQ(sent["Mode"], c.sentMode);
        EXPECT_EQ(
            sent["TimeSlot"][4],
            json(
                {{"Enable", 1}, {"StartHour", 25}, {"StartMinute", 70}, {"StopHour", 8}, {"StopMinute", 0}}));
        // Each case has a new recorder, so this log is its own. On this page a Get follows the
        // Set.
        EXPECT_EQ(recorder.Operations(),
                  (std::vector<std::string>{"SetRecordTimingSetting", "GetRecordTimingSetting"}));
        // Edited, the range goes as the editor shows it.
        TimingPage()->SlotTime(1, 1)->SetStartTime(22, 30);
        ClickSave(TimingPage());
        EXPECT_EQ(TakeTip(), "Operation succeeded");
        EXPECT_EQ(
            recorder.LastBody("SetRecordTimingSetting")["TimeSlot"][4],
            json(
                {{"Enable", 1}, {"StartHour", 22}, {"StartMinute", 30}, {"StopHour", 8}, {"StopMinute", 0}}));
    }
}

TEST_F(RecordTimingSettingPageTest, OffLineTheEnableBoxStillTogglesButNothingCanBeSent)
{
    Recorder& recorder = AddRecorder("A");
    Page* page = TimingPage();
    ASSERT_TRUE(page->EnableBox()->Enabled());
    // After logging out, the enable box stays usable but unchecked, and the slot boxes are off.
    // Checking it enables them again, yet Save stays disabled, and neither save nor update sends a
    // request.
    LogOut(recorder);
    Settle();
    EXPECT_TRUE(page->EnableBox()->Enabled());
    EXPECT_FALSE(page->EnableBox()->Checked());
    EXPECT_FALSE(page->SlotBox(3, 0)->Enabled());
    page->EnableBox()->SetChecked(true);
    EXPECT_TRUE(page->SlotBox(3, 0)->Enabled());
    EXPECT_FALSE(page->SaveButton()->Enabled());
    recorder.server.ClearRequests();
    ClickSave(page);
    ClickUpdate(page);
    EXPECT_TRUE(recorder.Operations().empty());
}

} // namespace
