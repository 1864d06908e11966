#include "WalkSession.h"

#include <tests/recorder/RecorderDemo.h>
#include <tests/recorder/RecorderFixture.h>
#include <tests/recorder/RecorderIndexFile.h>

#include "support/TestEnvironment.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>
#include <utility>

// One operator's day with ParlonApp, from finding the recorder to quitting,
// against the demonstration recorder. Each step waits for what the recorder
// received or what the screen shows, and leaves a screenshot of what the
// operator saw. The figures it prints: the time from start to the first
// painted window, from the register click to the painted "Registered", from
// the log-in click to the painted "Connected", from the Query click to the
// painted week of recordings, how fast a recording runs at 2.0x, and the
// resident memory after the walk.

namespace {

const std::string Main = "MainWindow";
const std::string Tabs = "MainWindow/TabControl/#0/#";
const std::string DevicePage = "MainWindow/TabControl/DeviceManagePage";
const std::string MonitorGrid = "MainWindow/TabControl/MonitorPage/ChannelStatusGridList";
// The number of the contact the walk adds.
const std::string ContactNumber = "5557890";
const std::string SettingPage = "MainWindow/TabControl/SettingPage";
const std::string Sections = "MainWindow/TabControl/SettingPage/ScrollContainer/#0/#0/";
const std::string RecordForm = "MainWindow/TabControl/RecordPage/Container";
const std::string RecordGrid = "MainWindow/TabControl/RecordPage/RecordGridList";
const std::string Player = "MainWindow/PlayerPanel";
const std::string PositionTrack = Player + "/#4";
const std::string PositionLabel = Player + "/#6";
const std::string DurationLabel = Player + "/#7";
// The device information section's state word, user name and password.
const std::string InfoSection = "DeviceInfoPage/";
const std::string StateValue = InfoSection + "#16";
const std::string UserNameBox = InfoSection + "#28";
const std::string PasswordBox = InfoSection + "#29";
// The monitor list's record condition column.
constexpr int ConditionColumn = 10;
// The record list's columns and its menu's items.
constexpr int CheckColumn = 0;
constexpr int StartTimeColumn = 1;
constexpr int RecordTypeColumn = 4;
constexpr int NotesColumn = 10;
enum RecordMenu
{
    PlayItem,
    EditNoteItem,
    DownloadItem,
    DeleteItem
};

// The local day that many days ago.
std::tm LocalDay(int daysAgo)
{
    const std::time_t when = std::time(nullptr) - std::time_t(daysAgo) * 86400;
    std::tm day{};
    localtime_r(&when, &day);
    return day;
}

std::string RecordDateText(const std::tm& day)
{
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &day);
    return text;
}

std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class Walk : public WalkSession
{
protected:
    void FindAndRegister();
    void LogInAndComeOnline();
    void WatchTheLines();
    void WorkWithRecordings();
    void BackUp();
    void BackUpWithALostRecording();
    void PreferencesThatCannotBeSaved();
    void AddAContact();
    void ChangeSettings();
    void HandleTheRunningLog();
    void SwitchLanguages();
    void QuitFromTheSystem();
    // Jumps to a settings section by its bookmark (1-based) and waits until
    // the column stands still; how far it scrolled.
    int ShowSection(int bookmark, const std::string& section);
    // The section's Update button reads it from the recorder; its Save
    // button writes it and reads it back. Each waits until its wait window
    // has gone.
    void ReadSection(const std::string& section, const std::string& read, int scrolled);
    void SaveSection(const std::string& section, const std::string& write, const std::string& read, int scrolled);
    // A control of a section, on the screen, with the column scrolled so far.
    std::pair<int, int> InSection(const std::string& path, int scrolled) const
    {
        const auto [x, y] = Centre(Sections + path);
        return {x, y - scrolled};
    }
    // The centre of the position handle on the screen; -1 when it shows none.
    int HandleCentre(const JImage& screen) const;
    // Clicks that point of the position line, as a fraction of its length, and
    // waits until the handle stands there.
    void SeekTo(double fraction);

    // The figures, printed at the end.
    std::map<std::string, long> mFigures;
    // The screen at the end of a step, for a later step to compare with.
    JImage mMonitorInChinese;
    JImage mBackupRecords;
    // The backup folder the preferences name.
    std::string mBackups;
};

// The device management page from the top bar: a scan on loopback finds the
// recorder, a double click registers it under a name.
void Walk::FindAndRegister()
{
    const JImage before = Screen();
    ASSERT_EQ(Click(Centre(Main + "/#8")), 0);
    const Box page{mLeft + At(DevicePage).x, mTop + At(DevicePage).y, At(DevicePage).width,
                   At(DevicePage).height};
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Changed(before, screen, page) > 1000; }))
        << "no device management page";

    mRecorder.Discovery();
    ASSERT_EQ(Click(Centre(DevicePage + "/Panel2/#1")), 0);
    ASSERT_TRUE(PollUntil([&] { return !mRecorder.Discovery().Requests().empty(); })) << "no scan";
    const Box found = CellBox(DevicePage + "/ScanDeviceGridList", 0, 5);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Ink(screen, found) > 50; }))
        << "the recorder was not found";
    Park();
    Shot("DevicesFound");

    const Box state = CellBox(DevicePage + "/ScanDeviceGridList", 0, 0);
    const JImage unregistered = Screen();
    ASSERT_EQ(DoubleClick(Cell(DevicePage + "/ScanDeviceGridList", 0, 5)), 0);
    std::pair<int, int> dialog;
    ASSERT_TRUE(WaitForWindow("RegisterDeviceWindow", dialog)) << "no registration dialog";
    const Box name = At("RegisterDeviceWindow/#6");
    ASSERT_EQ(Click(dialog.first + name.x + name.width / 2, dialog.second + name.y + name.height / 2), 0);
    ASSERT_EQ(Type("Front desk"), 0);
    Shot("RegisterDevice");
    const Box registerButton = At("RegisterDeviceWindow/RegisterButton");
    const auto clicked = std::chrono::steady_clock::now();
    ASSERT_EQ(Click(dialog.first + registerButton.x + registerButton.width / 2,
                    dialog.second + registerButton.y + registerButton.height / 2),
              0);
    ASSERT_TRUE(WaitForWindowGone("RegisterDeviceWindow"));
    // Its folder holds the device's file, and the found entry says
    // "Registered".
    ASSERT_TRUE(
        PollUntil([&] { return std::filesystem::exists(mDevicesFolder + mIdentity.ID + "/info.json"); }));
    const Box registered = CellBox(DevicePage + "/RegisteredGridList", 0, 5);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Ink(screen, registered) > 50 && Changed(unregistered, screen, state) > 20;
    })) << "the device is not listed as registered";
    mFigures["register click to Registered (ms)"] = MillisecondsSince(clicked);
    Park();
    Shot("DeviceRegistered");
}

// The settings page's device information section, as the operator logs in:
// the recorder just registered is its first device, logged out. The user
// name and password typed in and the log-in button clicked, the recorder
// receives the login, the status socket opens and the section says
// "Connected" in green; the monitor page then lists the lines.
void Walk::LogInAndComeOnline()
{
    const JImage before = Screen();
    ASSERT_EQ(Click(Centre(Tabs + "3")), 0);
    const Box bookmarks = OnScreen(SettingPage + "/BookmarkBar");
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(before, screen, {bookmarks.x, bookmarks.y, bookmarks.width, 200}) > 100;
    })) << "no settings page";
    // The section stands first, unscrolled; "Disconnected" is red.
    const Box state = OnScreen(Sections + StateValue);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return InkOf(screen, state, Hue::Red) > 20; }))
        << "the section does not show the device logged out";
    ASSERT_EQ(Click(InSection(UserNameBox, 0)), 0);
    ASSERT_EQ(Key("ctrl+a"), 0);
    ASSERT_EQ(Type(mIdentity.UserName), 0);
    ASSERT_EQ(Click(InSection(PasswordBox, 0)), 0);
    ASSERT_EQ(Key("ctrl+a"), 0);
    ASSERT_EQ(Type(mIdentity.Password), 0);
    Park();
    Shot("LogIn");

    mRecorder.ClearRequests();
    const auto clicked = std::chrono::steady_clock::now();
    ASSERT_EQ(Click(InSection(InfoSection + "LoginButton", 0)), 0);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return InkOf(screen, state, Hue::Green) > 20 && InkOf(screen, state, Hue::Red) == 0;
    })) << "the section does not say Connected";
    mFigures["log-in click to Connected (ms)"] = MillisecondsSince(clicked);
    const std::vector<RecorderRequest> logins = RequestsOf("Login");
    ASSERT_EQ(logins.size(), 1u);
    const auto login = nlohmann::json::parse(logins.front().Body, nullptr, false);
    EXPECT_EQ(login.value("UserName", ""), mIdentity.UserName) << logins.front().Body;
    EXPECT_EQ(login.value("Password", ""), RecorderFixture::PasswordDigest(mIdentity.Password));
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, std::chrono::milliseconds(Watchdog)))
        << "no status socket";
    Park();
    Shot("LoggedIn");

    // The monitor page lists the recorder's 16 lines.
    ASSERT_EQ(Click(Centre(Tabs + "0")), 0);
    const Box last = CellBox(MonitorGrid, 15, 1);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Ink(screen, last) > 10; }))
        << "the monitor page does not list 16 lines";
    Park();
    Shot("MonitorOnline");
}

// The lines follow what the recorder pushes: line 2 rings with a caller's
// number, is answered and hangs up. Then the operator listens in on line 1
// from its menu and stops.
void Walk::WatchTheLines()
{
    const Box number = CellBox(MonitorGrid, 1, 8);
    const Box state = CellBox(MonitorGrid, 1, 5);
    const JImage onHook = Screen();
    ASSERT_EQ(mRecorder.PushStatus(
                  R"({"ChannelList":[{"Channel":2,"State":3,"Ring":1,"PhoneNumber":"5552345","TalkTime":0}]})"),
              1u);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Ink(screen, number) > 20 && Changed(onHook, screen, state) > 20;
    })) << "the ringing line does not show";
    Park();
    Shot("MonitorRinging");
    const JImage ringing = Screen();
    ASSERT_EQ(mRecorder.PushStatus(
                  R"({"ChannelList":[{"Channel":2,"State":4,"Ring":2,"PhoneNumber":"5552345","TalkTime":7}]})"),
              1u);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Changed(ringing, screen, state) > 20; }))
        << "the answered call does not show";
    Shot("MonitorTalking");
    ASSERT_EQ(mRecorder.PushStatus(R"({"ChannelList":[{"Channel":2,"State":1,"Ring":0,"PhoneNumber":"","TalkTime":0}]})"),
              1u);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Ink(screen, number) < 5 && Changed(onHook, screen, state) < 5;
    })) << "the line is not back on hook";

    // Listening in: the recorder streams line 1 while the player listens.
    ASSERT_EQ(Click(Cell(MonitorGrid, 0, 1)), 0);
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(Cell(MonitorGrid, 0, 1), 1));
    ASSERT_TRUE(mRecorder.WaitForSockets("AudioMonitor", 1, std::chrono::milliseconds(Watchdog)))
        << "no live audio asked for";
    const Box listening = CellBox(MonitorGrid, 0, 3);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Changed(onHook, screen, listening) > 20; }))
        << "the line does not show that it is listened to";
    Park();
    Shot("MonitorListening");
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(Cell(MonitorGrid, 0, 1), 1));
    ASSERT_TRUE(mRecorder.WaitForSockets("AudioMonitor", 0, std::chrono::milliseconds(Watchdog)))
        << "the live audio did not stop";
    Park();
    mMonitorInChinese = Screen();
}

// The last week's recordings, the latest day first: the first rows are line
// 1's of yesterday. The first plays at 2.0x and seeks; the third gets a
// note; the first two are downloaded; the first is deleted.
void Walk::WorkWithRecordings()
{
    const Box page = At("MainWindow/TabControl/RecordPage");
    const JImage before = Screen();
    ASSERT_EQ(Click(Centre(Tabs + "1")), 0);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(before, screen, {mLeft + page.x, mTop + page.y, page.width, 140}) > 1000;
    })) << "no record page";
    ASSERT_EQ(Click(Centre(RecordForm + "/OneWeekCheckBox")), 0);
    mRecorder.ClearRequests();
    const JImage empty = Screen();
    const auto queried = std::chrono::steady_clock::now();
    ASSERT_EQ(Click(Centre(RecordForm + "/QueryButton")), 0);
    // Line 1 holds four recordings yesterday.
    const Box fourth = CellBox(RecordGrid, 3, StartTimeColumn);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Changed(empty, screen, fourth) > 20; }))
        << "no recordings listed";
    mFigures["Query click to the painted week (ms)"] =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - queried).count();
    ASSERT_FALSE(RequestsOf("GetDaysInMonthDir").empty());
    Park();
    Shot("RecordsOfTheWeek");

    const std::tm first = LocalDay(1);
    const auto slots = RecorderIndexFile::ReadDay(mFixture, first.tm_year + 1900, first.tm_mon + 1, first.tm_mday, 1);
    ASSERT_TRUE(slots && slots->size() >= 3);
    // A line's recordings of a day are listed the latest first.
    auto slotOfRow = [&](int row) { return std::next(slots->rbegin(), row)->first; };
    auto audioOfRow = [&](int row) {
        return mFixture + "/" + RecorderIndexFile::AudioPath(slots->at(slotOfRow(row)), 1);
    };

    // 2.0x is the speed list's first item; the list opens above the box.
    const Box speedBox = OnScreen(Player + "/#9");
    const JImage normalSpeed = Screen();
    std::pair<int, int> list;
    ASSERT_TRUE(OpenDropDown(speedBox, list)) << "no speed list";
    Shot("SpeedList");
    ASSERT_EQ(Click(list.first + 30, list.second + 5 + 10), 0);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Changed(normalSpeed, screen, speedBox) > 10; }))
        << "the speed did not change";

    // Playing the first row fetches its recording from the recorder.
    const Box position = OnScreen(PositionLabel);
    const Box duration = OnScreen(DurationLabel);
    const JImage idle = Screen();
    ASSERT_EQ(DoubleClick(Cell(RecordGrid, 0, StartTimeColumn)), 0);
    ASSERT_TRUE(PollUntil([&] {
        for (const RecorderRequest& request : RequestsOf("RecordFiles"))
            if (request.Target.find(".wav") != std::string::npos)
                return true;
        return false;
    })) << "the recording was not fetched";

    // At 2.0x the handle runs through the recording twice as fast as the
    // clock: measured from its first step over about two seconds, with room
    // for a loaded machine (at 1.0x it could not pass 1.0). Then it is
    // paused. A loaded machine may let the recording end first: then it
    // plays again from the start, and is paused as soon as it moves.
    const Box track = OnScreen(PositionTrack);
    const int rest = HandleCentre(idle);
    const int end = track.x + track.width - (rest - track.x);
    const double length = end - rest;
    auto handleNow = [&](int& centre, std::chrono::steady_clock::time_point& when) {
        const auto before = std::chrono::steady_clock::now();
        centre = HandleCentre(Screen());
        when = before + (std::chrono::steady_clock::now() - before) / 2;
    };
    bool measured = false, paused = false;
    for (int attempt = 0; attempt < 4 && !(measured && paused); ++attempt) {
        if (attempt > 0) {
            ASSERT_EQ(DoubleClick(Cell(RecordGrid, 0, StartTimeColumn)), 0);
        }
        int from = -1, to = -1;
        std::chrono::steady_clock::time_point fromTime, toTime;
        ASSERT_TRUE(PollUntil([&] {
            handleNow(from, fromTime);
            return from > rest + 2 && from < end - 2;
        })) << "the handle does not move";
        if (!measured) {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            handleNow(to, toTime);
            measured = to < end - 2;
        }
        ASSERT_EQ(Click(Centre(Player + "/#0")), 0);
        int still = -2;
        ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
            const int now = HandleCentre(screen);
            return std::exchange(still, now) == now;
        })) << "the handle does not stop";
        paused = still < end - 2;
        if (!measured || to < 0)
            continue;
        const double rate = (to - from) / length * DemoRecordingSeconds /
                            std::chrono::duration<double>(toTime - fromTime).count();
        mFigures["recording seconds played a second at 2.0x (x100)"] = std::lround(rate * 100);
        EXPECT_GT(rate, 1.4) << "the speed is not applied";
        EXPECT_LT(rate, 2.8);
    }
    ASSERT_TRUE(measured && paused) << "the recording kept ending before it was measured or paused";

    // Paused, the position follows each seek at once: the start reads as
    // before anything played, three quarters between, and the end as the
    // duration reads.
    ASSERT_NO_FATAL_FAILURE(SeekTo(0));
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Changed(idle, screen, position) <= 10; }))
        << "the position does not read 00:00 after a seek to the start";
    ASSERT_NO_FATAL_FAILURE(SeekTo(0.75));
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(idle, screen, position) > 10 && Changed(screen, position, screen, duration) > 10 &&
               Ink(screen, duration) > 20;
    })) << "the position does not read three quarters";
    Park();
    Shot("PlayingAtTwiceTheSpeed");
    ASSERT_NO_FATAL_FAILURE(SeekTo(1));
    ASSERT_TRUE(
        WaitForScreen([&](const JImage& screen) { return Changed(screen, position, screen, duration) <= 10; }))
        << "the position does not read the duration after a seek to the end";

    // The third row's note, written on the recorder.
    const std::string note = "Wants a quote by Friday";
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(Cell(RecordGrid, 2, StartTimeColumn), EditNoteItem));
    std::pair<int, int> dialog;
    ASSERT_TRUE(WaitForWindow("EditRecordNoteWindow", dialog)) << "no note dialog";
    const Box box = At("EditRecordNoteWindow/#3");
    ASSERT_EQ(Click(dialog.first + box.x + box.width / 2, dialog.second + box.y + box.height / 2), 0);
    ASSERT_EQ(Key("ctrl+a"), 0);
    ASSERT_EQ(Type(note), 0);
    Shot("EditRecordNote");
    const Box confirm = At("EditRecordNoteWindow/ConfirmButton");
    mRecorder.ClearRequests();
    ASSERT_EQ(Click(dialog.first + confirm.x + confirm.width / 2, dialog.second + confirm.y + confirm.height / 2), 0);
    ASSERT_TRUE(WaitForRequest("EditRecordNotes")) << "the note was not sent";
    ASSERT_TRUE(PollUntil([&] {
        auto now = RecorderIndexFile::ReadDay(mFixture, first.tm_year + 1900, first.tm_mon + 1, first.tm_mday, 1);
        return now && now->contains(slotOfRow(2)) && now->at(slotOfRow(2)).Notes == note;
    })) << RequestsOf("EditRecordNotes").front().Body;
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Ink(screen, CellBox(RecordGrid, 2, NotesColumn)) > 20; }))
        << "the list does not show the note";

    // The first two rows, downloaded into a folder of the operator's choice.
    const std::string downloads = MakeTestFolder("downloads");
    AnswerFileDialogs(downloads);
    ASSERT_EQ(Click(Cell(RecordGrid, 0, CheckColumn)), 0);
    ASSERT_EQ(Click(Cell(RecordGrid, 1, CheckColumn)), 0);
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(Cell(RecordGrid, 1, StartTimeColumn), DownloadItem));
    std::vector<std::string> expected = {Contents(audioOfRow(0)), Contents(audioOfRow(1))};
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> got;
    ASSERT_TRUE(PollUntil([&] {
        got.clear();
        for (const auto& entry : std::filesystem::directory_iterator(downloads))
            if (entry.path().extension() == ".wav")
                got.push_back(Contents(entry.path()));
        std::sort(got.begin(), got.end());
        return got == expected;
    })) << got.size()
        << " of the two recordings downloaded as they are on the recorder";
    ASSERT_FALSE(FileDialogsAsked().empty());
    // The download page shows them.
    Park();
    Shot("Downloads");

    // Back on the record page, the first row alone is deleted.
    ASSERT_EQ(Click(Centre(Tabs + "1")), 0);
    ASSERT_EQ(Click(Cell(RecordGrid, 1, CheckColumn)), 0);
    mRecorder.ClearRequests();
    ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(Cell(RecordGrid, 0, StartTimeColumn), DeleteItem));
    ASSERT_TRUE(WaitForRequest("DeleteRecord")) << "nothing deleted";
    ASSERT_TRUE(PollUntil([&] {
        auto now = RecorderIndexFile::ReadDay(mFixture, first.tm_year + 1900, first.tm_mon + 1, first.tm_mday, 1);
        return now && !now->contains(slotOfRow(0)) && now->contains(slotOfRow(1));
    })) << RequestsOf("DeleteRecord").front().Body;
    EXPECT_FALSE(std::filesystem::exists(audioOfRow(0)));
    Park();
    Shot("RecordDeleted");
}

// The preferences name a backup folder (chosen in the folder dialog) and turn
// the call popups on; a backup of the recorder fills the folder with what the
// recorder holds, which the record page then queries as its target.
void Walk::BackUp()
{
    const std::string backups = mBackups = MakeTestFolder("backups");
    ASSERT_EQ(Click(Centre(Main + "/#9")), 0);
    std::pair<int, int> preferences;
    ASSERT_TRUE(WaitForWindow("SettingWindow", preferences)) << "no preferences";
    AnswerFileDialogs(backups);
    const JImage before = Screen();
    const Box path = At("SettingWindow/#13");
    const Box pathOnScreen{preferences.first + path.x, preferences.second + path.y, path.width, path.height};
    ASSERT_EQ(Click(CentreIn(preferences, "SettingWindow/SelectPathButton")), 0);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Changed(before, screen, pathOnScreen) > 50; }))
        << "the chosen folder does not show";
    ASSERT_EQ(Click(CentreIn(preferences, "SettingWindow/StatusPopupCheckBox")), 0);
    ASSERT_EQ(Click(CentreIn(preferences, "SettingWindow/IncomingCallPopupCheckBox")), 0);
    Park();
    Shot("Preferences");
    ASSERT_EQ(Click(CentreIn(preferences, "SettingWindow/ApplyButton")), 0);
    ASSERT_TRUE(WaitForWindowGone("SettingWindow"));
    ASSERT_TRUE(PollUntil([&] {
        const auto settings = nlohmann::json::parse(Contents(mConfigFolder + "/ParlonApp.json"), nullptr, false);
        return settings.is_object() && settings.value("BackupPath", "") == backups;
    })) << Contents(mConfigFolder + "/ParlonApp.json");

    const JImage monitor = Screen();
    ASSERT_EQ(Click(Centre(Tabs + "5")), 0);
    const Box header = At("MainWindow/TabControl/BackupsPage/Panel");
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(monitor, screen, {mLeft + header.x, mTop + header.y, header.width, header.height}) > 100;
    })) << "no backups page";
    ASSERT_EQ(Click(Centre("MainWindow/TabControl/BackupsPage/Panel/StartBackupButton")), 0);
    // Every index and audio file of the recorder arrives as it is.
    const std::filesystem::path recordings = std::filesystem::path(mFixture) / "RecordFiles";
    const std::filesystem::path copies = std::filesystem::path(backups) / mIdentity.ID / "RecordFiles";
    std::string missing;
    ASSERT_TRUE(PollUntil([&] {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(recordings))
            if (entry.is_regular_file() &&
                Contents(entry.path()) != Contents(copies / entry.path().lexically_relative(recordings))) {
                missing = entry.path().lexically_relative(recordings);
                return false;
            }
        return true;
    })) << missing
        << " is not backed up as it is on the recorder";
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Ink(screen, CellBox("MainWindow/TabControl/BackupsPage/BackupGridList", 0, 0)) > 20;
    })) << "the backup lists no files";
    Park();
    Shot("BackupFinished");

    // The local backup as the record page's target, asked for one caller's
    // calls: no request reaches the recorder, and the list changes to what
    // the folder holds.
    ASSERT_EQ(Click(Centre(Tabs + "1")), 0);
    std::pair<int, int> choices;
    ASSERT_TRUE(OpenDropDown(OnScreen(RecordForm + "/TargetComboBox"), choices)) << "no target list";
    ASSERT_EQ(Click(choices.first + 30, choices.second + 5 + 20 + 10), 0);
    ASSERT_EQ(Click(Centre(RecordForm + "/PhoneNumberCheckBox")), 0);
    ASSERT_EQ(Click(Centre(RecordForm + "/PhoneNumberTextBox")), 0);
    ASSERT_EQ(Type(DemoCallers()[0].PhoneNumber), 0);
    const JImage deviceList = Screen();
    mRecorder.ClearRequests();
    ASSERT_EQ(Click(Centre(RecordForm + "/QueryButton")), 0);
    const Box firstRow = CellBox(RecordGrid, 0, StartTimeColumn);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Ink(screen, firstRow) > 20 && Changed(deviceList, screen, firstRow) > 20;
    })) << "no recordings listed from the backup";
    EXPECT_TRUE(RequestsOf("GetDaysInMonthDir").empty());
    Park();
    Shot("RecordsOfTheBackup");
    mBackupRecords = Screen();
}

const std::string BackupsPage = "MainWindow/TabControl/BackupsPage";

// The recorder lists one of its latest day's recordings but has lost its file
// (and the backup lacks it). Two backups in a row end failed with its row in
// red; the third counts it lost: the row says "not on the device", the run
// completes with a new backup time, and the header counts one recording that
// the device no longer holds.
void Walk::BackUpWithALostRecording()
{
    const std::tm latest = LocalDay(1);
    const auto slots =
        RecorderIndexFile::ReadDay(mFixture, latest.tm_year + 1900, latest.tm_mon + 1, latest.tm_mday, 1);
    ASSERT_TRUE(slots && !slots->empty());
    auto slot =
        std::find_if(slots->begin(), slots->end(), [](const auto& each) { return each.second.Type != 2; });
    ASSERT_NE(slot, slots->end());
    const std::string relative = RecorderIndexFile::AudioPath(slot->second, 1);
    const std::filesystem::path onRecorder = std::filesystem::path(mFixture) / relative;
    const std::filesystem::path aside = std::filesystem::path(mFixture) / "lost.wav";
    const std::filesystem::path copy = std::filesystem::path(mBackups) / mIdentity.ID / relative;
    ASSERT_TRUE(std::filesystem::exists(copy));
    std::filesystem::rename(onRecorder, aside);
    std::filesystem::remove(copy);
    const std::string stateFile = mBackups + "/" + mIdentity.ID + "/LastBackupDate";
    const std::string before = nlohmann::json::parse(Contents(stateFile)).value("BackupTime", "");

    const JImage elsewhere = Screen();
    ASSERT_EQ(Click(Centre(Tabs + "5")), 0);
    const Box header = OnScreen(BackupsPage + "/Panel");
    const Box button = OnScreen(BackupsPage + "/Panel/StartBackupButton");
    const Box note = OnScreen(BackupsPage + "/Panel/#2");
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Changed(elsewhere, screen, header) > 100; }))
        << "no backups page";
    Park();
    const JImage idle = Screen();
    JImage shortOfOne;
    auto runs = [&](const nlohmann::json& state) {
        const auto missing = state.value("MissingRecordings", nlohmann::json::array());
        return missing.size() == 1 ? missing[0].value("Runs", 0) : 0;
    };
    for (int run = 1; run <= 3; ++run) {
        ASSERT_EQ(Click(Centre(BackupsPage + "/Panel/StartBackupButton")), 0);
        ASSERT_TRUE(PollUntil([&] {
            return runs(nlohmann::json::parse(Contents(stateFile), nullptr, false)) == run;
        })) << "run "
            << run << ": " << Contents(stateFile);
        // The run is over once the button offers a new start, as before.
        Park();
        ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Changed(idle, screen, button) == 0; }))
            << "run " << run << " does not end";
        ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
            return InkOf(screen, CellBox(BackupsPage + "/BackupGridList", 0, 0), Hue::Red) > 20;
        })) << "run "
            << run << ": the missing recording's row is not red";
        if (run == 1) {
            shortOfOne = Screen();
            Shot("BackupShortOfARecording");
        }
    }
    const auto state = nlohmann::json::parse(Contents(stateFile), nullptr, false);
    EXPECT_EQ(state.value("RecordDate", ""), RecordDateText(latest)) << Contents(stateFile);
    EXPECT_NE(state.value("BackupTime", ""), before);
    EXPECT_FALSE(state.value("BackupTime", "").empty());
    // In place of the failed file's red share, a red "not on the device".
    const Box share = CellBox(BackupsPage + "/BackupGridList", 0, 2);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return InkOf(screen, share, Hue::Red) > 20 && Changed(shortOfOne, screen, share) > 20 &&
               InkOf(screen, note, Hue::Red) > 20;
    })) << "no red \"not on the device\" and no count of the lost recording";
    Park();
    Shot("BackupWithALostRecording");
    std::filesystem::rename(aside, onRecorder);
}

// The preferences cannot be written (a folder stands where the settings
// file's temporary copy goes): Apply leaves the window open, a tip says why,
// and the settings in force stay as they were, as the next opening shows.
void Walk::PreferencesThatCannotBeSaved()
{
    const std::string settingsFile = mConfigFolder + "/ParlonApp.json";
    const std::string before = Contents(settingsFile);
    ASSERT_EQ(Click(Centre(Main + "/#9")), 0);
    std::pair<int, int> preferences;
    ASSERT_TRUE(WaitForWindow("SettingWindow", preferences)) << "no preferences";
    const Box path = At("SettingWindow/#13");
    const Box pathOnScreen{preferences.first + path.x, preferences.second + path.y, path.width, path.height};
    Park();
    const JImage saved = Screen();
    AnswerFileDialogs(MakeTestFolder("elsewhere"));
    ASSERT_EQ(Click(CentreIn(preferences, "SettingWindow/SelectPathButton")), 0);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(saved, screen, pathOnScreen) > 50;
    })) << "the chosen folder does not show";

    std::filesystem::create_directory(settingsFile + ".tmp");
    ASSERT_EQ(Click(CentreIn(preferences, "SettingWindow/ApplyButton")), 0);
    // A tip wide with the reason and the file's name.
    Box tip;
    ASSERT_TRUE(
        WaitForWindowWhere([](const Box& window) { return window.height == 100 && window.width > 400; }, tip))
        << "no tip";
    Park();
    Shot("PreferencesNotSaved");
    EXPECT_EQ(Contents(settingsFile), before);
    ASSERT_EQ(Click(CentreIn(preferences, "SettingWindow/CancelButton")), 0);
    ASSERT_TRUE(WaitForWindowGone("SettingWindow"));
    std::filesystem::remove(settingsFile + ".tmp");

    // Opened again, the preferences show the folder in force: the old one.
    ASSERT_EQ(Click(Centre(Main + "/#9")), 0);
    ASSERT_TRUE(WaitForWindow("SettingWindow", preferences)) << "no preferences";
    Park();
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(saved, screen, pathOnScreen) == 0;
    })) << "the unsaved folder took effect";
    ASSERT_EQ(Click(CentreIn(preferences, "SettingWindow/CancelButton")), 0);
    ASSERT_TRUE(WaitForWindowGone("SettingWindow"));
    EXPECT_EQ(Contents(settingsFile), before);
}

// A contact added on the contacts page lands in the contacts file; a call
// from that number opens the call popup, which names the caller.
void Walk::AddAContact()
{
    const JImage before = Screen();
    ASSERT_EQ(Click(Centre(Tabs + "4")), 0);
    const Box buttons = At("MainWindow/TabControl/ContactsPage/ButtonPanel");
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(before, screen, {mLeft + buttons.x, mTop + buttons.y, buttons.width, buttons.height}) > 100;
    })) << "no contacts page";
    ASSERT_EQ(Click(Centre("MainWindow/TabControl/ContactsPage/ButtonPanel/AddContactButton")), 0);
    std::pair<int, int> editor;
    ASSERT_TRUE(WaitForWindow("EditContactWindow", editor)) << "no contact editor";
    const std::string name = "Mary Somerville";
    const std::string number = ContactNumber;
    ASSERT_EQ(Click(CentreIn(editor, "EditContactWindow/#11")), 0);
    ASSERT_EQ(Type(name), 0);
    ASSERT_EQ(Click(CentreIn(editor, "EditContactWindow/#14")), 0);
    ASSERT_EQ(Type(number), 0);
    ASSERT_EQ(Click(CentreIn(editor, "EditContactWindow/#15")), 0);
    ASSERT_EQ(Type("Difference Engines"), 0);
    Park();
    Shot("AddContact");
    ASSERT_EQ(Click(CentreIn(editor, "EditContactWindow/ConfirmButton")), 0);
    ASSERT_TRUE(WaitForWindowGone("EditContactWindow"));
    ASSERT_TRUE(PollUntil([&] {
        const std::string book = Contents(mConfigFolder + "/Contacts.json");
        return book.find(name) != std::string::npos && book.find(number) != std::string::npos;
    })) << Contents(mConfigFolder + "/Contacts.json");
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Ink(screen, CellBox("MainWindow/TabControl/ContactsPage/ContactGridList", 0, 1)) > 20;
    })) << "the contact is not listed";
    Park();
    Shot("Contacts");

    // At the second ring the call popup, 440 x 270, names the caller from the
    // phone book.
    ASSERT_EQ(mRecorder.PushStatus(R"({"ChannelList":[{"Channel":3,"State":3,"Ring":2,"PhoneNumber":")" + number +
                                   R"(","TalkTime":0}]})"),
              1u);
    std::pair<int, int> popup;
    ASSERT_TRUE(WaitForWindowSized(440, 270, popup)) << "no call popup";
    const Box nameValue{popup.first + 105, popup.second + 50, 300, 26};
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Ink(screen, nameValue) > 20; }))
        << "the popup does not name the caller";
    Park();
    Shot("CallPopup");
    ASSERT_EQ(mRecorder.PushStatus(R"({"ChannelList":[{"Channel":3,"State":1,"Ring":0,"PhoneNumber":"","TalkTime":0}]})"),
              1u);
    ASSERT_EQ(Click(popup.first + 290, popup.second + 240), 0);
    ASSERT_TRUE(WaitForWindowSizedGone(440, 270)) << "the popup stays";
}

int Walk::HandleCentre(const JImage& screen) const
{
    // The handle stands higher than the line: a row above the line shows the
    // handle alone, against the track's top row, which is background.
    const Box track = OnScreen(PositionTrack);
    const int row = track.y + track.height / 2 - 5;
    int first = -1, last = -1;
    for (int x = track.x; x < track.x + track.width; ++x) {
        if (ScreenPixel(screen, x, row) != ScreenPixel(screen, x, track.y + 1)) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return first < 0 ? -1 : (first + last) / 2;
}

void Walk::SeekTo(double fraction)
{
    const Box track = OnScreen(PositionTrack);
    const int x = track.x + 1 + int(fraction * (track.width - 3));
    // The handle's centre keeps half its width inside the track.
    const int expected = std::clamp(x, track.x + 7, track.x + track.width - 8);
    ASSERT_EQ(Click(x, track.y + track.height / 2), 0);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return std::abs(HandleCentre(screen) - expected) <= 10; }))
        << "the handle does not stand at " << fraction << ": " << HandleCentre(Screen());
}

int Walk::ShowSection(int bookmark, const std::string& section)
{
    const Box column = At(SettingPage + "/ScrollContainer");
    const Box last = At(Sections + "RunningLogPage");
    const int range = last.y + last.height - column.y - column.height;
    const int scrolled = std::min(At(Sections + section).y - column.y, range);
    const Box view{mLeft + column.x, mTop + column.y, column.width, column.height};
    const JImage before = Screen();
    EXPECT_EQ(Click(Centre(SettingPage + "/BookmarkBar/BookMarkButton" + std::to_string(bookmark))), 0);
    JImage previous = before;
    bool moved = false;
    EXPECT_TRUE(WaitForScreen([&](const JImage& screen) {
        moved = moved || Changed(before, screen, view) > 1000;
        const bool still = moved && Changed(previous, screen, view) == 0;
        previous = screen;
        return still;
    })) << "the settings do not scroll to " << section;
    return scrolled;
}

void Walk::ReadSection(const std::string& section, const std::string& read, int scrolled)
{
    mRecorder.ClearRequests();
    ASSERT_EQ(Click(InSection(section + "/UpdateButton", scrolled)), 0);
    ASSERT_TRUE(WaitForRequest(read)) << section << " was not read";
    ASSERT_TRUE(WaitForWindowGone("WaitWindow"));
}

void Walk::SaveSection(const std::string& section, const std::string& write, const std::string& read, int scrolled)
{
    mRecorder.ClearRequests();
    ASSERT_EQ(Click(InSection(section + "/SaveButton", scrolled)), 0);
    ASSERT_TRUE(PollUntil([&] {
        const auto requests = mRecorder.Requests();
        bool written = false;
        for (const RecorderRequest& request : requests) {
            const std::string path = request.Target.substr(0, request.Target.find('?'));
            written = written || path == "/Device/" + write;
            if (written && path == "/Device/" + read)
                return true;
        }
        return false;
    })) << section
        << " was not written and read back";
    ASSERT_TRUE(WaitForWindowGone("WaitWindow"));
}

// A line's auto reply rings four times; the device's time zone changes; a
// user with the rights to lines 1 and 2 joins the device's accounts. Each
// is read back from the recorder.
void Walk::ChangeSettings()
{
    const JImage before = Screen();
    ASSERT_EQ(Click(Centre(Tabs + "3")), 0);
    const Box bookmarks = At(SettingPage + "/BookmarkBar");
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(before, screen, {mLeft + bookmarks.x, mTop + bookmarks.y, bookmarks.width, 200}) > 100;
    })) << "no settings page";
    RecorderFixture fixture(mFixture);

    // The time zone: the first of the list. Saving writes it and reads the
    // section back from the recorder.
    int scrolled = ShowSection(2, "TimeSettingPage");
    ASSERT_NO_FATAL_FAILURE(ReadSection("TimeSettingPage", "GetNTPSetting", scrolled));
    Box zoneBox = OnScreen(Sections + "TimeSettingPage/TimeZoneComboBox");
    zoneBox.y -= scrolled;
    std::pair<int, int> zones;
    ASSERT_TRUE(OpenDropDown(zoneBox, zones)) << "no time zones";
    ASSERT_EQ(Click(zones.first + 60, zones.second + 5 + 10), 0);
    ASSERT_NO_FATAL_FAILURE(SaveSection("TimeSettingPage", "SetNTPSetting", "GetNTPSetting", scrolled));
    std::string zone;
    ASSERT_TRUE(PollUntil([&] {
        auto ntp = fixture.Read(RecorderFixture::SettingFile("NTPSetting"));
        zone = ntp ? ntp->value("TimeZone", "") : "";
        return !zone.empty() && zone != "+08:00";
    })) << RequestsOf("SetNTPSetting").back().Body;
    Park();
    Shot("TimeSettings");

    // Line 1's auto reply, after four rings.
    scrolled = ShowSection(3, "ChannelSettingPage");
    ASSERT_NO_FATAL_FAILURE(ReadSection("ChannelSettingPage", "GetChannelSetting", scrolled));
    ASSERT_EQ(Click(InSection("ChannelSettingPage/AutoReplyCheckBox", scrolled)), 0);
    // The ring count box.
    ASSERT_EQ(Click(InSection("ChannelSettingPage/#36", scrolled)), 0);
    ASSERT_EQ(Key("ctrl+a"), 0);
    ASSERT_EQ(Type("4"), 0);
    ASSERT_NO_FATAL_FAILURE(SaveSection("ChannelSettingPage", "SetChannelSetting", "GetChannelSetting", scrolled));
    ASSERT_TRUE(PollUntil([&] {
        auto line = fixture.Read(RecorderFixture::ChannelSettingFile(1));
        return line && line->value("AutoReplyRingCount", 0) == 4 && line->value("EnableAutoReply", 0) == 1;
    })) << RequestsOf("SetChannelSetting").back().Body;
    Park();
    Shot("ChannelSettings");

    // A user for lines 1 and 2.
    scrolled = ShowSection(6, "UserSettingPage");
    ASSERT_EQ(Click(InSection("UserSettingPage/AddUserButton", scrolled)), 0);
    std::pair<int, int> editor;
    ASSERT_TRUE(WaitForWindow("EditUserWindow", editor)) << "no user editor";
    const std::string password = "night-shift-7";
    ASSERT_EQ(Click(CentreIn(editor, "EditUserWindow/PermissionPanel/#3")), 0);
    ASSERT_EQ(Type("nightshift"), 0);
    ASSERT_EQ(Click(CentreIn(editor, "EditUserWindow/PermissionPanel/#4")), 0);
    ASSERT_EQ(Type(password), 0);
    ASSERT_EQ(Click(CentreIn(editor, "EditUserWindow/PermissionPanel/#5")), 0);
    ASSERT_EQ(Type(password), 0);
    ASSERT_EQ(Click(CentreIn(editor, "EditUserWindow/#7/#0")), 0);
    ASSERT_EQ(Click(CentreIn(editor, "EditUserWindow/#7/#1")), 0);
    Park();
    Shot("AddUser");
    mRecorder.ClearRequests();
    ASSERT_EQ(Click(CentreIn(editor, "EditUserWindow/SaveButton")), 0);
    ASSERT_TRUE(WaitForRequest("CreateUser")) << "the user was not sent";
    nlohmann::json user;
    ASSERT_TRUE(PollUntil([&] {
        auto users = fixture.Read(RecorderFixture::UsersFile);
        if (!users)
            return false;
        for (const auto& each : (*users)["UserList"])
            if (each.value("UserName", "") == "nightshift")
                user = each;
        return !user.is_null();
    })) << RequestsOf("CreateUser").back().Body;
    std::vector<int> lines(64, 0);
    lines[0] = lines[1] = 1;
    EXPECT_EQ(user["ChannelsPermission"].get<std::vector<int>>(), lines);
    EXPECT_EQ(user["Password"], RecorderFixture::PasswordDigest(password));
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        const Box list = At(Sections + "UserSettingPage/UserGridList");
        const Grid& grid = GridOf(Sections + "UserSettingPage/UserGridList");
        return Ink(screen, {mLeft + list.x, mTop + list.y - scrolled + grid.header + grid.row, grid.columns[0],
                            grid.row}) > 20;
    })) << "the new user is not listed";
    Park();
    Shot("Users");
}

// The running log: read, saved into a file (the save dialog names it) that
// holds what the recorder holds, then cleared after a yes to the question.
void Walk::HandleTheRunningLog()
{
    const int scrolled = ShowSection(9, "RunningLogPage");
    const Box lines = At(Sections + "RunningLogPage/#1");
    // Inside its border, left of its scroll bar.
    const Box linesOnScreen{mLeft + lines.x + 4, mTop + lines.y - scrolled + 4, lines.width - 30, lines.height - 8};
    ASSERT_NO_FATAL_FAILURE(ReadSection("RunningLogPage", "Log.txt", scrolled));
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Ink(screen, linesOnScreen) > 200; }))
        << "the log does not show";
    Park();
    Shot("RunningLog");

    const std::string saved = MakeTestFolder("log") + "/Log.txt";
    AnswerFileDialogs(saved);
    const size_t asked = FileDialogsAsked().size();
    mRecorder.ClearRequests();
    ASSERT_EQ(Click(InSection("RunningLogPage/DownloadButton", scrolled)), 0);
    ASSERT_TRUE(WaitForRequest("Log.txt")) << "the log was not downloaded";
    const std::string log = Contents(mFixture + "/Log.txt");
    ASSERT_FALSE(log.empty());
    ASSERT_TRUE(PollUntil([&] { return Seen(Contents(saved), log); })) << Contents(saved);
    ASSERT_EQ(FileDialogsAsked().size(), asked + 1);
    ASSERT_TRUE(WaitForWindowGone("WaitWindow"));

    mRecorder.ClearRequests();
    ASSERT_EQ(Click(InSection("RunningLogPage/DeleteButton", scrolled)), 0);
    ASSERT_TRUE(WaitForRequest("ClearLog")) << "the log was not cleared";
    ASSERT_TRUE(PollUntil([&] { return Contents(mFixture + "/Log.txt").empty(); }));
    ASSERT_NE(FileDialogsAsked().back().find("--question"), std::string::npos);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Ink(screen, linesOnScreen) < 5; }))
        << "the cleared log still shows";
}

// English, then back: the main window and the preferences speak the chosen
// language as soon as it is applied, the lines' record conditions included;
// the record page keeps its target and the records listed there. In English,
// the pictures for the README: the monitor page, the record page with its
// query, a settings section and the preferences.
void Walk::SwitchLanguages()
{
    auto choose = [&](int language) {
        ASSERT_EQ(Click(Centre(Main + "/#9")), 0);
        std::pair<int, int> preferences;
        ASSERT_TRUE(WaitForWindow("SettingWindow", preferences)) << "no preferences";
        const Box combo = At("SettingWindow/#12");
        const Box comboOnScreen{preferences.first + combo.x, preferences.second + combo.y, combo.width, combo.height};
        std::pair<int, int> languages;
        ASSERT_TRUE(OpenDropDown(comboOnScreen, languages)) << "no languages";
        const JImage before = Screen();
        ASSERT_EQ(Click(languages.first + 30, languages.second + 5 + 20 * language + 10), 0);
        ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Changed(before, screen, comboOnScreen) > 20; }))
            << "the language is not chosen";
        const JImage chosen = Screen();
        ASSERT_EQ(Click(CentreIn(preferences, "SettingWindow/ApplyButton")), 0);
        ASSERT_TRUE(WaitForWindowGone("SettingWindow"));
        // The settings page's bookmarks, on screen behind the preferences.
        const Box bookmarks = At(SettingPage + "/BookmarkBar");
        ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
            return Changed(chosen, screen, {mLeft + bookmarks.x, mTop + bookmarks.y, bookmarks.width, 300}) > 200;
        })) << "the main window does not follow the language";
        ASSERT_TRUE(PollUntil([&] {
            const auto settings = nlohmann::json::parse(Contents(mConfigFolder + "/ParlonApp.json"), nullptr, false);
            return settings.is_object() && settings.value("Language", -1) == language;
        })) << Contents(mConfigFolder + "/ParlonApp.json");
    };
    ASSERT_NO_FATAL_FAILURE(choose(2));
    ShowSection(3, "ChannelSettingPage");
    Park();
    Shot("SettingsInEnglish");
    // The preferences, made again, speak English too.
    ASSERT_EQ(Click(Centre(Main + "/#9")), 0);
    std::pair<int, int> preferences;
    ASSERT_TRUE(WaitForWindow("SettingWindow", preferences)) << "no preferences";
    Park();
    Shot("PreferencesInEnglish");
    ASSERT_EQ(Click(CentreIn(preferences, "SettingWindow/CancelButton")), 0);
    ASSERT_TRUE(WaitForWindowGone("SettingWindow"));
    // Two lines busy, and the week's recordings listed.
    ASSERT_EQ(mRecorder.PushStatus(R"({"ChannelList":[{"Channel":2,"State":3,"Ring":1,"PhoneNumber":"5552345"},)"
                                   R"({"Channel":5,"State":4,"Ring":3,"TalkTime":42,"PhoneNumber":"5556789"}]})"),
              1u);
    const Box page = At("MainWindow/TabControl");
    const Box pageTop{mLeft + page.x + 130, mTop + page.y, page.width - 130, 150};
    JImage before = Screen();
    ASSERT_EQ(Click(Centre(Tabs + "0")), 0);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(before, screen, pageTop) > 500 && Ink(screen, CellBox(MonitorGrid, 4, 8)) > 20;
    })) << "no monitor page with its busy lines";
    Park();
    Shot("MonitorInEnglish");
    // Every line's record condition, whether or not the line reported since.
    const JImage english = Screen();
    const Box grid = At(MonitorGrid);
    const Grid& lines = GridOf(MonitorGrid);
    for (int row = 0; row < 16 && lines.header + (row + 1) * lines.row <= grid.height; ++row)
        EXPECT_GT(Changed(mMonitorInChinese, english, CellBox(MonitorGrid, row, ConditionColumn)), 20)
            << "line " << row + 1 << "'s record condition keeps the language it had";

    // The local backup's records stay listed, their types in English.
    before = Screen();
    ASSERT_EQ(Click(Centre(Tabs + "1")), 0);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Changed(before, screen, pageTop) > 500; }))
        << "no record page";
    const Box firstStart = CellBox(RecordGrid, 0, StartTimeColumn);
    const Box firstType = CellBox(RecordGrid, 0, RecordTypeColumn);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Ink(screen, firstStart) > 20 && Changed(mBackupRecords, screen, firstStart) < 5 &&
               Changed(mBackupRecords, screen, firstType) > 20;
    })) << "the records of the backup are not listed as before";
    Park();
    Shot("RecordsOfTheBackupInEnglish");
    // The device as the target again, for the week's recordings.
    std::pair<int, int> choices;
    ASSERT_TRUE(OpenDropDown(OnScreen(RecordForm + "/TargetComboBox"), choices)) << "no target list";
    ASSERT_EQ(Click(choices.first + 30, choices.second + 5 + 10), 0);
    // Inside the cell: the header's border runs along its top.
    const Box insideFirstStart{firstStart.x + 2, firstStart.y + 2, firstStart.width - 4, firstStart.height - 4};
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) { return Ink(screen, insideFirstStart) < 5; }))
        << "the list stays after a change of target";
    ASSERT_EQ(Click(Centre(RecordForm + "/PhoneNumberCheckBox")), 0);
    const JImage unqueried = Screen();
    ASSERT_EQ(Click(Centre(RecordForm + "/QueryButton")), 0);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(unqueried, screen, CellBox(RecordGrid, 3, StartTimeColumn)) > 20;
    })) << "no recordings listed";
    Park();
    Shot("RecordsInEnglish");
    ASSERT_EQ(Click(Centre(Tabs + "3")), 0);
    ASSERT_NO_FATAL_FAILURE(choose(0));
}

// The system ends the program while a call popup and a wait window (its
// job waiting on the recorder) are open: it exits with status 0, without a sanitizer's report, and leaves the
// settings and device files as they were.
void Walk::QuitFromTheSystem()
{
    const int scrolled = ShowSection(2, "TimeSettingPage");
    ASSERT_EQ(mRecorder.PushStatus(R"({"ChannelList":[{"Channel":4,"State":3,"Ring":2,"PhoneNumber":")" +
                                   ContactNumber + R"(","TalkTime":0}]})"),
              1u);
    std::pair<int, int> popup;
    ASSERT_TRUE(WaitForWindowSized(440, 270, popup)) << "no call popup";
    const auto before = UserFiles();
    // The recorder never answers: the quit must abort the request.
    mRecorder.Stall("GetNTPSetting");
    ASSERT_EQ(Click(InSection("TimeSettingPage/UpdateButton", scrolled)), 0);
    std::pair<int, int> waiting;
    ASSERT_TRUE(WaitForWindow("WaitWindow", waiting)) << "no wait window";
    ASSERT_TRUE(WaitForRequest("GetNTPSetting"));
    Park();
    Shot("PopupAndWaitWindow");

    std::ifstream status("/proc/" + std::to_string(mProgram->Pid()) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            mFigures["resident memory after the walk (KiB)"] = std::stol(line.substr(6));
    mProgram->Signal(SIGTERM);
    EXPECT_EQ(mProgram->WaitForExit(Watchdog), 0) << mProgram->ErrorOutput();
    const std::string errors = mProgram->ErrorOutput();
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error"})
        EXPECT_EQ(errors.find(report), std::string::npos) << errors;
    EXPECT_EQ(UserFiles(), before);
    mRecorder.ClearScript();
}

// Runs one step of the walk and prints how long it took.
#define STEP(call)                                                                                           \
    do {                                                                                                     \
        const auto begun = std::chrono::steady_clock::now();                                                 \
        ASSERT_NO_FATAL_FAILURE(call);                                                                       \
        std::cout << "step " #call " took "                                                                  \
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - \
                                                                           begun)                            \
                         .count()                                                                            \
                  << " ms\n";                                                                               \
    } while (false)

TEST_F(Walk, AnOperatorsDay)
{
    mFigures["start to first painted window (ms)"] = StartProgram().count();
    Shot("MainWindow");
    STEP(FindAndRegister());
    STEP(LogInAndComeOnline());
    STEP(WatchTheLines());
    STEP(WorkWithRecordings());
    STEP(BackUp());
    STEP(BackUpWithALostRecording());
    STEP(PreferencesThatCannotBeSaved());
    STEP(AddAContact());
    STEP(ChangeSettings());
    STEP(HandleTheRunningLog());
    STEP(SwitchLanguages());
    STEP(QuitFromTheSystem());

    for (const auto& [name, value] : mFigures)
        std::cout << "figure: " << name << " " << value << "\n";
}

} // namespace
