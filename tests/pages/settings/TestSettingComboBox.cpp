/*
 * Checks that a SettingComboBox keeps the value read from the device. Each Kept case seeds one
 * setting in the fixture, opens that device's tab and expects the box's selected index, or -1 for
 * a value its items lack. The case then switches the language there and back and expects the same
 * index, and expects the save to send the value read. The operator's own pick must also survive a
 * language change. Both suites run for each ApplierOrder given to BuildPage. A separate test fills
 * 39 file boxes from a list of 1024 long names and checks that each section's boxes share it and
 * that a refill stays within a heap budget.
 */
#include "SettingPageSession.h"

#include <app/common/Language.h>
#include <app/pages/settings/AutoReplySettingControl.h>
#include <app/pages/settings/AutoReplySettingPage.h>
#include <app/pages/settings/BaseSettingPage.h>
#include <app/pages/settings/ChannelSettingPage.h>
#include <app/pages/settings/KeyControlSettingPage.h>
#include <app/pages/settings/NetworkSettingPage.h>
#include <app/pages/settings/SettingComboBox.h>
#include <app/pages/settings/TimeSettingPage.h>
#include <app/shell/DeviceTabBar.h>

#include <tests/recorder/RecorderFaults.h>

#include "support/AllocationWatch.h"

#include <filesystem>
#include <fstream>

// A combo box stands for a value read from the device: a language change
// that refills it does not change it, and a value it cannot show goes back
// as it was read unless the operator picks another.
namespace {

// One combo case pairs a fixture file and its change with the box that shows the value. It also
// gives the operation and JSON pointer where a save must send that value back.
struct Kept
{
    // Used as the SCOPED_TRACE label, so a failure names its case.
    const char* name;
    // The fixture's file and its change.
    std::string file;
    // Applied to the JSON record of file before the recorder comes online.
    std::function<void(nlohmann::json&)> change;
    // Where the page shows it, and how the save sends it.
    std::function<SettingComboBox*(SettingPageSession*)> combo;
    std::string operation;
    nlohmann::json::json_pointer sent;
    // Expected at the pointer sent within the body of the last request of operation.
    nlohmann::json value;
    // The item the box selects; -1 for none.
    int shownIndex;
};

// The parameter is passed to BuildPage, so the page is built with the applier first or last.
// INSTANTIATE_TEST_SUITE_P at the end of this group runs both.
class SettingComboKeeping : public SettingPageSession,
                            public testing::WithParamInterface<SettingPageSession::ApplierOrder>
{
protected:
    // Finds the page's section of type Section and returns its combo box at slot.
    template <typename Section> SettingComboBox* ComboOf(int slot) { return Find<Section>()->Combo(slot); }

    std::vector<Kept> Cases()
    {
        using json = nlohmann::json;
        const std::string channel1 = RecorderFixture::ChannelSettingFile(1);
        // Kept::combo takes a SettingPageSession*, so each finder casts it back to
        // SettingComboKeeping to reach ComboOf. The cast holds because the finders are only called
        // with this from a SettingComboKeeping test.
        auto base = [](SettingPageSession* s) {
            return static_cast<SettingComboKeeping*>(s)->ComboOf<BaseSettingPage>(
                BaseSettingPage::VoiceSensitivity);
        };
        auto zone = [](SettingPageSession* s) {
            return static_cast<SettingComboKeeping*>(s)->ComboOf<TimeSettingPage>(TimeSettingPage::TimeZone);
        };
        auto mode = [](SettingPageSession* s) {
            return static_cast<SettingComboKeeping*>(s)->ComboOf<NetworkSettingPage>(
                NetworkSettingPage::Mode);
        };
        auto condition = [](SettingPageSession* s) {
            return static_cast<SettingComboKeeping*>(s)->ComboOf<ChannelSettingPage>(
                ChannelSettingPage::RecordCondition);
        };
        auto announcement = [](SettingPageSession* s) {
            return static_cast<SettingComboKeeping*>(s)->ComboOf<ChannelSettingPage>(
                ChannelSettingPage::AnnouncementFile);
        };
        auto startFile = [](SettingPageSession* s) {
            return static_cast<SettingComboKeeping*>(s)->ComboOf<KeyControlSettingPage>(
                KeyControlSettingPage::GroupFile(0));
        };
        // Builds a change that writes value at a top-level key of the record. The key and value
        // are captured by copy, so the change outlives this call.
        auto set = [](const char* key, json value) {
            return [key, value](json& record) { record[key] = value; };
        };
        // Worked indexes: "+05:45" is item 21 of the zone table, and hello.wav, which the test's
        // fixture step writes into PlayBack, is item 0. Values with no item, such as sensitivity
        // 7, condition 9, zone "+13:00", an empty zone or gone.wav, select -1 but must still go
        // back as read. The start-key case edits a nested entry, so it has its own change instead
        // of set.
        return {
            {"sensitivity shown", RecorderFixture::SettingFile("BaseSetting"), set("VoiceSensitivity", 2),
             base, "SetBaseSetting", json::json_pointer("/VoiceSensitivity"), 2, 2},
            {"sensitivity beyond the items", RecorderFixture::SettingFile("BaseSetting"),
             set("VoiceSensitivity", 7), base, "SetBaseSetting", json::json_pointer("/VoiceSensitivity"), 7,
             -1},
            {"zone of the table", RecorderFixture::SettingFile("NTPSetting"), set("TimeZone", "+05:45"), zone,
             "SetNTPSetting", json::json_pointer("/TimeZone"), "+05:45", 21},
            {"zone the table lacks", RecorderFixture::SettingFile("NTPSetting"), set("TimeZone", "+13:00"),
             zone, "SetNTPSetting", json::json_pointer("/TimeZone"), "+13:00", -1},
            {"empty zone", RecorderFixture::SettingFile("NTPSetting"), set("TimeZone", ""), zone,
             "SetNTPSetting", json::json_pointer("/TimeZone"), "", -1},
            {"address mode", RecorderFixture::SettingFile("NetSetting"), set("Mode", 1), mode,
             "SetNetSetting", json::json_pointer("/Mode"), 1, 1},
            {"record condition", channel1, set("RecordCondition", 3), condition, "SetChannelSetting",
             json::json_pointer("/RecordCondition"), 3, 3},
            {"record condition beyond the list", channel1, set("RecordCondition", 9), condition,
             "SetChannelSetting", json::json_pointer("/RecordCondition"), 9, -1},
            {"announcement listed", channel1, set("AnnouncementFileName", "hello.wav"), announcement,
             "SetChannelSetting", json::json_pointer("/AnnouncementFileName"), "hello.wav", 0},
            {"announcement not listed", channel1, set("AnnouncementFileName", "gone.wav"), announcement,
             "SetChannelSetting", json::json_pointer("/AnnouncementFileName"), "gone.wav", -1},
            {"start key file not listed", RecorderFixture::SettingFile("KeyControlSetting"),
             [](json& record) { record["StartKey"][0]["FileName"] = "gone.wav"; }, startFile,
             "SetKeyControlSetting", json::json_pointer("/StartKey/0/FileName"), "gone.wav", -1},
        };
    }
};

TEST_P(SettingComboKeeping, AValueGoesBackAsReadAcrossALanguageChange)
{
    BuildPage(GetParam());
    for (const Kept& kept : Cases()) {
        SCOPED_TRACE(kept.name);
        // Each case adds a new recorder named by the current count, so every case reads a fresh
        // record carrying only its own change.
        Recorder& recorder =
            AddRecorder(std::to_string(mRecorders.size()), Online, [&](const RecorderFixture& f) {
                ChangeSetting(f, kept.file, kept.change);
                // The PlayBack folder and hello.wav are made for every case, so the
                // listed-announcement case finds a file named hello.wav.
                std::filesystem::create_directories(f.Folder() + "/PlayBack");
                std::ofstream(f.Folder() + "/PlayBack/hello.wav") << "RIFF";
            });
        // The newest recorder is the last tab. Selecting it makes the sections show its record.
        mPage->DeviceTabs()->SelectDevice(int(mRecorders.size()) - 1);
        // Fetched after the tab changes, from the section that now shows the new device.
        SettingComboBox* combo = kept.combo(this);
        EXPECT_EQ(combo->SelectedIndex(), kept.shownIndex);
        SwitchLanguage(Language::SimplifiedChinese);
        EXPECT_EQ(combo->SelectedIndex(), kept.shownIndex);
        SwitchLanguage(Language::English);
        EXPECT_EQ(combo->SelectedIndex(), kept.shownIndex);
        // Walks up the parents from the combo to the first SettingPageBase. That is the section
        // whose Save sends this box's value.
        SettingPageBase* section = nullptr;
        for (JWidget* widget = combo; widget && !section; widget = widget->ParentWidget())
            section = dynamic_cast<SettingPageBase*>(widget);
        ClickSave(section);
        EXPECT_EQ(TakeTip(), "Operation succeeded");
        // Indexing the body with the case's json_pointer reaches nested fields such as
        // /StartKey/0/FileName.
        EXPECT_EQ(recorder.LastBody(kept.operation)[kept.sent], kept.value);
    }
}

TEST_P(SettingComboKeeping, TheOperatorsPickSurvivesALanguageChange)
{
    BuildPage(GetParam());
    Recorder& recorder = AddRecorder("A");
    SettingComboBox* combo = ComboOf<BaseSettingPage>(BaseSettingPage::VoiceSensitivity);
    // The default fixture record holds sensitivity 2.
    ASSERT_EQ(combo->SelectedIndex(), 2);
    // As the operator's click on the fifth item does.
    combo->SetSelectedIndex(4);
    SwitchLanguage(Language::SimplifiedChinese);
    EXPECT_EQ(combo->SelectedIndex(), 4);
    // After the switch the box shows item 4's Simplified Chinese text, so the items were refilled
    // around the kept pick.
    EXPECT_EQ(combo->SelectedText().StdString(), "最高");
    SwitchLanguage(Language::English);
    ClickSave(Find<BaseSettingPage>());
    // The operator's pick, 4, is sent instead of the 2 that was read.
    EXPECT_EQ(recorder.LastBody("SetBaseSetting")["VoiceSensitivity"], 4);
}

// Every test of the suite runs twice, once with the applier built first and once last.
INSTANTIATE_TEST_SUITE_P(EitherOrder, SettingComboKeeping,
                         testing::Values(SettingPageSession::ApplierFirst, SettingPageSession::ApplierLast));

class SettingFileBoxes : public SettingPageSession
{
};

// A recorder's longest list, 1024 names of 255 bytes, fills the 39 file
// boxes of the channel and key-control sections with one list that each
// section's boxes share: a fill copies the device's list once, whatever the
// boxes, and measures nothing until a list opens. Each box shows its own
// value, and one it cannot show goes back as read.
TEST_F(SettingFileBoxes, ShareTheDevicesListAndKeepTheirOwnValues)
{
    // Names(1024, 255) gives a JSON body whose "List" holds the names. The test indexes that list
    // to set and check the stored file names.
    const nlohmann::json names = nlohmann::json::parse(RecorderFaults::Names(1024, 255))["List"];
    AddRecorder("A", Online, [&](const RecorderFixture& fixture) {
        // Makes the recorder answer GetPlayBackFileList with the 1024 names of 255 bytes, before
        // the device reads its lists.
        ASSERT_TRUE(fixture.Write(RecorderFaults::FixtureFile, {{"GetPlayBackFileList", "names:1024:255"}}));
        ChangeSetting(fixture, RecorderFixture::ChannelSettingFile(1), [&](nlohmann::json& record) {
            record["AnnouncementFileName"] = names[500];
            // Day 0's all-day reply names gone.wav, which the list lacks. It is the box at
            // sections[0][1].
            record["AutoReply"][0]["FileName"] = "gone.wav";
        });
        ChangeSetting(fixture, RecorderFixture::SettingFile("KeyControlSetting"),
                      [&](nlohmann::json& record) { record["StartKey"][9]["FileName"] = names[1023]; });
    });
    auto* channel = Find<ChannelSettingPage>();
    auto* keys = Find<KeyControlSettingPage>();
    // sections[0] takes the channel boxes in page order: the announcement, then for each day its
    // all-day file followed by its slot files. sections[1] takes the key-control group files. The
    // two counts must add to 39.
    std::vector<std::vector<SettingComboBox*>> sections(2);
    sections[0].push_back(channel->Combo(ChannelSettingPage::AnnouncementFile));
    for (int day = 0; day < AutoReplySettingControl::DayCount; ++day) {
        AutoReplySettingPage* page = channel->AutoReply()->Day(day);
        sections[0].push_back(page->AllDayFile());
        for (int slot = 0; slot < AutoReplySettingPage::SlotCount; ++slot)
            sections[0].push_back(page->SlotFile(slot));
    }
    for (int group = 0; group < KeyControlSettingPage::GroupCount; ++group)
        sections[1].push_back(keys->Combo(KeyControlSettingPage::GroupFile(group)));
    ASSERT_EQ(sections[0].size() + sections[1].size(), 39u);
    for (const auto& boxes : sections) {
        for (SettingComboBox* box : boxes) {
            ASSERT_EQ(box->Items().Size(), 1024);
            // Each box's items must share storage with the first box of the same section. The two
            // sections are not compared with each other.
            EXPECT_TRUE(box->Items().SharesWith(boxes[0]->Items()));
            // A minimum width of 20, with names of 255 bytes, shows the drop-down has not been
            // sized to its items.
            EXPECT_EQ(box->DropDownContent()->MinimumSize().width, 20);
        }
    }
    EXPECT_EQ(sections[0][0]->SelectedIndex(), 500);
    EXPECT_EQ(sections[0][1]->SelectedIndex(), -1);
    // A value the items lack selects nothing, yet ChosenText still holds it, so the save can send
    // it back.
    EXPECT_EQ(sections[0][1]->ChosenText().StdString(), "gone.wav");
    EXPECT_EQ(sections[1][9]->SelectedIndex(), 1023);
    EXPECT_EQ(sections[1][9]->SelectedText().StdString(), names[1023].get<std::string>());

    // Another channel: the section fills again.
    size_t blocks = 0;
    {
        AllocationWatch watch;
        // Selecting the second channel refills the whole channel section. AllocationWatch counts
        // the heap blocks asked for during that fill alone.
        channel->ChannelSelector()->SetSelectedIndex(1);
        blocks = watch.Count();
    }
    // The second channel's record was not changed, and its announcement is none of the 1024 names.
    EXPECT_EQ(sections[0][0]->SelectedIndex(), -1);
    // After the refill, a later box of the section still shares the first box's list.
    EXPECT_TRUE(sections[0][28]->Items().SharesWith(sections[0][0]->Items()));
    std::printf("a fill of the channel section asked for %zu heap blocks\n", blocks);
    if (AllocationWatch::Available()) {
        // The bound is two blocks per name for the whole fill. If each of the channel section's
        // boxes copied 1024 names for itself, it would ask for far more. The bound is checked only
        // where AllocationWatch can count.
        EXPECT_LT(blocks, 2u * 1024);
    }
}

} // namespace
