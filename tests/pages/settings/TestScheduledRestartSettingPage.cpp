/*
 * Seeds the fixture's ScheduledRestartSetting record before the recorder comes online, then drives
 * the section's hour, minute, day and Enable controls and reads back the body of the last
 * SetScheduledRestartSetting. Hour and minute entries are pushed into 0–23 and 0–59 only when the
 * operator typed them. A stored time beyond the clock shows and goes back untouched. Unchecking
 * Enable disables the time and day boxes but still sends their values. Logging out disables every
 * control and clears the boxes.
 */
#include "SettingPageSession.h"

#include <app/pages/settings/ScheduledRestartSettingPage.h>

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JTextBox.h>

namespace {

using nlohmann::json;
using Page = ScheduledRestartSettingPage;

class ScheduledRestartSettingPageTest : public SettingPageSession
{
protected:
    Page* RestartPage() const { return Find<Page>(); }
    // The section addresses its text boxes by slot constants such as Page::Hour and Page::Minute.
    // This returns the box's text as the operator sees it, so two-digit padding shows here.
    std::string Shown(int slot) const { return RestartPage()->Box(slot)->Text().StdString(); }
};

// Entries out of range are brought into it, never refused; the page then
// shows what the device holds.
TEST_F(ScheduledRestartSettingPageTest, TimeEntriesAreCorrectedNotRefused)
{
    // The change runs on the fixture before the device is online, so the first read already holds
    // 3:05. The key is spelled "RestarHour" as the record has it.
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        ChangeSetting(fixture, RecorderFixture::SettingFile("ScheduledRestartSetting"), [](json& record) {
            record["RestarHour"] = 3;
            record["RestarMinute"] = 5;
        });
    });
    // The section reads once the device is online, which a loaded machine
    // may tell a moment after the recorder was added.
    ASSERT_TRUE(PumpUntil([&] { return Seen(Shown(Page::Hour), std::string("03")); }));
    // Single digits are shown padded to two, as 5 becomes "05".
    EXPECT_EQ(Shown(Page::Minute), "05");
    struct Case
    {
        const char* hour;
        const char* minute;
        int sentHour;
        int sentMinute;
        const char* shownHour;
        const char* shownMinute;
    };
    // Each case types into both boxes, saves, and expects the number sent and the padded text
    // shown afterwards. Worked cases: "99" and "75" become 23 and 59. Empty boxes send 0 and show
    // "00". Twenty nines, far past an int, still end at 23 and 59 rather than wrapping. "7" sends
    // 7 and shows "07". "24" and "60", one past each bound, are pulled back to 23 and 59.
    const Case cases[] = {
        {"03", "05", 3, 5, "03", "05"},
        {"99", "75", 23, 59, "23", "59"},
        {"", "", 0, 0, "00", "00"},
        {"99999999999999999999", "99999999999999999999", 23, 59, "23", "59"},
        {"7", "0", 7, 0, "07", "00"},
        {"23", "59", 23, 59, "23", "59"},
        {"24", "60", 23, 59, "23", "59"},
        {"0", "00", 0, 0, "00", "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        RestartPage()->Box(Page::Hour)->SetText(c.hour);
        RestartPage()->Box(Page::Minute)->SetText(c.minute);
        // The values checked after the save are what the device took, as the section shows them
        // once the save succeeds.
        ClickSave(RestartPage());
        EXPECT_EQ(TakeTip(), "Operation succeeded");
        const json sent = recorder.LastBody("SetScheduledRestartSetting");
        EXPECT_EQ(sent["RestarHour"], c.sentHour);
        EXPECT_EQ(sent["RestarMinute"], c.sentMinute);
        EXPECT_EQ(Shown(Page::Hour), c.shownHour);
        EXPECT_EQ(Shown(Page::Minute), c.shownMinute);
    }
}

// A time beyond the clock that the device holds shows as it is and goes back
// as read while the operator leaves its box alone.
TEST_F(ScheduledRestartSettingPageTest, AStoredTimeBeyondTheClockGoesBackAsRead)
{
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        ChangeSetting(fixture, RecorderFixture::SettingFile("ScheduledRestartSetting"), [](json& record) {
            record["RestarHour"] = 25;
            record["RestarMinute"] = 70;
        });
    });
    // Reading applies no clamp: 25 and 70 appear exactly as stored.
    EXPECT_EQ(Shown(Page::Hour), "25");
    EXPECT_EQ(Shown(Page::Minute), "70");
    ClickSave(RestartPage());
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    json sent = recorder.LastBody("SetScheduledRestartSetting");
    // Boxes the operator left alone send the value read, even though it lies outside 0–23 and
    // 0–59.
    EXPECT_EQ(sent["RestarHour"], 25);
    EXPECT_EQ(sent["RestarMinute"], 70);
    // The minute typed again is the operator's: clamped; the hour stays.
    RestartPage()->Box(Page::Minute)->SetText("75");
    ClickSave(RestartPage());
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    sent = recorder.LastBody("SetScheduledRestartSetting");
    EXPECT_EQ(sent["RestarHour"], 25);
    // Only the retyped minute passes through the clamp, 75 becoming 59, while the untouched hour
    // still goes back as 25.
    EXPECT_EQ(sent["RestarMinute"], 59);
}

TEST_F(ScheduledRestartSettingPageTest, DisabledBoxesKeepTheirValuesAndAreSent)
{
    // Week holds seven flags, one per day box, read as Day(0) to Day(6). Here Day(1) and Day(6)
    // start checked and Enable is on.
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        ChangeSetting(fixture, RecorderFixture::SettingFile("ScheduledRestartSetting"), [](json& record) {
            record["Enable"] = 1;
            record["Week"] = {0, 1, 0, 0, 0, 0, 1};
        });
    });
    Page* page = RestartPage();
    EXPECT_TRUE(page->Check(Page::Day(1))->Checked());
    EXPECT_TRUE(page->Box(Page::Hour)->Enabled());
    EXPECT_EQ(page->Check(Page::Day(6))->Text().StdString(), "Saturday");
    page->Check(Page::Day(2))->SetChecked(true);
    // Unchecking Enable disables the hour, minute and every day box. Enable itself and Save stay
    // usable, so a disabled schedule can still be saved.
    page->Check(Page::Enable)->SetChecked(false);
    for (int slot : {int(Page::Hour), int(Page::Minute), Page::Day(0), Page::Day(6)}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(page->SlotWidget(slot)->Enabled());
    }
    EXPECT_TRUE(page->Check(Page::Enable)->Enabled());
    EXPECT_TRUE(page->SaveButton()->Enabled());
    ClickSave(page);
    const json sent = recorder.LastBody("SetScheduledRestartSetting");
    EXPECT_EQ(sent["Enable"], 0);
    // Day(2), checked before Enable was cleared, is still in the sent Week. The disabled hour box
    // sends the value it holds, 3.
    EXPECT_EQ(sent["Week"], json({0, 1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(sent["RestarHour"], 3);

    // Once the device is logged out, every control of the section is disabled, including Enable,
    // Update and Save. The hour box is emptied and the day boxes unchecked.
    LogOut(recorder);
    Settle();
    for (JWidget* widget :
         {page->SlotWidget(Page::Enable), page->SlotWidget(Page::Day(1)),
          static_cast<JWidget*>(page->UpdateButton()), static_cast<JWidget*>(page->SaveButton())}) {
        EXPECT_FALSE(widget->Enabled());
    }
    EXPECT_EQ(Shown(Page::Hour), "");
    EXPECT_FALSE(page->Check(Page::Day(1))->Checked());
}

} // namespace
