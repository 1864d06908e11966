/*
 * Tests the channel setting section. Selector index i is channel i+1 on the wire, over 64 items,
 * and a new login returns to the first channel. A measured lost voltage shows in the error colour
 * until the next read, and an auto reply period across midnight is saved unchanged. The weekday
 * tabs take their texts from the language file, falling back to whole day names. The helpers reach
 * the section through the built page.
 */
#include "SettingPageSession.h"

#include "support/TestEnvironment.h"

#include <app/common/Language.h>
#include <app/pages/settings/AutoReplySettingControl.h>
#include <app/pages/settings/AutoReplySettingPage.h>
#include <app/pages/settings/ChannelSettingPage.h>
#include <app/shell/Skin.h>

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JTimeRangeEditor.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

class ChannelSettingPageTest : public SettingPageSession
{
protected:
    ChannelSettingPage* Page() const { return mPage->ChannelPage(); }
    std::string Shown(int slot) const { return Page()->Box(slot)->Text().StdString(); }
    std::string TabText(int day) const
    {
        // Day 0 is Sunday and day 6 Saturday, as the English tab 6 reading Sat shows.
        return Page()->AutoReply()->Day(day)->TabButton()->Text().StdString();
    }

    // Switches to Simplified Chinese read from a copy of its file that change
    // has edited; gives the texts as changed.
    nlohmann::json SwitchToChangedBase(const std::string& name,
                                       const std::function<void(nlohmann::json&)>& change)
    {
        // The working directory is kept so it can be restored after the switch.
        const std::filesystem::path source = std::filesystem::current_path();
        const std::string folder = MakeTestFolder(name);
        std::filesystem::create_directories(folder + "/Resources/Language");
        nlohmann::json base =
            nlohmann::json::parse(std::ifstream(source / "Resources/Language/简体中文.json"));
        change(base);
        std::ofstream(folder + "/Resources/Language/简体中文.json") << base.dump();
        // The language is switched from inside the test folder, so the relative Resources/Language
        // path resolves to the edited copy rather than the original.
        EXPECT_EQ(chdir(folder.c_str()), 0);
        SwitchLanguage(Language::SimplifiedChinese);
        EXPECT_EQ(chdir(source.c_str()), 0);
        // The edited texts are returned so a test compares the tabs against exactly what was
        // written.
        return base;
    }
};

TEST_F(ChannelSettingPageTest, TheFifthItemIsChannelFiveOnTheWire)
{
    Recorder& recorder = AddRecorder("A");
    // Shared ownership keeps the counter alive for as long as the connected lambda holds it.
    auto announced = std::make_shared<int>(0);
    recorder.device->ChannelSettingUpdated.Connect([announced](Device*) { ++*announced; });
    Page()->ChannelSelector()->SetSelectedIndex(4);
    EXPECT_EQ(Shown(ChannelSettingPage::ChannelName), "Line 5");
    ClickUpdate(Page());
    Page()->Box(ChannelSettingPage::ChannelName)->SetText("Front door");
    ClickSave(Page());
    // Update reads channel 5, and Save writes it and reads it back, giving three operations.
    EXPECT_EQ(recorder.Operations(),
              (std::vector<std::string>{"GetChannelSetting&Channel=5", "SetChannelSetting&Channel=5",
                                        "GetChannelSetting&Channel=5"}));
    EXPECT_TRUE(PumpUntil([&] { return Seen(*announced, 2); }));
    // The record read is channel 5's file, so the index-to-channel offset reached the fixture.
    EXPECT_EQ((*recorder.Fixture().Read(RecorderFixture::ChannelSettingFile(5)))["ChannelName"],
              "Front door");
    EXPECT_EQ(Shown(ChannelSettingPage::ChannelName), "Front door");
}

TEST_F(ChannelSettingPageTest, ComingOnlineShowsTheFirstChannel)
{
    Recorder& recorder = AddRecorder("A");
    LogOut(recorder);
    Settle();
    // While offline, the choice of index 6 is kept but shows no name; the next login resets it to
    // index 0.
    Page()->SelectChannel(6);
    EXPECT_EQ(Page()->ChannelSelector()->SelectedIndex(), 6);
    EXPECT_EQ(Shown(ChannelSettingPage::ChannelName), "");
    EXPECT_TRUE(LogIn(recorder));
    Settle();
    EXPECT_EQ(Page()->ChannelSelector()->SelectedIndex(), 0);
    EXPECT_EQ(Shown(ChannelSettingPage::ChannelName), "Line 1");
}

TEST_F(ChannelSettingPageTest, AMeasuredVoltageShowsInRedUntilTheNextRead)
{
    Recorder& recorder = AddRecorder("A");
    JButton* test = Page()->ButtonAt(ChannelSettingPage::TestLostVoltage);
    // The test button sends one voltage read for channel 1, the selected index 0.
    test->mClicked(test);
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{"GetChannelVoltage&Channel=1"});
    EXPECT_EQ(Shown(ChannelSettingPage::LostVoltage), "48");
    EXPECT_EQ(Page()->Box(ChannelSettingPage::LostVoltage)->ForeColor(), Skin::Instance()->ErrorColor);
    // The measured 48 is only shown; the device's stored lost voltage stays 3, which Update then
    // shows in the normal colour.
    EXPECT_EQ(recorder.device->ChannelSettingCopy(0).LostVoltage, 3);
    ClickUpdate(Page());
    EXPECT_EQ(Shown(ChannelSettingPage::LostVoltage), "3");
    EXPECT_EQ(Page()->Box(ChannelSettingPage::LostVoltage)->ForeColor(), Skin::Instance()->ForeColor);
}

TEST_F(ChannelSettingPageTest, APeriodOverMidnightIsSavedAsItStands)
{
    Recorder& recorder = AddRecorder("A");
    AutoReplySettingPage* sunday = Page()->AutoReply()->Day(0);
    sunday->SlotBox(1)->SetChecked(true);
    EXPECT_TRUE(sunday->SlotTime(1)->Enabled());
    // 23:59 to 00:00 ends before it starts, and the period is saved as set, neither swapped nor
    // refused.
    sunday->SlotTime(1)->SetTimeRange(23, 59, 0, 0);
    ClickSave(Page());
    // AutoReply[0] is Sunday, and slot 1 is the period just edited, in channel 1's record.
    const nlohmann::json period = (*recorder.Fixture().Read(
        RecorderFixture::ChannelSettingFile(1)))["AutoReply"][0]["ReplyTimeSlot"][1];
    EXPECT_EQ(period, nlohmann::json::parse(R"({"Enable": 1, "StartHour": 23, "StartMinute": 59,
                                                "EndHour": 0, "EndMinute": 0, "FileName": ""})"));
}

// A language whose week lists three days names three tabs; the others stay
// without text.
TEST_F(ChannelSettingPageTest, AShortWeekLeavesTheLastTabsEmpty)
{
    // No recorder is needed for tab texts, so the page is built alone.
    BuildPage(ApplierLast);
    const nlohmann::json base = SwitchToChangedBase("ShortWeek", [](nlohmann::json& texts) {
        texts["Arrays"]["ShortWeek"] = {"日", "一", "二"};
    });
    for (int day = 0; day < AutoReplySettingControl::DayCount; ++day)
        EXPECT_EQ(TabText(day), day < 3 ? base["Arrays"]["ShortWeek"][day] : "");
    // Switching back restores a full week, so the empty tabs came from the short list alone.
    SwitchLanguage(Language::English);
    EXPECT_EQ(TabText(6), "Sat");
}

// A language file without short weekday names names the tabs by the days'
// whole names.
TEST_F(ChannelSettingPageTest, AWeekWithoutShortNamesTakesTheWholeNames)
{
    BuildPage(ApplierLast);
    const nlohmann::json base =
        SwitchToChangedBase("NoShortWeek", [](nlohmann::json& texts) { texts["Arrays"].erase("ShortWeek"); });
    // Week must hold DayCount names before the loop indexes it.
    ASSERT_EQ(base["Arrays"]["Week"].size(), size_t(AutoReplySettingControl::DayCount));
    for (int day = 0; day < AutoReplySettingControl::DayCount; ++day) {
        EXPECT_FALSE(TabText(day).empty()) << day;
        EXPECT_EQ(TabText(day), base["Arrays"]["Week"][day]) << day;
    }
    SwitchLanguage(Language::English);
    EXPECT_EQ(TabText(6), "Sat");
}

// The selector holds every line a device may have: the last item is line 64
// on the wire, and a line past either end changes nothing.
TEST_F(ChannelSettingPageTest, TheLastItemIsLineSixtyFourAndNoneLiesPastIt)
{
    Recorder& recorder = AddRecorder("A");
    JComboBox* selector = Page()->ChannelSelector();
    ASSERT_EQ(selector->Items().Size(), 64);
    // Index 63 is channel 64 on the wire.
    Page()->SelectChannel(63);
    EXPECT_EQ(selector->SelectedIndex(), 63);
    ClickUpdate(Page());
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{"GetChannelSetting&Channel=64"});
    // 64 and -1 lie past the ends and leave index 63 selected.
    for (const int past : {64, -1}) {
        Page()->SelectChannel(past);
        EXPECT_EQ(selector->SelectedIndex(), 63) << past;
    }
    Page()->SelectChannel(0);
    EXPECT_EQ(selector->SelectedIndex(), 0);
    EXPECT_EQ(Shown(ChannelSettingPage::ChannelName), "Line 1");
}

} // namespace
