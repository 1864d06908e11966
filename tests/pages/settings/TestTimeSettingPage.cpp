/*
 * Tests the time settings page against a recorder added through the SettingPageSession base. Each
 * test presses page buttons by slot and then checks three things: the operations the recorder's
 * server saw, the tip taken, and the foreground colour of the device and local time boxes. The
 * tests cover clocks that are apart showing in the error colour, a refused clock setting leaving
 * the shown time and the DateTimeUpdated count unchanged, which presses report success, and how
 * time-zone combo indexes turn into the text that SetNTPSetting sends.
 */
#include "SettingPageSession.h"

#include <app/pages/settings/SettingComboBox.h>
#include <app/pages/settings/TimeSettingPage.h>
#include <app/shell/Skin.h>

#include <app/device/NtpSettingData.h>

#include <viewkit/JButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <ctime>
#include <memory>

namespace {

class TimeSettingPageTest : public SettingPageSession
{
protected:
    TimeSettingPage* Page() const { return Find<TimeSettingPage>(); }
    // Presses a button by emitting its mClicked signal with the button itself, not by sending
    // mouse events.
    void Click(int slot) const { Page()->ButtonAt(slot)->mClicked(Page()->ButtonAt(slot)); }
    JColor DeviceTimeColor() const { return Page()->Box(TimeSettingPage::DeviceTime)->ForeColor(); }
    JColor LocalTimeColor() const { return Page()->Box(TimeSettingPage::LocalTime)->ForeColor(); }
};

// Formats a time as local "YYYY-MM-DD HH:MM:SS", the form the recorder fixture stores and the box
// shows; the 19 characters and terminator fit the 32-byte buffer.
std::string LocalTimeText(std::time_t at)
{
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

TEST_F(TimeSettingPageTest, ClocksApartShowRedUntilTheDeviceIsSetFromThePC)
{
    Recorder& recorder = AddRecorder("A");
    // A device clock 120 seconds behind the PC is written to the fixture, so the first check finds
    // the two clocks apart.
    const std::string early = LocalTimeText(std::time(nullptr) - 120);
    ASSERT_TRUE(recorder.Fixture().Write("Clock.json", {{"Time", early}}));
    Click(TimeSettingPage::CheckTime);
    EXPECT_EQ(Page()->Box(TimeSettingPage::DeviceTime)->Text().StdString(), early);
    EXPECT_EQ(DeviceTimeColor(), Skin::Instance()->ErrorColor);
    EXPECT_EQ(LocalTimeColor(), Skin::Instance()->ErrorColor);
    // Setting the device from the PC brings the clocks together, so both boxes return to the
    // skin's normal foreground colour.
    Click(TimeSettingPage::SyncTime);
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    EXPECT_EQ(DeviceTimeColor(), Skin::Instance()->ForeColor);
    EXPECT_EQ(LocalTimeColor(), Skin::Instance()->ForeColor);
}

TEST_F(TimeSettingPageTest, ARefusedClockSettingSendsNoReadAndNoSignal)
{
    Recorder& recorder = AddRecorder("A");
    // The counter sits behind a shared_ptr captured by value, so it stays alive for as long as the
    // connected slot is held.
    auto announced = std::make_shared<int>(0);
    recorder.device->DateTimeUpdated.Connect([announced](Device*) { ++*announced; });
    Click(TimeSettingPage::CheckTime);
    // The first read must have announced once before the shown text is kept and the requests
    // cleared; otherwise its late signal would be counted against the refused setting.
    ASSERT_TRUE(PumpUntil([&] { return Seen(*announced, 1); }));
    const std::string shown = Page()->Box(TimeSettingPage::DeviceTime)->Text().StdString();
    recorder.server.ClearRequests();
    recorder.server.Refuse("SetDateTime", {"Clock locked", "时钟锁定", "時鐘鎖定"});
    Click(TimeSettingPage::SyncTime);
    EXPECT_EQ(TakeTip(), "Clock locked");
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{"SetDateTime"});
    // After Settle, a count still at one shows that no DateTimeUpdated followed the refused
    // SetDateTime, and the unchanged text shows no read replaced it.
    Settle();
    EXPECT_EQ(*announced, 1);
    EXPECT_EQ(Page()->Box(TimeSettingPage::DeviceTime)->Text().StdString(), shown);
}

// Reads tell nothing when they succeed; changes say so.
TEST_F(TimeSettingPageTest, OnlyTheChangesShowASuccessTip)
{
    Recorder& recorder = AddRecorder("A");
    struct Press
    {
        int slot;
        std::vector<std::string> operations;
        std::string tip;
    };
    // Slots -1 and -2 stand for the page's Update and Save buttons, which are pressed through
    // ClickUpdate and ClickSave rather than ButtonAt; an empty tip means no tip was shown.
    const Press presses[] = {
        {TimeSettingPage::CheckTime, {"GetDateTime"}, ""},
        {TimeSettingPage::SyncTime, {"SetDateTime", "GetDateTime"}, "Operation succeeded"},
        {TimeSettingPage::ImmediatelySyncTime, {"SyncTime", "GetDateTime"}, "Operation succeeded"},
        {-1, {"GetNTPSetting", "GetDateTime"}, ""},
        {-2, {"SetNTPSetting", "GetNTPSetting"}, "Operation succeeded"},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.slot);
        recorder.server.ClearRequests();
        if (press.slot == -1)
            ClickUpdate(Page());
        else if (press.slot == -2)
            ClickSave(Page());
        else
            Click(press.slot);
        EXPECT_EQ(recorder.Operations(), press.operations);
        EXPECT_EQ(TakeTip(), press.tip);
    }
}

TEST_F(TimeSettingPageTest, TheTwentySixthZoneIsChinasAndIsSentAsItsText)
{
    Recorder& recorder = AddRecorder("A");
    // The zone combo starts at index 25, "+08:00"; choosing index 24 must send "+07:00", the
    // item's text, not its index.
    SettingComboBox* zones = Page()->Combo(TimeSettingPage::TimeZone);
    EXPECT_EQ(zones->SelectedIndex(), 25);
    EXPECT_EQ(zones->SelectedText().StdString(), "+08:00");
    zones->SetSelectedIndex(24);
    ClickSave(Page());
    EXPECT_EQ(recorder.LastBody("SetNTPSetting")["TimeZone"], "+07:00");
}

// Either end of the zone table goes as its text; an item past the table (a
// language file that lists one zone more) is refused, and nothing is sent.
TEST_F(TimeSettingPageTest, EitherEndOfTheZoneTableIsSentAndAnItemPastItIsRefused)
{
    Recorder& recorder = AddRecorder("A");
    SettingComboBox* zones = Page()->Combo(TimeSettingPage::TimeZone);
    ASSERT_EQ(zones->Items().Size(), NtpSettingData::TimeZoneCount);
    // Index 0 and TimeZoneCount - 1 are the two ends of the table; each must save and send the
    // matching TimeZoneList entry.
    for (const int index : {0, NtpSettingData::TimeZoneCount - 1}) {
        SCOPED_TRACE(index);
        zones->SetSelectedIndex(index);
        ClickSave(Page());
        EXPECT_EQ(TakeTip(), "Operation succeeded");
        EXPECT_EQ(recorder.LastBody("SetNTPSetting")["TimeZone"], NtpSettingData::TimeZoneList[index]);
    }
    // One extra item makes index TimeZoneCount selectable, one past the table; saving it must give
    // a tip that names the Label3 caption and send no request at all.
    zones->AddItem("+13:00");
    zones->SetSelectedIndex(NtpSettingData::TimeZoneCount);
    recorder.server.ClearRequests();
    ClickSave(Page());
    const auto* caption = dynamic_cast<JLabel*>(Page()->FindChild("Label3"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(TakeTip(), "Check the value of \"" + caption->Text().StdString() + "\"");
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{});
}

} // namespace
