/*
 * Each test registers a recorder through SettingPageSession, drives a page's Update and Save
 * buttons or the recorder's login, then checks three things: the operations the recorder's server
 * received, the tip raised, and what the boxes show. Settle and PumpUntil let queued signals reach
 * the pages before anything is checked. Strtol is the reference that the number-box test compares
 * each box's reading against.
 */
#include "SettingPageSession.h"

#include <app/device/DeviceLists.h>
#include <app/pages/settings/BaseSettingPage.h>
#include <app/pages/settings/ChannelSettingPage.h>
#include <app/pages/settings/KeyControlSettingPage.h>
#include <app/pages/settings/NetworkSettingPage.h>
#include <app/pages/settings/TimeSettingPage.h>

#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The settings-page pattern against a test recorder with a real device
// client logged in: pages follow the device's state, Update reads once, Save
// writes and reads back, and boxes that hold no valid value stop the save.
namespace {

// Adds nothing to SettingPageSession; it only gives these tests their own fixture name.
class SettingPagePattern : public SettingPageSession
{
};

// One box per section and the text it should show while online; offline it must always be empty.
struct Shown
{
    const char* section;
    SettingPageBase* page;
    JTextBox* box;
    std::string online;
};

// Depends on the order of the sections: place 0 is not checked, and places 1 to 5 must be base,
// time, channel, key control and network.
std::vector<Shown> OneBoxPerSection(const std::vector<SettingPageBase*>& sections)
{
    auto* base = dynamic_cast<BaseSettingPage*>(sections[1]);
    auto* time = dynamic_cast<TimeSettingPage*>(sections[2]);
    auto* channel = dynamic_cast<ChannelSettingPage*>(sections[3]);
    auto* keys = dynamic_cast<KeyControlSettingPage*>(sections[4]);
    auto* network = dynamic_cast<NetworkSettingPage*>(sections[5]);
    return {
        {"base", base, base->Box(BaseSettingPage::MinimumRecordTime), "3"},
        {"time", time, time->Box(TimeSettingPage::NtpServer1), "ntp1.invalid"},
        {"channel", channel, channel->Box(ChannelSettingPage::ChannelName), "Line 1"},
        {"key control", keys, keys->Box(KeyControlSettingPage::StopKey), "#"},
        {"network", network, network->Box(NetworkSettingPage::IP), "127.0.0.1"},
    };
}

TEST_F(SettingPagePattern, OfflineEmptiesAndDisablesOnlineFills)
{
    Recorder& recorder = AddRecorder("A", LoggedOut);
    // Copied into a std::vector because OneBoxPerSection takes one.
    std::vector<SettingPageBase*> sections(mPage->Sections().begin(), mPage->Sections().end());
    const std::vector<Shown> shown = OneBoxPerSection(sections);
    // The current device is checked both ways, so going offline empties and disables the pages but
    // never deselects the device.
    auto expect = [&](bool online) {
        for (const Shown& entry : shown) {
            SCOPED_TRACE(std::string(entry.section) + (online ? " online" : " offline"));
            EXPECT_EQ(entry.box->Text().StdString(), online ? entry.online : "");
            EXPECT_EQ(entry.box->Enabled(), online);
            EXPECT_EQ(entry.page->UpdateButton()->Enabled(), online);
            EXPECT_EQ(entry.page->SaveButton()->Enabled(), online);
            EXPECT_EQ(entry.page->CurrentDevice(), recorder.device);
        }
    };
    expect(false);
    // LogIn reports whether the login succeeded; Settle then lets the state change reach every
    // page before the boxes are read.
    EXPECT_TRUE(LogIn(recorder));
    Settle();
    expect(true);
    LogOut(recorder);
    Settle();
    expect(false);
}

TEST_F(SettingPagePattern, UpdateReadsOnceAndShowsWhatTheDeviceHolds)
{
    Recorder& recorder = AddRecorder("A");
    auto* page = Find<BaseSettingPage>();
    // Changes the stored setting file directly, so the page can only show 9 by reading it from the
    // device.
    ChangeSetting(recorder.Fixture(), RecorderFixture::SettingFile("BaseSetting"),
                  [](nlohmann::json& record) { record["MinimumRecordTime"] = 9; });
    ClickUpdate(page);
    // Exactly one read and no write: Update never sends a Set.
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{"GetBaseSetting"});
    EXPECT_EQ(page->Box(BaseSettingPage::MinimumRecordTime)->Text().StdString(), "9");
    // A successful Update raises no tip.
    EXPECT_EQ(TakeTip(), "");
}

TEST_F(SettingPagePattern, ARefusedWriteSendsNoReadAndKeepsTheEntries)
{
    Recorder& recorder = AddRecorder("A");
    auto* page = Find<BaseSettingPage>();
    // The write is answered with an error whose message comes in three languages; the tip is
    // expected to show the first one.
    recorder.server.Refuse("SetBaseSetting", {"Storage busy", "存储忙", "儲存忙"});
    page->Box(BaseSettingPage::MinimumRecordTime)->SetText("42");
    ClickSave(page);
    // No Get follows a refused write, so the box keeps the 42 that was typed.
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{"SetBaseSetting"});
    EXPECT_EQ(TakeTip(), "Storage busy");
    EXPECT_EQ(page->Box(BaseSettingPage::MinimumRecordTime)->Text().StdString(), "42");
}

TEST_F(SettingPagePattern, AWriteWhoseReadBackFailsShowsTheReadsErrorAndKeepsTheEntries)
{
    Recorder& recorder = AddRecorder("A");
    auto* page = Find<BaseSettingPage>();
    // Only the read-back is refused, so the write itself still reaches the device.
    recorder.server.Refuse("GetBaseSetting", {"Read failed", "读取失败", "讀取失敗"});
    page->Box(BaseSettingPage::MinimumRecordTime)->SetText("42");
    // An emptied text box is expected to be written as an empty string, as the check on the stored
    // file below shows.
    page->Box(BaseSettingPage::LeadingDigits)->SetText("");
    ClickSave(page);
    EXPECT_EQ(recorder.Operations(), (std::vector<std::string>{"SetBaseSetting", "GetBaseSetting"}));
    EXPECT_EQ(TakeTip(), "Read failed");
    EXPECT_EQ(page->Box(BaseSettingPage::MinimumRecordTime)->Text().StdString(), "42");
    // The fixture's file proves the write was stored even though the read-back failed.
    const nlohmann::json stored = *recorder.Fixture().Read(RecorderFixture::SettingFile("BaseSetting"));
    EXPECT_EQ(stored["MinimumRecordTime"], 42);
    EXPECT_EQ(stored["LeadingDigits"], "");
}

struct FailedRead
{
    const char* name;
    const char* operation;
    // The answer the client refuses.
    std::string answer;
    // Expected after the login prefix in the tip, and alone in the note label of each section that
    // shows it.
    const char* reason;
    // The sections that show the reason, by their place.
    std::vector<int> saying;
};

// A login that fails on a section's read, the answer refused by the client,
// leaves that section saying why beside its title with its Refresh enabled;
// a tip says it too. Refresh logs in again, and the section fills once the
// device answers well. The other sections stay empty and silent.
TEST_F(SettingPagePattern, ASectionWhoseLoginReadFailedSaysWhyAndRefreshTriesAgain)
{
    // The loop runs while name is at most MaxPlayBackFiles, so the list holds exactly one entry
    // more than allowed.
    std::string files = R"({"List":[)";
    for (size_t name = 0; name <= DeviceLists::MaxPlayBackFiles; ++name)
        files += name == 0 ? "\"a.wav\"" : ",\"a.wav\"";
    files += "]}";
    const FailedRead cases[] = {
        {"key control",
         "GetKeyControlSetting",
         "not JSON",
         "The device's answer to GetKeyControlSetting was not valid",
         {4}},
        {"play-back files",
         "GetPlayBackFileList",
         files,
         "The device's list in its answer to GetPlayBackFileList held more than 1024 entries or an entry of "
         "more "
         "than 255 bytes and was refused",
         {3, 4}},
    };
    Recorder& recorder = AddRecorder("A", LoggedOut);
    const JVector<SettingPageBase*>& sections = mPage->Sections();
    for (const FailedRead& test : cases) {
        SCOPED_TRACE(test.name);
        // A 200 status with this body, so the request itself succeeds and only the client's check
        // of the answer fails.
        recorder.server.Answer(test.operation, 200, test.answer);
        recorder.LogIn();
        // The state's signal comes after the state: the tip tells it has.
        std::string tip;
        // The assignment inside the condition keeps the first non-empty tip; ASSERT ends the case
        // if no tip ever arrives.
        ASSERT_TRUE(PumpUntil([&] { return !(tip = TakeTip()).empty(); }));
        EXPECT_EQ(tip, std::string("Logging in to \"Recorder A\" failed: ") + test.reason);
        Settle();
        // Place 0 is skipped. A section without a note label, Refresh or Save button counts as
        // empty and disabled.
        for (int place = 1; place < sections.Size(); ++place) {
            SCOPED_TRACE(sections[place]->mName.StdString());
            const bool saying = std::find(test.saying.begin(), test.saying.end(), place) != test.saying.end();
            JLabel* note = sections[place]->ReadNoteLabel();
            EXPECT_EQ(note ? note->Text().StdString() : "", saying ? test.reason : "");
            JButton* refresh = sections[place]->UpdateButton();
            EXPECT_EQ(refresh && refresh->Enabled(), saying);
            JButton* save = sections[place]->SaveButton();
            EXPECT_FALSE(save && save->Enabled());
        }

        // Drops the scripted answer so that the login Refresh triggers reads normally.
        recorder.server.ClearScript();
        ClickUpdate(sections[test.saying[0]]);
        JTextBox* stopKey = Find<KeyControlSettingPage>()->Box(KeyControlSettingPage::StopKey);
        // Refresh logs in again asynchronously, so the test pumps until the key control box is
        // filled.
        EXPECT_TRUE(PumpUntil([&] { return stopKey->Text().StdString() == "#"; }));
        for (int place : test.saying)
            EXPECT_EQ(sections[place]->ReadNoteLabel()->Text().StdString(), "");
        // Logging out returns the recorder to its logged-out start for the next case.
        LogOut(recorder);
        Settle();
    }
}

// What the standard conversion makes of a text, saturated to 32 bits;
// nothing when it reads no digit.
std::optional<int64_t> Strtol(const std::string& text)
{
    char* end = nullptr;
    // strtoll skips leading spaces and takes a sign, and base 10 stops at the first non-digit:
    // "12abc" reads 12 and " 7" reads 7.
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // No digit was consumed, as with "", "abc" or "+".
    if (end == text.c_str())
        return std::nullopt;
    // "2147483648" becomes INT32_MAX and "-2147483649" becomes INT32_MIN, so the recording time
    // accepts both and saves the clamped value.
    return std::clamp<long long>(value, INT32_MIN, INT32_MAX);
}

class SettingNumberBoxes : public SettingPageSession
{
};

// Each box's own rule after the conversion: the recording time takes any
// 32-bit value, the port only 1 to 65535.
TEST_F(SettingNumberBoxes, ReadLikeTheStandardConversionThenByTheFieldsRule)
{
    Recorder& recorder = AddRecorder("A");
    auto* base = Find<BaseSettingPage>();
    auto* network = Find<NetworkSettingPage>();
    struct Field
    {
        SettingPageBase* page;
        JTextBox* box;
        std::string operation;
        std::string key;
        std::string caption;
        int64_t minimum;
        int64_t maximum;
        // Each end of the field's rule, and one past it.
        std::vector<std::string> limits;
    };
    const Field fields[] = {
        {base,
         base->Box(BaseSettingPage::MinimumRecordTime),
         "SetBaseSetting",
         "MinimumRecordTime",
         "Shortest recording (s)",
         INT32_MIN,
         INT32_MAX,
         {"2147483647", "-2147483648", "-2147483649"}},
        {network,
         network->Box(NetworkSettingPage::Port),
         "SetNetSetting",
         "Port",
         "Port",
         1,
         65535,
         {"0", "1", "65535", "65536"}},
    };
    for (const Field& field : fields) {
        // Texts shared by both fields, followed by each field's own limits.
        std::vector<std::string> texts = {"12abc", " 7", "-5", "+3", "2147483648", "", "abc", "+"};
        texts.insert(texts.end(), field.limits.begin(), field.limits.end());
        for (const std::string& text : texts) {
            SCOPED_TRACE(field.key + " \"" + text + "\"");
            // Clears the earlier requests so that Operations and LastBody only see this save.
            recorder.server.ClearRequests();
            field.box->SetText(JString(text));
            ClickSave(field.page);
            const std::optional<int64_t> read = Strtol(text);
            // For the port, "2147483648" clamps to INT32_MAX, which is above 65535, so it is
            // refused; "0" and "65536" fall outside the range as well.
            if (read && *read >= field.minimum && *read <= field.maximum) {
                EXPECT_EQ(recorder.LastBody(field.operation)[field.key], *read);
                EXPECT_EQ(TakeTip(), "Operation succeeded");
                continue;
            }
            // A refused value sends nothing, names the box's caption in the tip, moves focus to
            // the box and leaves the text as typed.
            EXPECT_EQ(recorder.Operations(), std::vector<std::string>{});
            EXPECT_EQ(TakeTip(), "Check the value of \"" + field.caption + "\"");
            EXPECT_EQ(JApplication::FocusWidget(), field.box);
            EXPECT_EQ(field.box->Text().StdString(), text);
        }
    }
}

} // namespace
