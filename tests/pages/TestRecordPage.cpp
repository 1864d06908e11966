#include "RecordPageSession.h"

#include <app/common/Language.h>
#include <app/common/SoftwareSettings.h>
#include <app/device/DeviceManager.h>
#include <app/device/HttpClientPool.h>
#include <app/pages/EditRecordNoteWindow.h>
#include <app/pages/RowMenu.h>
#include <app/pages/SelectChannelWindow.h>
#include <app/services/AudioPlayer.h>
#include <app/services/DownloadManager.h>
#include <app/services/LocalBackupRepository.h>
#include <app/shell/LanguageApplier.h>

#include "FindNamed.h"
#include "GridClick.h"
#include "recorder/RecorderIndexFile.h"
#include "shell/ScriptedFileDialog.h"
#include "shell/WaitWindowHand.h"
#include "support/ChildTest.h"
#include "support/TestEnvironment.h"

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JDateTimeEditor.h>
#include <viewkit/JTextBox.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace {

class RecordPageTest : public RecordPageSession
{
protected:
    void Query() { mPage->OnQueryButtonClicked(nullptr); }
    // The operator gives the first row this note in the editor.
    void EditFirstNote(const std::string& note)
    {
        WhenModal([this, note] {
            mPage->NoteWindow()->NoteBox()->SetText(JString(note));
            mPage->NoteWindow()->OnConfirmButtonClicked(nullptr);
        });
        mPage->EditRecordNote(0);
    }

    void SetRange(int beginDay, int endDay)
    {
        CheckBox("StartTimeCheckBox")->SetChecked(true);
        Editor(0)->SetDateTime(2024, 2, beginDay, 0, 0);
        Editor(1)->SetDateTime(2024, 2, endDay, 23, 59);
    }

    // A local backup folder holding the recorder's recordings, made the
    // program's; its path.
    static std::string BackUp(const Recorder& recorder)
    {
        const std::string backup = MakeTestFolder("Backup");
        fs::create_directories(backup + "/" + recorder.identity.ID);
        fs::copy(recorder.folder + "/RecordFiles", backup + "/" + recorder.identity.ID + "/RecordFiles",
                 fs::copy_options::recursive);
        SoftwareSettings::Instance()->BackupPath = JString(backup + "/");
        return backup;
    }

    // The local backup chosen as the page's target, as the operator picks it.
    void ChooseTheLocalBackup()
    {
        JComboBox* target = ComboBox("TargetComboBox");
        target->SetItems({"Device", "Local backup"});
        target->SetSelectedIndex(1);
    }

    // The index files that the requests asked for, as "yymm/dd/CHnn".
    static std::set<std::string> IndexFilesAsked(const TestRecorder& server)
    {
        std::set<std::string> asked;
        for (const auto& request : server.Requests()) {
            const auto at = request.Target.find("RecordFiles/");
            const auto end = request.Target.find(".Index");
            if (at != std::string::npos && end != std::string::npos)
                asked.insert(request.Target.substr(at + 12, end - at - 12));
        }
        return asked;
    }
};

TEST_F(RecordPageTest, RangeAndChannelsReachTheDeviceAndTheRows)
{
    Recorder& recorder = AddRecorder("A");
    SetRange(29, 29);
    int channels[64] = {1, 0, 1};
    ASSERT_TRUE(mPage->ChannelWindow());
    WhenModal([&] {
        for (int channel = 0; channel < 4; ++channel)
            mPage->ChannelWindow()->ChannelCheckBox(channel)->SetChecked(channels[channel] != 0);
        mPage->ChannelWindow()->OnConfirmButtonClicked(nullptr);
    });
    mPage->OnSelectChannelButtonClicked(nullptr);
    EXPECT_TRUE(CheckBox("ChannelsCheckBox")->Checked());
    Query();
    EXPECT_EQ(IndexFilesAsked(recorder.server), (std::set<std::string>{"2402/29/CH01", "2402/29/CH03"}));
    const std::vector<std::string> times = Column(RecordModel::StartTime);
    EXPECT_EQ(times.size(), 6u);
    for (const std::string& time : times)
        EXPECT_EQ(time.substr(0, 10), "2024-02-29");
    for (const std::string& channel : Column(RecordModel::Channel))
        EXPECT_TRUE(channel == "1" || channel == "3") << channel;

    // Unchecked, the selection stays but every channel is asked for.
    recorder.server.ClearRequests();
    CheckBox("ChannelsCheckBox")->SetChecked(false);
    Query();
    EXPECT_EQ(IndexFilesAsked(recorder.server).size(), 4u);
    EXPECT_EQ(mPage->Model().RowCount(), 12);
}

// The chooser opens again with the lines chosen before, the lines the device
// lacks disabled; a cancel keeps the choice.
TEST_F(RecordPageTest, TheLineChooserReopensWithTheLinesChosen)
{
    AddRecorder("A");
    SelectChannelWindow* chooser = mPage->ChannelWindow();
    const std::vector<bool> chosen = {false, true, false, true};
    WhenModal([&] {
        for (int channel = 0; channel < 4; ++channel)
            chooser->ChannelCheckBox(channel)->SetChecked(chosen[size_t(channel)]);
        chooser->OnConfirmButtonClicked(nullptr);
    });
    mPage->OnSelectChannelButtonClicked(nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::vector<bool> ticked;
        std::vector<bool> enabled;
        WhenModal([&] {
            for (int channel = 0; channel < 5; ++channel) {
                ticked.push_back(chooser->ChannelCheckBox(channel)->Checked());
                enabled.push_back(chooser->ChannelCheckBox(channel)->Enabled());
            }
            chooser->ChannelCheckBox(0)->SetChecked(true);
            auto* cancel = FindNamed<JButton>(chooser, "CancelButton");
            cancel->mClicked(cancel);
        });
        mPage->OnSelectChannelButtonClicked(nullptr);
        EXPECT_EQ(ticked, (std::vector<bool>{false, true, false, true, false}));
        EXPECT_EQ(enabled, (std::vector<bool>{true, true, true, true, false}));
        EXPECT_FALSE(chooser->SelectAllCheckBox()->Checked());
    }
}

// The chooser holds as many lines as the device has, from none up to the
// most a device may have; a count past either end holds as many as that end.
TEST_F(RecordPageTest, TheLineChooserHoldsNoneUpToEveryLine)
{
    SelectChannelWindow* chooser = mPage->ChannelWindow();
    const std::vector<int> every(MaxChannels, 1);
    const std::pair<int, int> counts[] = {{-1, 0}, {0, 0}, {1, 1}, {63, 63}, {64, 64}, {65, 64}};
    for (auto [count, active] : counts) {
        SCOPED_TRACE(count);
        int shown = -1;
        bool selectAll = false;
        WhenModal([&] {
            shown = 0;
            for (int channel = 0; channel < MaxChannels; ++channel)
                shown += chooser->ChannelCheckBox(channel)->Enabled() &&
                         chooser->ChannelCheckBox(channel)->Checked();
            selectAll = chooser->SelectAllCheckBox()->Checked();
            chooser->OnConfirmButtonClicked(nullptr);
        });
        EXPECT_TRUE(chooser->Exec(count, every.data()));
        EXPECT_EQ(shown, active);
        EXPECT_EQ(selectAll, active > 0);
        std::vector<int> flags(MaxChannels, -1);
        chooser->GetChannels(flags.data());
        EXPECT_EQ(std::count(flags.begin(), flags.end(), 1), active);
        EXPECT_EQ(std::count(flags.begin(), flags.end(), 0), MaxChannels - active);
    }
}

// Each line is its own box, both ways: in rounds, the flags (one bit of each
// line's number) show in the boxes, and the boxes turned over are what the
// chooser gives back.
TEST_F(RecordPageTest, EachLineOfTheChooserIsItsOwnBox)
{
    SelectChannelWindow* chooser = mPage->ChannelWindow();
    for (int round = 0; (1 << round) < MaxChannels; ++round) {
        SCOPED_TRACE(round);
        std::vector<int> flags(MaxChannels);
        for (int channel = 0; channel < MaxChannels; ++channel)
            flags[size_t(channel)] = (channel >> round) & 1;
        WhenModal([&] {
            for (int channel = 0; channel < MaxChannels; ++channel) {
                JCheckBox* box = chooser->ChannelCheckBox(channel);
                EXPECT_EQ(box->Checked(), flags[size_t(channel)] != 0) << channel;
                box->SetChecked(flags[size_t(channel)] == 0);
            }
            chooser->OnConfirmButtonClicked(nullptr);
        });
        EXPECT_TRUE(chooser->Exec(MaxChannels, flags.data()));
        std::vector<int> chosen(MaxChannels, -1);
        chooser->GetChannels(chosen.data());
        for (int& flag : flags)
            flag = 1 - flag;
        EXPECT_EQ(chosen, flags);
    }
}

TEST_F(RecordPageTest, FiltersNarrowTheRows)
{
    AddRecorder("A");
    // The latest day, 2024-03-01: recordings 24 to 35, types count % 9,
    // numbers 555 and 1000 + count, 30 s each.
    ComboBox("RecordTypeComboBox")->SetItems(JVector<JString>(9));
    struct Case
    {
        const char* checkBox;
        const char* textBox;
        const char* text;
        int type;
        int rows;
    };
    const Case cases[] = {
        {"PhoneNumberCheckBox", "PhoneNumberTextBox", "5551030", -1, 1},
        {"PhoneNumberCheckBox", "PhoneNumberTextBox", "55510", -1, 12},
        {"RecordTypeCheckBox", nullptr, nullptr, 4, 1},
        {"TalkTimeCheckBox", nullptr, nullptr, -1, 12},
        {"NumberNameCheckBox", "NumberNameTextBox", "nothing like it", -1, 12},
    };
    for (const Case& c : cases) {
        CheckBox(c.checkBox)->SetChecked(true);
        if (c.textBox)
            TextBox(c.textBox)->SetText(c.text);
        if (c.type >= 0)
            ComboBox("RecordTypeComboBox")->SetSelectedIndex(c.type);
        Query();
        EXPECT_EQ(mPage->Model().RowCount(), c.rows) << c.checkBox;
        CheckBox(c.checkBox)->SetChecked(false);
    }
    // Talk time: an empty box means no filter; 31 to 60 s leaves none.
    CheckBox("TalkTimeCheckBox")->SetChecked(true);
    TextBox("TalkTimeTextBox1")->SetText("31");
    Query();
    EXPECT_EQ(mPage->Model().RowCount(), 12);
    TextBox("TalkTimeTextBox2")->SetText(" 60s");
    Query();
    EXPECT_EQ(mPage->Model().RowCount(), 0);
}

TEST_F(RecordPageTest, BadInputShowsWhyAndSendsNothing)
{
    Recorder& recorder = AddRecorder("A");
    Query();
    ASSERT_EQ(mPage->Model().RowCount(), 12);
    struct Case
    {
        const char* minimum;
        const char* maximum;
        int endDay;
        const char* tip;
    };
    const Case cases[] = {
        {"abc", "40", 0, "The talk time must be a whole number"},
        {"10", "-", 0, "The talk time must be a whole number"},
        {"", "", 28, "The end time is before the start time"},
    };
    for (const Case& c : cases) {
        recorder.server.ClearRequests();
        CheckBox("TalkTimeCheckBox")->SetChecked(true);
        TextBox("TalkTimeTextBox1")->SetText(c.minimum);
        TextBox("TalkTimeTextBox2")->SetText(c.maximum);
        if (c.endDay) {
            SetRange(29, c.endDay);
        }
        Query();
        EXPECT_EQ(TipText(), c.tip);
        EXPECT_TRUE(recorder.server.Requests().empty());
        EXPECT_EQ(mPage->Model().RowCount(), 12);
        CheckBox("StartTimeCheckBox")->SetChecked(false);
    }
}

// A range that ends in the minute it begins is searched; one that ends a
// minute before it begins is refused, and nothing is sent.
TEST_F(RecordPageTest, ARangeEndingAsItBeginsIsSearchedAndAMinuteEarlierIsRefused)
{
    Recorder& recorder = AddRecorder("A");
    CheckBox("StartTimeCheckBox")->SetChecked(true);
    const struct
    {
        int endMinute;
        bool sent;
    } cases[] = {{5, true}, {4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endMinute);
        Editor(0)->SetDateTime(2024, 3, 1, 8, 5);
        Editor(1)->SetDateTime(2024, 3, 1, 8, c.endMinute);
        recorder.server.ClearRequests();
        Query();
        EXPECT_EQ(TipText(), c.sent ? "" : "The end time is before the start time");
        EXPECT_EQ(recorder.server.Requests().empty(), !c.sent);
    }
}

TEST_F(RecordPageTest, ARefusedQueryShowsTheDeviceTextAndEmptiesTheList)
{
    Recorder& recorder = AddRecorder("A");
    Query();
    ASSERT_EQ(mPage->Model().RowCount(), 12);
    recorder.server.Refuse("GetLatestRecordTime", {"Storage busy", "存储忙", "儲存忙"});
    Query();
    EXPECT_EQ(TipText(), "Storage busy");
    EXPECT_EQ(mPage->Model().RowCount(), 0);
}

TEST_F(RecordPageTest, ANoteIsCutToWhatTheSlotKeepsAndShownAsStored)
{
    Recorder& recorder = AddRecorder("A");
    Query();
    ASSERT_GT(mPage->Model().RowCount(), 0);
    tm start;
    mPage->Model().GetRowTime(0, start);
    const int channel = mPage->Model().GetRowChannel(0) + 1;
    const int slot = mPage->Model().GetRowIndex(0);
    // 30 characters of 3 bytes: 90 bytes, of which 28 characters fit in 85.
    std::string typed;
    for (int i = 0; i < 30; ++i)
        typed += "录";
    WhenModal([&] {
        mPage->NoteWindow()->NoteBox()->SetText(JString(typed));
        mPage->NoteWindow()->OnConfirmButtonClicked(nullptr);
    });
    mPage->EditRecordNote(0);
    auto slots = RecorderIndexFile::ReadDay(recorder.folder, 2024, 3, 1, channel);
    ASSERT_TRUE(slots);
    const std::string stored = slots->at(slot).Notes;
    EXPECT_EQ(stored, typed.substr(0, 84));
    EXPECT_EQ(mPage->Model().GetRowNote(0).StdString(), stored);
    EXPECT_EQ(TipText(), "Operation succeeded");
    (void)start;
}

// A note of as many bytes as the slot keeps is stored whole; one byte more
// is cut.
TEST_F(RecordPageTest, ANoteAsLongAsTheSlotKeepsIsWholeAndOneByteMoreIsCut)
{
    Recorder& recorder = AddRecorder("A");
    Query();
    ASSERT_GT(mPage->Model().RowCount(), 0);
    const int channel = mPage->Model().GetRowChannel(0) + 1;
    const int slot = mPage->Model().GetRowIndex(0);
    const std::string whole(size_t(LocalBackupRepository::MaxNoteBytes), 'n');
    for (const std::string& typed : {whole, whole + "x"}) {
        SCOPED_TRACE(typed.size());
        EditFirstNote(typed);
        EXPECT_EQ(TipText(), "Operation succeeded");
        auto slots = RecorderIndexFile::ReadDay(recorder.folder, 2024, 3, 1, channel);
        ASSERT_TRUE(slots);
        EXPECT_EQ(slots->at(slot).Notes, whole);
        EXPECT_EQ(mPage->Model().GetRowNote(0).StdString(), whole);
    }
}

// A note edit or deletion (an empty note) the recorder refuses leaves the
// note in the list and on the device as it was, and the tip says why.
TEST_F(RecordPageTest, ARefusedNoteEditOrDeletionKeepsTheOldNote)
{
    Recorder& recorder = AddRecorder("A");
    Query();
    ASSERT_GT(mPage->Model().RowCount(), 0);
    const int channel = mPage->Model().GetRowChannel(0) + 1;
    const int slot = mPage->Model().GetRowIndex(0);
    const auto stored = [&] {
        return RecorderIndexFile::ReadDay(recorder.folder, 2024, 3, 1, channel)->at(slot).Notes;
    };
    EditFirstNote("Call back on Monday");
    ASSERT_EQ(stored(), "Call back on Monday");
    EXPECT_EQ(TipText(), "Operation succeeded");
    recorder.server.Refuse("EditRecordNotes", {"Notes locked", "备注已锁定", "備註已鎖定"});
    for (const std::string note : {"Changed", ""}) {
        SCOPED_TRACE(note);
        EditFirstNote(note);
        EXPECT_EQ(TipText(), "Notes locked");
        EXPECT_EQ(mPage->Model().GetRowNote(0).StdString(), "Call back on Monday");
        EXPECT_EQ(stored(), "Call back on Monday");
    }
}

// A deletion the recorder refuses keeps every row and every file.
TEST_F(RecordPageTest, ARefusedDeletionKeepsTheRows)
{
    Recorder& recorder = AddRecorder("A");
    Query();
    ASSERT_EQ(mPage->Model().RowCount(), 12);
    const std::vector<std::string> before = Column(RecordModel::StartTime);
    (void)mPage->Model().MouseClickEvent(1, RecordModel::Check);
    recorder.server.Refuse("DeleteRecord", {"Storage busy", "存储忙", "儲存忙"});
    recorder.server.ClearRequests();
    mPage->BatchDeleteRecords();
    EXPECT_EQ(TipText(), "Storage busy");
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{"DeleteRecord"});
    EXPECT_EQ(Column(RecordModel::StartTime), before);
    EXPECT_EQ(mPage->Model().SelectedRows(), std::vector<int>{1});
}

TEST_F(RecordPageTest, DeletionRemovesTheCheckedRecordsOnTheDevice)
{
    Recorder& recorder = AddRecorder("A");
    Query();
    ASSERT_EQ(mPage->Model().RowCount(), 12);
    RecordModel& model = mPage->Model();
    std::vector<std::string> audio;
    for (int row : {1, 3}) {
        (void)model.MouseClickEvent(row, RecordModel::Check);
        tm start;
        model.GetRowTime(row, start);
        audio.push_back(JString::Format("RecordFiles/2403/01/CH%02d/240301%02d%02d%02d-CH%02d.wav",
                                        model.GetRowChannel(row) + 1, start.tm_hour, start.tm_min,
                                        start.tm_sec, model.GetRowChannel(row) + 1)
                            .StdString());
    }
    model.SetPlayingRow(4);
    mPage->BatchDeleteRecords();
    EXPECT_EQ(model.RowCount(), 10);
    EXPECT_EQ(model.PlayingRow(), 2);
    for (const std::string& path : audio)
        EXPECT_FALSE(fs::exists(recorder.folder + "/" + path)) << path;
    mPage->Model().SetPlayingRow(-1);
    Query();
    EXPECT_EQ(model.RowCount(), 10);
}

// Among several rows deleted, the one playing stops the playback wherever it
// lies among them; deleting others leaves it playing, its row moved up.
TEST_F(RecordPageTest, TheRowPlayingAmongSeveralDeletedStopsThePlayback)
{
    AddRecorder("A");
    RecordModel& model = mPage->Model();
    const std::thread::id guiThread = std::this_thread::get_id();
    int stops = 0;
    const auto counter = AudioPlayer::Instance()->PlayStateChanged.Connect(
        [&](bool playing) {
            // The player's own thread reports too; only the page's stop counts.
            if (!playing && std::this_thread::get_id() == guiThread)
                ++stops;
        },
        DirectConnection);
    const struct
    {
        int playing;
        bool stopped;
        int playingAfter;
    } cases[] = {{3, true, -1}, {1, true, -1}, {4, false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playing);
        Query();
        const int rows = model.RowCount();
        ASSERT_GE(rows, 6);
        for (int row : {1, 3, 5})
            (void)model.MouseClickEvent(row, RecordModel::Check);
        mPage->PlayRecord(c.playing);
        stops = 0;
        mPage->BatchDeleteRecords();
        EXPECT_EQ(model.RowCount(), rows - 3);
        EXPECT_EQ(model.PlayingRow(), c.playingAfter);
        EXPECT_EQ(stops > 0, c.stopped);
    }
    AudioPlayer::Instance()->PlayStateChanged.Disconnect(counter);
    AudioPlayer::Instance()->Stop();
}

TEST_F(RecordPageTest, RemovingAnEarlierDeviceKeepsTheListOnItsDevice)
{
    Recorder& first = AddRecorder("A");
    Recorder& second = AddRecorder("B");
    Recorder& third = AddRecorder("C");
    JComboBox* devices = ComboBox("DeviceComboBox");
    ASSERT_EQ(devices->Items().Size(), 3);
    devices->SetSelectedIndex(1);
    Query();
    ASSERT_EQ(mPage->Model().RowCount(), 12);
    mPage->Model().ToggleAllRowsSelected();

    DeviceManager::Instance().UnregisterDevice(0);
    mRecorders.erase(mRecorders.begin());
    EXPECT_EQ(devices->SelectedIndex(), 0);
    EXPECT_EQ(devices->SelectedText(), "Recorder B");
    EXPECT_EQ(mPage->Model().RowCount(), 12);

    second.server.ClearRequests();
    third.server.ClearRequests();
    mPage->BatchDeleteRecords();
    EXPECT_EQ(mPage->Model().RowCount(), 0);
    auto latest = [](Recorder& recorder, int channel) {
        auto slots = RecorderIndexFile::ReadDay(recorder.folder, 2024, 3, 1, channel);
        return slots ? int(slots->size()) : -1;
    };
    for (int channel = 1; channel <= 4; ++channel) {
        EXPECT_EQ(latest(second, channel), 0) << channel;
        EXPECT_EQ(latest(third, channel), 3) << channel;
    }
    EXPECT_TRUE(third.server.Requests().empty());
    (void)first;
}

TEST_F(RecordPageTest, ActionsOnAListWhoseDeviceIsGoneDoNothing)
{
    AddRecorder("A");
    Recorder& second = AddRecorder("B");
    ComboBox("DeviceComboBox")->SetSelectedIndex(1);
    Query();
    ASSERT_EQ(mPage->Model().RowCount(), 12);
    DeviceManager::Instance().UnregisterDevice(1);
    mRecorders.pop_back();
    EXPECT_EQ(mPage->Model().RowCount(), 0);
    (void)second;
}

TEST_F(RecordPageTest, PreviousAndNextStopAtTheEndsAndNeedAPlayingRow)
{
    AddRecorder("A");
    Query();
    RecordModel& model = mPage->Model();
    const int last = model.RowCount() - 1;
    ASSERT_GT(last, 1);
    struct Step
    {
        int played;
        bool next;
        int playingAfter;
    };
    // -1: nothing played since the query.
    const Step steps[] = {
        {-1, false, -1}, {-1, true, -1},     {0, false, 0},
        {0, true, 1},    {last, true, last}, {last, false, last - 1},
    };
    for (const Step& step : steps) {
        Query();
        if (step.played >= 0)
            mPage->PlayRecord(step.played);
        if (step.next)
            mPage->PlayNextRecord();
        else
            mPage->PlayPreviousRecord();
        EXPECT_EQ(model.PlayingRow(), step.playingAfter)
            << "from " << step.played << (step.next ? " next" : " previous");
    }
}

// The first row that has a recording (not a missed call), and its file's
// name under /Device/ as the recorder's rules name it.
std::pair<int, std::string> RowWithARecording(const RecordModel& model)
{
    for (int row = 0; row < model.RowCount(); ++row) {
        if (model.GetRowRecordTypeID(row) == RecordItem::MissedCallType)
            continue;
        tm start;
        model.GetRowTime(row, start);
        const int channel = model.GetRowChannel(row) + 1;
        const int year = (start.tm_year + 1900) % 100;
        return {row, JString::Format("RecordFiles/%02d%02d/%02d/CH%02d/%02d%02d%02d%02d%02d%02d-CH%02d.wav",
                                     year, start.tm_mon + 1, start.tm_mday, channel, year, start.tm_mon + 1,
                                     start.tm_mday, start.tm_hour, start.tm_min, start.tm_sec, channel)
                         .StdString()};
    }
    return {-1, ""};
}

// A recording one byte over the playback limit plays nothing: its row does
// not stay looking as playing.
TEST_F(RecordPageTest, ARecordingOverThePlaybackLimitLeavesNoRowPlaying)
{
    Recorder& recorder = AddRecorder("A");
    Query();
    const auto [row, file] = RowWithARecording(mPage->Model());
    ASSERT_GE(row, 0);
    recorder.server.Deliver(file, {AudioStream::MaxSize + 1});
    mPage->PlayRecord(row);
    EXPECT_EQ(mPage->Model().PlayingRow(), row);
    EXPECT_TRUE(PumpUntil([&] { return Seen(mPage->Model().PlayingRow(), -1); }));
    AudioPlayer::Instance()->Stop();
}

// Without a sound output, a Play leaves no row looking as playing either.
TEST_F(RecordPageTest, APlayWithoutSoundOutputLeavesNoRowPlaying)
{
    if (RanInChild())
        return;
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    AudioPlayer::Instance()->Restart();
    AddRecorder("A");
    Query();
    const int row = RowWithARecording(mPage->Model()).first;
    ASSERT_GE(row, 0);
    mPage->PlayRecord(row);
    EXPECT_EQ(mPage->Model().PlayingRow(), row);
    EXPECT_TRUE(PumpUntil([&] { return Seen(mPage->Model().PlayingRow(), -1); }));
}

TEST_F(RecordPageTest, MenuItemsFollowTheRowAndTheChecks)
{
    AddRecorder("A");
    Query();
    RowMenu* menu = mPage->GridListMenu();
    auto flags = [&] {
        std::vector<bool> enabled;
        for (JMenuItem* item : menu->Items())
            enabled.push_back(item->mEnabled);
        return enabled;
    };
    mPage->OnRecordGridListRightClicked(-1);
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, false, false}));
    mPage->OnRecordGridListRightClicked(0);
    EXPECT_EQ(flags(), (std::vector<bool>{true, true, false, false, false}));
    // Recording 2 of the latest day (count 26) is of type 26 % 9 = 8; find
    // a type-2 row (count 29) and check it alone.
    RecordModel& model = mPage->Model();
    int typeTwo = -1;
    for (int row = 0; row < model.RowCount(); ++row)
        typeTwo = model.GetRowRecordTypeID(row) == 2 ? row : typeTwo;
    ASSERT_GE(typeTwo, 0);
    (void)model.MouseClickEvent(typeTwo, RecordModel::Check);
    mPage->OnRecordGridListRightClicked(-1);
    EXPECT_EQ(flags(), (std::vector<bool>{false, false, false, true, true}));
    ScriptedFileDialog dialogs;
    mPage->BatchDownloadRecords();
    EXPECT_TRUE(dialogs.Requests().empty());
    menu->SetVisible(false);
}

// Each item of the row menu does its own thing and nothing else: the
// recorder's requests, the playing row, the note editor, the folder chooser
// and the rows, after the item on row 0 with another row checked.
TEST_F(RecordPageTest, EachMenuItemDoesItsOwnThingOnly)
{
    Recorder& recorder = AddRecorder("A");
    struct Case
    {
        const char* item;
        std::vector<std::string> operations;
        int playing;
        bool editor;
        size_t chooser;
        int removed;
    };
    const Case cases[] = {
        {"play", {}, 0, false, 0, 0},
        {"edit note", {"EditRecordNotes"}, -1, true, 0, 0},
        {"download", {}, -1, false, 1, 0},
        {"delete", {"DeleteRecord"}, -1, false, 0, 1},
        {"statistics", {}, -1, false, 0, 0},
    };
    RowMenu* menu = mPage->GridListMenu();
    ASSERT_EQ(menu->Items().Size(), int(std::size(cases)));
    // Shown as its tab shows it, so that the list takes clicks.
    mPage->SetSelected(true);
    for (int item = 0; item < menu->Items().Size(); ++item) {
        const Case& expected = cases[item];
        SCOPED_TRACE(expected.item);
        Query();
        const int rows = mPage->Model().RowCount();
        ASSERT_GT(rows, 2);
        // A row that can be downloaded.
        const int checked = mPage->Model().GetRowRecordTypeID(1) == 2 ? 2 : 1;
        (void)mPage->Model().MouseClickEvent(checked, RecordModel::Check);
        if (mPage->GridList()->SelectedRow() != 0) {
            ASSERT_TRUE(ClickGrid(mPage->GridList(), 0, RecordModel::StartTime));
        }
        ScriptedFileDialog dialogs;
        bool editor = false;
        // The editor fills its box with the row's note when it opens; should
        // it open, it is confirmed with a new note.
        const JString untouched = "not opened";
        mPage->NoteWindow()->NoteBox()->SetText(untouched);
        WhenModal([&] {
            editor = mPage->NoteWindow()->NoteBox()->Text() != untouched;
            if (!editor)
                return;
            mPage->NoteWindow()->NoteBox()->SetText("Edited");
            mPage->NoteWindow()->OnConfirmButtonClicked(nullptr);
        });
        recorder.server.ClearRequests();
        mPage->OnRecordGridListMenuClicked(menu->Items()[item]);
        Settle();
        std::vector<std::string> operations;
        for (const std::string& operation : recorder.Operations()) {
            if (!operation.starts_with("RecordFiles"))
                operations.push_back(operation);
        }
        EXPECT_EQ(operations, expected.operations);
        EXPECT_EQ(mPage->Model().PlayingRow(), expected.playing);
        EXPECT_EQ(editor, expected.editor);
        EXPECT_EQ(dialogs.Requests().size(), expected.chooser);
        EXPECT_EQ(mPage->Model().RowCount(), rows - expected.removed);
        AudioPlayer::Instance()->Stop();
    }
}

TEST_F(RecordPageTest, DownloadsEqualTheRecordings)
{
    Recorder& recorder = AddRecorder("A");
    Query();
    RecordModel& model = mPage->Model();
    std::vector<std::pair<std::string, std::string>> expected;
    const std::string folder = MakeTestFolder("Downloads");
    for (int row = 0; row < 3; ++row) {
        (void)model.MouseClickEvent(row, RecordModel::Check);
        if (model.GetRowRecordTypeID(row) == 2)
            continue;
        tm start;
        model.GetRowTime(row, start);
        const int channel = model.GetRowChannel(row) + 1;
        expected.push_back(
            {folder + "/" + model.GetRowFileName(row).StdString(),
             recorder.folder + JString::Format("/RecordFiles/2403/01/CH%02d/240301%02d%02d%02d-CH%02d.wav",
                                               channel, start.tm_hour, start.tm_min, start.tm_sec, channel)
                                   .StdString()});
    }
    ASSERT_FALSE(expected.empty());
    ScriptedFileDialog dialogs;
    dialogs.Script({true, JString(folder)});
    int queued = 0;
    mPage->DownloadsQueued.Connect([&] { ++queued; });
    DownloadManager* downloads = DownloadManager::Instance();
    downloads->Lock();
    const int before = downloads->TaskCount();
    downloads->Unlock();
    mPage->BatchDownloadRecords();
    EXPECT_EQ(queued, 1);
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Type, FileDialog::Kind::SelectFolder);
    EXPECT_EQ(dialogs.Requests()[0].Title, "Select the download folder");
    ASSERT_TRUE(PumpUntil([&] {
        downloads->Lock();
        bool done = downloads->TaskCount() == before + int(expected.size());
        for (int i = before; done && i < downloads->TaskCount(); ++i)
            done = downloads->TaskAt(i)->Status == DownloadFinished ||
                   downloads->TaskAt(i)->Status == DownloadFailed;
        downloads->Unlock();
        return done;
    }));
    for (const auto& [local, source] : expected) {
        const std::string command = "cmp -s '" + local + "' '" + source + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << local;
    }
}

// Two records whose file names differ only in characters a file name cannot
// hold each get a file of their own, as does a batch queued again, and no
// numbered name takes the place of a file already there.
TEST_F(RecordPageTest, EachDownloadedRowGetsAFileOfItsOwn)
{
    Recorder& recorder = AddRecorder("A");
    // Line 1 holds two calls of the same second, from numbers that differ
    // only in a control character.
    RecorderIndexFile::Slots slots;
    for (int slot = 0; slot < 2; ++slot) {
        RecorderSlot& call = slots[slot];
        call.Year = 2024, call.Month = 3, call.Day = 1, call.Hour = 10;
        call.TalkTime = 30;
        call.PhoneNumber = std::string("555") + char(1 + slot);
    }
    ASSERT_TRUE(RecorderIndexFile::WriteDay(recorder.folder, 2024, 3, 1, 1, slots));
    const std::string audio = recorder.folder + "/" + RecorderIndexFile::AudioPath(slots[0], 1);
    fs::create_directories(fs::path(audio).parent_path());
    std::ofstream(audio, std::ios::binary) << std::string(8000, char(0x55));
    Query();
    RecordModel& model = mPage->Model();
    for (int row = 0; row < model.RowCount(); ++row) {
        if (model.GetRowChannel(row) == 0)
            (void)model.MouseClickEvent(row, RecordModel::Check);
    }
    ASSERT_EQ(model.SelectedRows().size(), 2u);

    const std::string name = "20240301100000-CH01-Incoming call-555_";
    const std::string first = MakeTestFolder("Downloads");
    const std::string other = MakeTestFolder("Elsewhere");
    std::ofstream(other + "/" + name + " (2).wav") << "kept";
    const struct
    {
        const char* what;
        std::string folder;
        // Batches queued one after the other, before any download ends.
        int batches;
        std::vector<std::string> files;
    } cases[] = {
        {"two rows of one name", first, 1, {name + ".wav", name + " (2).wav"}},
        // The first name is free again once its download has finished: the
        // recording replaces its file; the second is taken by the first.
        {"queued again", first, 1, {name + ".wav", name + " (3).wav"}},
        {"a numbered name already there", other, 1, {name + ".wav", name + " (3).wav"}},
        {"queued twice at once",
         MakeTestFolder("Twice"),
         2,
         {name + ".wav", name + " (2).wav", name + " (3).wav", name + " (4).wav"}},
    };
    DownloadManager* downloads = DownloadManager::Instance();
    ScriptedFileDialog dialogs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        downloads->Lock();
        const int before = downloads->TaskCount();
        downloads->Unlock();
        // The recorder answers nothing until every batch is queued: a second
        // batch finds the first one's downloads queued or running.
        recorder.server.Freeze();
        for (int batch = 0; batch < c.batches; ++batch) {
            dialogs.Script({true, JString(c.folder)});
            mPage->BatchDownloadRecords();
        }
        recorder.server.Thaw();
        std::vector<std::string> files;
        ASSERT_TRUE(PumpUntil([&] {
            files.clear();
            downloads->Lock();
            bool done = downloads->TaskCount() == before + 2 * c.batches;
            for (int i = before; done && i < downloads->TaskCount(); ++i) {
                done = downloads->TaskAt(i)->Status == DownloadFinished;
                files.push_back(fs::path(downloads->TaskAt(i)->LocalPath.StdString()).filename().string());
            }
            downloads->Unlock();
            return done;
        }));
        EXPECT_EQ(files, c.files);
        for (const std::string& file : files) {
            const std::string command = "cmp -s '" + c.folder + "/" + file + "' '" + audio + "'";
            EXPECT_EQ(std::system(command.c_str()), 0) << file;
        }
    }
    std::ifstream kept(other + "/" + name + " (2).wav");
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(kept), {}) == "kept")
        << "the file there was replaced";
}

// The ticked records are the ones queued, though a narrower query replaced
// the rows while the folder chooser was open; a second Download click
// meanwhile opens no second chooser.
TEST_F(RecordPageTest, ADownloadQueuesTheRecordsTickedBeforeTheChooser)
{
    AddRecorder("A");
    Query();
    RecordModel& model = mPage->Model();
    std::vector<std::string> ticked;
    for (int row = 0; row < model.RowCount() && ticked.size() < 3; ++row) {
        if (model.GetRowRecordTypeID(row) == 2)
            continue;
        (void)model.MouseClickEvent(row, RecordModel::Check);
        ticked.push_back(model.GetRowFileName(row).StdString());
    }
    ASSERT_EQ(ticked.size(), 3u);
    const std::string folder = MakeTestFolder("Downloads");
    ScriptedFileDialog dialogs;
    dialogs.Script({true, JString(folder)}, [&] {
        mPage->BatchDownloadRecords();
        CheckBox("PhoneNumberCheckBox")->SetChecked(true);
        TextBox("PhoneNumberTextBox")->SetText("5551030");
        Query();
    });
    dialogs.Script({true, JString(folder)});
    DownloadManager* downloads = DownloadManager::Instance();
    downloads->Lock();
    const int before = downloads->TaskCount();
    downloads->Unlock();
    mPage->BatchDownloadRecords();
    EXPECT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(model.RowCount(), 1);
    std::vector<std::string> queued;
    downloads->Lock();
    for (int i = before; i < downloads->TaskCount(); ++i)
        queued.push_back(fs::path(downloads->TaskAt(i)->LocalPath.StdString()).filename().string());
    downloads->Unlock();
    EXPECT_EQ(queued, ticked);
}

// A page closed while the download folder chooser is open is left alone once
// the chooser answers, and nothing is queued.
TEST_F(RecordPageTest, APageGoneWhileTheChooserIsOpenIsLeftAlone)
{
    AddRecorder("A");
    Query();
    RecordModel& model = mPage->Model();
    int row = 0;
    while (row < model.RowCount() && model.GetRowRecordTypeID(row) == 2)
        ++row;
    ASSERT_LT(row, model.RowCount());
    (void)model.MouseClickEvent(row, RecordModel::Check);
    RecordPage* page = mPage;
    ScriptedFileDialog dialogs;
    dialogs.Script({true, JString(MakeTestFolder("Downloads"))}, [&] {
        delete mPage;
        mPage = nullptr;
    });
    DownloadManager* downloads = DownloadManager::Instance();
    downloads->Lock();
    const int before = downloads->TaskCount();
    downloads->Unlock();
    page->BatchDownloadRecords();
    EXPECT_EQ(mPage, nullptr);
    EXPECT_EQ(dialogs.Requests().size(), 1u);
    downloads->Lock();
    EXPECT_EQ(downloads->TaskCount(), before);
    downloads->Unlock();
}

TEST_F(RecordPageTest, TheLocalBackupIsATargetOfItsOwn)
{
    Recorder& recorder = AddRecorder("A");
    const std::string backup = BackUp(recorder);
    ChooseTheLocalBackup();
    ASSERT_TRUE(mPage->IsBackupTarget());
    ASSERT_EQ(ComboBox("DeviceComboBox")->Items().Size(), 1);
    EXPECT_EQ(ComboBox("DeviceComboBox")->SelectedText(), "Recorder A");
    Query();
    ASSERT_EQ(mPage->Model().RowCount(), 12);
    EXPECT_TRUE(recorder.server.Requests().empty());
    (void)mPage->Model().MouseClickEvent(0, RecordModel::Check);
    tm start;
    mPage->Model().GetRowTime(0, start);
    const int channel = mPage->Model().GetRowChannel(0) + 1;
    const std::string audio = backup + "/" + recorder.identity.ID +
                              JString::Format("/RecordFiles/2403/01/CH%02d/240301%02d%02d%02d-CH%02d.wav",
                                              channel, start.tm_hour, start.tm_min, start.tm_sec, channel)
                                  .StdString();
    ASSERT_TRUE(fs::exists(audio));
    mPage->BatchDeleteRecords();
    EXPECT_FALSE(fs::exists(audio));
    EXPECT_EQ(mPage->Model().RowCount(), 11);
    EXPECT_TRUE(recorder.server.Requests().empty());
}

// With two recorders in the local backup and the second of the list chosen,
// a change of the list found on activation keeps that one chosen, and a
// deletion there takes its records alone.
TEST_F(RecordPageTest, TheChosenBackupStaysChosenWhenTheListChanges)
{
    Recorder& a = AddRecorder("A");
    Recorder& b = AddRecorder("B");
    const std::string backup = BackUp(a);
    fs::create_directories(backup + "/" + b.identity.ID);
    fs::copy(b.folder + "/RecordFiles", backup + "/" + b.identity.ID + "/RecordFiles",
             fs::copy_options::recursive);
    ChooseTheLocalBackup();
    JComboBox* devices = ComboBox("DeviceComboBox");
    ASSERT_EQ(devices->Items().Size(), 2);
    devices->SetSelectedIndex(1);
    const bool bChosen = devices->SelectedText() == "Recorder B";
    Recorder& chosen = bChosen ? b : a;
    Recorder& other = bChosen ? a : b;
    // The other recorder's new name changes the list, not its order.
    other.device->SetName("Renamed");
    mPage->OnActivated();
    ASSERT_EQ(devices->Items().Size(), 2);
    EXPECT_EQ(devices->Items()[0], "Renamed");
    EXPECT_EQ(devices->SelectedIndex(), 1);
    EXPECT_EQ(devices->SelectedText().StdString(), "Recorder " + std::string(bChosen ? "B" : "A"));

    Query();
    ASSERT_EQ(mPage->Model().RowCount(), 12);
    mPage->Model().ToggleAllRowsSelected();
    mPage->BatchDeleteRecords();
    EXPECT_EQ(mPage->Model().RowCount(), 0);
    for (int channel = 1; channel <= 4; ++channel) {
        // The records left: none when the day's index file went with them.
        const auto left = [&](const Recorder& recorder) {
            auto slots = RecorderIndexFile::ReadDay(backup + "/" + recorder.identity.ID, 2024, 3, 1, channel);
            return slots ? int(slots->size()) : 0;
        };
        EXPECT_EQ(left(chosen), 0) << channel;
        EXPECT_EQ(left(other), 3) << channel;
    }
}

// On the local backup a note edit or a deletion the files refuse, and a
// query over an index that does not read, say so; the list keeps what it
// had, or is emptied after the query.
TEST_F(RecordPageTest, RefusalsOnTheLocalBackupAreTold)
{
    Recorder& recorder = AddRecorder("A");
    const std::string backup = BackUp(recorder);
    ChooseTheLocalBackup();
    ASSERT_TRUE(mPage->IsBackupTarget());
    Query();
    RecordModel& model = mPage->Model();
    ASSERT_EQ(model.RowCount(), 12);
    EXPECT_EQ(TipText(), "");
    const std::string index = backup + "/" + recorder.identity.ID +
                              JString::Format("/RecordFiles/2403/01/CH%02d.Index", model.GetRowChannel(0) + 1)
                                  .StdString();
    ASSERT_TRUE(fs::exists(index));
    const std::string kept = fs::path(index).string() + ".kept";
    fs::rename(index, kept);
    const std::string note = model.GetRowNote(0).StdString();
    WhenModal([&] {
        mPage->NoteWindow()->NoteBox()->SetText("Changed");
        mPage->NoteWindow()->OnConfirmButtonClicked(nullptr);
    });
    mPage->EditRecordNote(0);
    EXPECT_EQ(TipText(), "The note could not be saved in the local backup");
    EXPECT_EQ(model.GetRowNote(0).StdString(), note);

    (void)model.MouseClickEvent(0, RecordModel::Check);
    mPage->BatchDeleteRecords();
    EXPECT_EQ(TipText(), "The recordings could not be deleted from the local backup");
    EXPECT_EQ(model.RowCount(), 12);

    // An index cut short of its header.
    fs::rename(kept, index);
    fs::resize_file(index, 3);
    Query();
    EXPECT_EQ(TipText(), "The local backup's records could not be read");
    EXPECT_EQ(model.RowCount(), 0);
    EXPECT_TRUE(recorder.server.Requests().empty());
}

// A language change refills the target combo, as it refills every named
// combo box, and the preferences save it: the operator's target stays, and
// with it the device listed for it and the records found there, their types
// named in the new language. Only another backup folder lists its own.
TEST_F(RecordPageTest, ALanguageChangeKeepsTheTargetAndTheList)
{
    Recorder& recorder = AddRecorder("A");
    const std::string backup = BackUp(recorder);
    // The texts reach the page as the main window's reach it, on every change.
    auto apply = [this] {
        LanguageApplier::ApplyToWidget(
            mPage, Language::Instance()->Texts().at("MainWindow").at("TabControl").at("RecordPage"));
    };
    apply();
    Settle();
    const auto applying = Language::Instance()->Changed.Connect(apply);
    JComboBox* target = ComboBox("TargetComboBox");
    ASSERT_EQ(target->Items().Size(), 2);
    target->SetSelectedIndex(1);
    ASSERT_TRUE(mPage->IsBackupTarget());
    Query();
    ASSERT_EQ(mPage->Model().RowCount(), 12);
    const std::vector<std::string> times = Column(RecordModel::StartTime);

    struct Case
    {
        int language;
        const char* target;
        std::vector<std::string> types;
    };
    const Case cases[] = {
        {Language::SimplifiedChinese,
         "本地备份",
         {"来电录音", "去电录音", "未接来电", "留言录音", "自动应答", "按键录音", "声控录音", "定时录音", "手动录音"}},
        {Language::English,
         "Local backup",
         {"Incoming call", "Outgoing call", "Missed call", "Voice message", "Auto answer", "Key triggered",
          "Voice triggered", "Scheduled", "Manual"}},
    };
    for (const Case& c : cases) {
        Language::Instance()->SetLanguage(c.language);
        SoftwareSettings::Instance()->Language = c.language;
        ASSERT_TRUE(SoftwareSettings::Instance()->Save());
        Settle();
        EXPECT_TRUE(mPage->IsBackupTarget()) << c.target;
        EXPECT_EQ(target->SelectedText(), c.target);
        EXPECT_EQ(ComboBox("DeviceComboBox")->SelectedText(), "Recorder A");
        EXPECT_EQ(Column(RecordModel::StartTime), times) << c.target;
        // The type filter offers the types by number, in the same words.
        std::vector<std::string> offered;
        for (const JString& type : ComboBox("RecordTypeComboBox")->Items())
            offered.push_back(type.StdString());
        EXPECT_EQ(offered, c.types);
        const std::vector<std::string> types = Column(RecordModel::RecordType);
        for (int row = 0; row < int(types.size()); ++row)
            EXPECT_EQ(types[size_t(row)], c.types.at(size_t(mPage->Model().GetRowRecordTypeID(row)))) << row;
    }
    Language::Instance()->Changed.Disconnect(applying);

    // The operator's next pick counts again.
    target->SetSelectedIndex(0);
    EXPECT_FALSE(mPage->IsBackupTarget());
    EXPECT_EQ(mPage->Model().RowCount(), 0);
    target->SetSelectedIndex(1);
    ASSERT_TRUE(mPage->IsBackupTarget());
    SoftwareSettings::Instance()->BackupPath = JString(MakeTestFolder("Empty backup") + "/");
    ASSERT_TRUE(SoftwareSettings::Instance()->Save());
    EXPECT_TRUE(mPage->IsBackupTarget());
    EXPECT_TRUE(ComboBox("DeviceComboBox")->Items().IsEmpty());
    EXPECT_EQ(mPage->Model().RowCount(), 0);
}

} // namespace

// A query whose index files the recorder never answers: after a moment the
// wait window offers Cancel, which ends the query at once and asks for no
// index file beyond those already asked side by side. The page says it was cancelled, not that it failed;
// the device, still registered and online, answers the next query.
TEST_F(RecordPageTest, AStalledQueryIsCancelledAndTheDeviceWorksAgain)
{
    Recorder& recorder = AddRecorder("A");
    recorder.server.Stall("RecordFiles");
    std::chrono::steady_clock::time_point ended;
    bool acted = false;
    std::chrono::steady_clock::time_point actedAt;
    {
        WaitWindowHand hand(mPage,
                  [](WaitWindow* window) { window->CancelButton()->mClicked(window->CancelButton()); });
        Query();
        ended = std::chrono::steady_clock::now();
        acted = hand.Acted();
        actedAt = hand.ActedAt();
    }
    ASSERT_TRUE(acted);
    const double took = std::chrono::duration<double>(ended - actedAt).count();
    std::printf("the stalled query ended %.3f s after Cancel\n", took);
    EXPECT_LT(took, 1.0);
    EXPECT_LE(IndexFilesAsked(recorder.server).size(), size_t(HttpClientPool::DefaultSize));
    EXPECT_EQ(TipText(), "Operation cancelled");
    EXPECT_EQ(mPage->Model().RowCount(), 0);

    EXPECT_NE(DeviceManager::Instance().Registered(recorder.device.get()), nullptr);
    EXPECT_EQ(recorder.device->ConnectState, Connected);
    recorder.server.ClearScript();
    Query();
    EXPECT_EQ(mPage->Model().RowCount(), 12);
}

// The page goes while its query waits for a stalled index file: its wait
// window goes with it and cuts the query short, at once, and nothing touches
// the page again (AddressSanitizer watches).
TEST_F(RecordPageTest, APageDestroyedWhileItsQueryRunsIsLeftAlone)
{
    Recorder& recorder = AddRecorder("A");
    recorder.server.Stall("RecordFiles");
    std::chrono::steady_clock::time_point ended;
    bool acted = false;
    std::chrono::steady_clock::time_point actedAt;
    {
        WaitWindowHand hand(mPage, [this](WaitWindow*) {
            delete mPage;
            mPage = nullptr;
        });
        RecordPage* page = mPage;
        page->OnQueryButtonClicked(nullptr);
        ended = std::chrono::steady_clock::now();
        acted = hand.Acted();
        actedAt = hand.ActedAt();
    }
    ASSERT_TRUE(acted);
    const double took = std::chrono::duration<double>(ended - actedAt).count();
    std::printf("the query of the destroyed page ended %.3f s after\n", took);
    EXPECT_LT(took, 1.0);
    EXPECT_EQ(mPage, nullptr);
    EXPECT_EQ(TipText(), "");
    EXPECT_NE(DeviceManager::Instance().Registered(recorder.device.get()), nullptr);
}
