#include "BackupSession.h"

#include <tests/recorder/RecorderIndexFile.h>

#include "support/ChildLimits.h"
#include "support/ChildTest.h"
#include "support/ShortTimeouts.h"
#include "support/SyscallTrace.h"

#include <app/common/SoftwareSettings.h>
#include <app/device/DeviceManager.h>
#include <app/device/WebDevice.h>
#include <app/services/BackupFolder.h>
#include <app/services/LocalBackupRepository.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>

namespace {

// Every file under the folder by its path there, with its bytes; none when
// there is no folder.
std::map<std::string, std::string> FileContents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        files[std::filesystem::relative(entry.path(), folder).string()] =
            std::string(std::istreambuf_iterator<char>(file), {});
    }
    return files;
}

class BackupManagerRun : public BackupSession
{
protected:
    // A recording of 2024-02-29 (no missed call) whose file is taken from the
    // recorder and set aside, so that the day's index names a file it lacks.
    struct LostRecording
    {
        std::string AudioPath;
        std::filesystem::path Path;
        std::filesystem::path Aside;
    };
    std::optional<LostRecording> SetAsideARecordingOf29February()
    {
        auto found = std::find_if(mRecordings.begin(), mRecordings.end(), [](const RecorderRecording& recording) {
            return recording.Type != 2 && recording.AudioPath.find("/2402/29/") != std::string::npos;
        });
        if (found == mRecordings.end())
            return std::nullopt;
        LostRecording lost{found->AudioPath, std::filesystem::path(mFolder) / found->AudioPath,
                           std::filesystem::path(mFolder) / "lost.wav"};
        std::filesystem::rename(lost.Path, lost.Aside);
        return lost;
    }

    // The run failed at its first recording: that one failed and nothing of
    // it is kept; the first day was not complete, so neither the state nor
    // that day's index file was written.
    void ExpectTheRunFailedAtItsFirstRecording()
    {
        const DeviceBackupTask task = TaskCopy();
        ASSERT_EQ(task.Files.size(), 1u);
        EXPECT_EQ(task.Files[0].Status, BackupFileFailed);
        EXPECT_FALSE(std::filesystem::exists(task.Files[0].FileName.StdString()));
        EXPECT_TRUE(TemporaryFiles().empty());
        EXPECT_TRUE(StateFileText().empty());
        EXPECT_FALSE(std::filesystem::exists(DeviceFolder() + "/RecordFiles/2402/28/CH01.Index"));
    }
};

// The first line a shell command prints.
std::string CommandOutput(const std::string& command)
{
    char line[256] = {};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (!fgets(line, sizeof line, pipe))
            line[0] = '\0';
        pclose(pipe);
    }
    std::string text(line);
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

TEST(BackupFolder, TrimsTrailingSeparatorsAndRefusesNoFolderOrUnsafeIDs)
{
    struct Case
    {
        const char* Base;
        const char* ID;
        const char* Folder;
    };
    const Case cases[] = {
        {"/data/Backup", "ABC", "/data/Backup/ABC"},
        {"/data/Backup//", "ABC", "/data/Backup/ABC"},
        {"/", "ABC", "/ABC"},
        // No backup folder set is no folder at all, not one at the root.
        {"", "ABC", ""},
        {"/data", "..", ""},
        {"/data", "A/B", ""},
        {"/data", "A\\B", ""},
        {"/data", "", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(MakeDeviceBackupPath(c.Base, c.ID).StdString(), c.Folder) << c.Base << " " << c.ID;
}

TEST_F(BackupManagerRun, CopiesEveryRecordingButTypeTwoAndFetchesNothingTheSecondTime)
{
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    EXPECT_FALSE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFinished);

    EXPECT_EQ(Differences(), TypeTwoDifferences());
    auto state = nlohmann::json::parse(StateFileText(), nullptr, false);
    EXPECT_EQ(state.value("RecordDate", ""), "2024-03-03");
    auto task = TaskCopy();
    EXPECT_EQ(state.value("BackupTime", ""), task.BackupTime.StdString());
    EXPECT_EQ(task.CurrentDate.StdString(), "2024-03-03");
    size_t typeTwo = TypeTwoDifferences().size();
    EXPECT_EQ(task.Files.size(), mRecordings.size() - typeTwo);
    for (auto& file : task.Files) {
        EXPECT_EQ(file.Status, BackupFileDone);
        EXPECT_EQ(file.FileSize, 2048u);
        EXPECT_EQ(file.FileName.StdString().find('\\'), std::string::npos);
    }
    EXPECT_EQ(AudioRequests().size(), mRecordings.size() - typeTwo);

    // The stored day is looked at again; its files are there already.
    mRecorder.ClearRequests();
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFinished);
    EXPECT_TRUE(AudioRequests().empty());
    EXPECT_TRUE(TaskCopy().Files.empty());
    EXPECT_EQ(Differences(), TypeTwoDifferences());
}

// Takes a few seconds: the device's connection thread retries its login every 3 s.
TEST_F(BackupManagerRun, RecorderGoingOfflineFailsTheRunAtTheLastCompleteDay)
{
    std::atomic<bool> offline = false;
    OnTasksChanged([&] {
        auto task = TaskCopy();
        if (task.Status == BackupDownloading && task.CurrentDate == "2024-03-01" && !offline.exchange(true))
            mRecorder.GoOffline();
    });
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFailed);
    EXPECT_TRUE(TemporaryFiles().empty());
    auto state = nlohmann::json::parse(StateFileText(), nullptr, false);
    EXPECT_EQ(state.value("RecordDate", ""), "2024-02-29");
    auto task = TaskCopy();
    ASSERT_FALSE(task.Files.empty());
    EXPECT_EQ(task.Files.back().Status, BackupFileFailed);
    EXPECT_FALSE(std::filesystem::exists(task.Files.back().FileName.StdString()));

    // Back on the same port, the device logs in again and the next run completes.
    ASSERT_TRUE(PollUntil([&] { return mDevice->ConnectState != Connected; }));
    ASSERT_TRUE(mRecorder.GoOnline());
    ASSERT_TRUE(PollUntil([&] { return Seen(mDevice->ConnectState, Connected); }));
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFinished);
    EXPECT_EQ(Differences(), TypeTwoDifferences());
    state = nlohmann::json::parse(StateFileText(), nullptr, false);
    EXPECT_EQ(state.value("RecordDate", ""), "2024-03-03");
}

TEST_F(BackupManagerRun, ShortBodyFailsTheFileAndLeavesTheStateAlone)
{
    AtFirstTransfer([this] { mRecorder.CutShort("RecordFiles", 1000, 900, 1); });
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFailed);
    ExpectTheRunFailedAtItsFirstRecording();
    EXPECT_EQ(TaskCopy().Files.at(0).FileSize, 1000u);
}

// A recording whose transfer stops after its first bytes fails at the stall
// limit, long before the hour a recording may take; nothing of it is kept
// and the state stays as it was.
TEST_F(BackupManagerRun, ARecordingStalledAfterItsFirstBytesFailsAtTheStallLimit)
{
    std::optional<ShortTimeouts> shortened;
    AtFirstTransfer([&] {
        shortened.emplace();
        mRecorder.StallAfter("RecordFiles", 2048, 1, 1);
    });
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFailed);
    ExpectTheRunFailedAtItsFirstRecording();
}

// A disk that fills up cuts the first recording short: it fails, nothing of
// it is kept and the state stays as it was, though its answer announced no
// length to hold the bytes kept against.
TEST_F(BackupManagerRun, ADiskThatFillsUpFailsTheFileAndLeavesTheStateAlone)
{
    if (RanInChild())
        return;
    // The recordings come without a length, so that only the writes tell
    // what was kept; the disk holds one byte short of one.
    mRecorder.Deliver("RecordFiles", {0, true, 0});
    ASSERT_TRUE(LimitFileSizes(RecordingPlan().AudioBytes - 1));
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFailed);
    ExpectTheRunFailedAtItsFirstRecording();
}

// A disk that loses the write says so when a file of the backup is synced,
// whichever it is: the run fails there, and every file the backup held stays
// as it was, as does the time of the last backup. Each case starts from what
// the one before left.
TEST_F(BackupManagerRun, ADiskThatLosesTheWriteKeepsWhatTheBackupHeld)
{
    if (RanInChild(FailingSyncs()))
        return;
    struct Case
    {
        const char* Name;
        // Done while the disk keeps what it is given.
        std::function<void()> Before;
        // The files whose syncs fail.
        const char* Failing;
    };
    const Case cases[] = {
        {"the first recording", [] {}, ".wav"},
        // The run after a complete one does its last day again, whose
        // recordings it holds: it writes the index files and then the state.
        {"the state",
         [this] {
             ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
             ASSERT_EQ(WaitForEnd(), BackupFinished);
         },
         "/LastBackupDate"},
        // Notes changed on the device since: the index files the run writes
        // are new.
        {"an index file",
         [this] {
             int changed = 0;
             for (int channel = 1; channel <= mIdentity.Channels; ++channel) {
                 std::optional<RecorderIndexFile::Slots> slots =
                     RecorderIndexFile::ReadDay(mFolder, 2024, 3, 3, channel);
                 if (!slots)
                     continue;
                 for (auto& [number, slot] : *slots)
                     slot.Notes = "noted after the backup";
                 ASSERT_TRUE(RecorderIndexFile::WriteDay(mFolder, 2024, 3, 3, channel, *slots));
                 ++changed;
             }
             ASSERT_GT(changed, 0);
         },
         ".Index"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(FailNoSyncs());
        ASSERT_NO_FATAL_FAILURE(c.Before());
        const std::map<std::string, std::string> before = FileContents(DeviceFolder());
        mManager->EnsureDevice(mDevice.get());
        const JString backupTime = TaskCopy().BackupTime;
        ASSERT_TRUE(FailSyncsOf(c.Failing));
        ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
        ASSERT_EQ(WaitForEnd(), BackupFailed);
        EXPECT_EQ(FileContents(DeviceFolder()), before);
        EXPECT_EQ(TaskCopy().BackupTime, backupTime);
        EXPECT_TRUE(TemporaryFiles().empty());
        for (const BackupFileTask& file : TaskCopy().Files)
            EXPECT_EQ(file.Status, BackupFileFailed) << file.FileName;
    }
}

TEST_F(BackupManagerRun, ARecordingTheDeviceLostFailsAloneAndIsTriedAgainNextTime)
{
    // The index of 2024-02-29 names a recording whose file is gone.
    const std::optional<LostRecording> lost = SetAsideARecordingOf29February();
    ASSERT_TRUE(lost);
    const std::filesystem::path& path = lost->Path;
    const std::filesystem::path& aside = lost->Aside;

    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFailed);
    auto task = TaskCopy();
    size_t failed = 0;
    for (auto& file : task.Files) {
        const bool isLost = file.FileName.StdString().ends_with(path.filename().string());
        EXPECT_EQ(file.Status, isLost ? BackupFileFailed : BackupFileDone) << file.FileName;
        failed += isLost;
    }
    EXPECT_EQ(failed, 1u);
    // Every other recording, of later days too, is copied; the channel-day
    // short of one keeps no index file, and the state stays before that day.
    auto expected = TypeTwoDifferences();
    expected.push_back("Only in " + path.parent_path().parent_path().string() + ": " +
                       path.parent_path().filename().string() + ".Index");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Differences(), expected);
    auto state = nlohmann::json::parse(StateFileText(), nullptr, false);
    EXPECT_EQ(state.value("RecordDate", ""), "2024-02-28");
    EXPECT_EQ(state.value("BackupTime", "?"), "");
    EXPECT_TRUE(TemporaryFiles().empty());

    // Once the device serves it again, the next run fetches that file alone.
    std::filesystem::rename(aside, path);
    mRecorder.ClearRequests();
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFinished);
    EXPECT_EQ(AudioRequests(), std::vector<std::string>{"/Device/" + lost->AudioPath});
    EXPECT_EQ(Differences(), TypeTwoDifferences());
    state = nlohmann::json::parse(StateFileText(), nullptr, false);
    EXPECT_EQ(state.value("RecordDate", ""), "2024-03-03");
}

// A recording the device lists but answers "not found" for holds its day
// back while it may still come; in the third run in a row it is lost: the
// run completes without it, the state keeps it beside the completed day, and
// every later run asks for it once more, until the device serves it again.
TEST_F(BackupManagerRun, ARecordingMissingInThreeRunsIsLostAndTheBackupCompletes)
{
    const std::optional<LostRecording> lost = SetAsideARecordingOf29February();
    ASSERT_TRUE(lost);
    const std::filesystem::path& path = lost->Path;
    const std::filesystem::path& aside = lost->Aside;
    const std::string name = path.filename().string();
    const std::string copy = DeviceFolder() + "/" + lost->AudioPath;
    // "yymmddhhmmss-CHnn.wav" names its start and line.
    const std::string start = "20" + name.substr(0, 2) + "-" + name.substr(2, 2) + "-" + name.substr(4, 2) +
                              " " + name.substr(6, 2) + ":" + name.substr(8, 2) + ":" + name.substr(10, 2);
    const int channel = std::stoi(name.substr(15, 2));
    auto statusOfLost = [&](const DeviceBackupTask& task) {
        std::vector<BackupFileStatus> statuses;
        for (auto& file : task.Files)
            if (file.FileName.StdString().ends_with(name))
                statuses.push_back(file.Status);
        return statuses;
    };
    auto missing = [&](int runs) {
        return nlohmann::json::array({{{"Channel", channel}, {"Runs", runs}, {"StartTime", start}}});
    };

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
        ASSERT_EQ(WaitForEnd(), BackupFailed);
        auto task = TaskCopy();
        EXPECT_EQ(statusOfLost(task), std::vector<BackupFileStatus>{BackupFileFailed});
        EXPECT_EQ(task.LostFiles, 0);
        EXPECT_TRUE(task.BackupTime.IsEmpty());
        auto state = nlohmann::json::parse(StateFileText(), nullptr, false);
        EXPECT_EQ(state.value("RecordDate", ""), "2024-02-28");
        EXPECT_EQ(state.value("BackupTime", "?"), "");
        EXPECT_EQ(state.value("MissingRecordings", nlohmann::json()), missing(run)) << StateFileText();
    }

    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFinished);
    auto task = TaskCopy();
    EXPECT_EQ(statusOfLost(task), std::vector<BackupFileStatus>{BackupFileLost});
    EXPECT_EQ(task.LostFiles, 1);
    auto state = nlohmann::json::parse(StateFileText(), nullptr, false);
    EXPECT_EQ(state.value("RecordDate", ""), "2024-03-03");
    EXPECT_FALSE(task.BackupTime.IsEmpty());
    EXPECT_EQ(state.value("BackupTime", ""), task.BackupTime.StdString());
    EXPECT_EQ(state.value("MissingRecordings", nlohmann::json()), missing(3));
    // The day's index file is kept as the device serves it; every other
    // recording is there.
    EXPECT_EQ(Differences(), TypeTwoDifferences());
    EXPECT_FALSE(std::filesystem::exists(copy));
    // What every reader of the state file knows is there as before.
    mManager->EnsureDevice(mDevice.get());
    EXPECT_EQ(TaskCopy().BackupTime, task.BackupTime);
    EXPECT_EQ(TaskCopy().LostFiles, 1);

    // A later run asks for the lost recording alone, and still completes.
    mRecorder.ClearRequests();
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFinished);
    EXPECT_EQ(AudioRequests(), std::vector<std::string>{"/Device/" + lost->AudioPath});
    EXPECT_EQ(statusOfLost(TaskCopy()), std::vector<BackupFileStatus>{BackupFileLost});
    EXPECT_EQ(TaskCopy().LostFiles, 1);

    // Served again, it is fetched, and nothing is missing any more.
    std::filesystem::rename(aside, path);
    mRecorder.ClearRequests();
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFinished);
    EXPECT_EQ(AudioRequests(), std::vector<std::string>{"/Device/" + lost->AudioPath});
    EXPECT_EQ(statusOfLost(TaskCopy()), std::vector<BackupFileStatus>{BackupFileDone});
    EXPECT_EQ(TaskCopy().LostFiles, 0);
    state = nlohmann::json::parse(StateFileText(), nullptr, false);
    EXPECT_FALSE(state.contains("MissingRecordings")) << StateFileText();
    EXPECT_EQ(Differences(), TypeTwoDifferences());
    EXPECT_EQ(CommandOutput("cmp '" + path.string() + "' '" + copy + "' && echo same"), "same");
}

// A count that breaks off starts again: a run whose transfer of the missing
// recording fails otherwise than "not found" leaves it uncounted.
TEST_F(BackupManagerRun, AFailedTransferStartsTheCountOfAMissingRecordingAgain)
{
    const std::optional<LostRecording> lost = SetAsideARecordingOf29February();
    ASSERT_TRUE(lost);
    const std::filesystem::path& path = lost->Path;
    const std::filesystem::path& aside = lost->Aside;
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFailed);
    ASSERT_TRUE(nlohmann::json::parse(StateFileText(), nullptr, false).contains("MissingRecordings"));

    // Served again but cut short: a failure like any other. The one audio
    // file the run fetches is the next record file asked for.
    std::filesystem::rename(aside, path);
    std::atomic<bool> cut = false;
    OnTasksChanged([&] {
        if (TaskCopy().Status == BackupDownloading && !cut.exchange(true))
            mRecorder.CutShort("RecordFiles", 2048, 100, 1);
    });
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFailed);
    auto state = nlohmann::json::parse(StateFileText(), nullptr, false);
    EXPECT_FALSE(state.contains("MissingRecordings")) << StateFileText();
    EXPECT_EQ(state.value("RecordDate", ""), "2024-02-28");
}

// The lost recordings a state file lists are read back on every line, the
// top one (64) as well as another: the task counts both, the next run asks
// for both once more, and the state it writes keeps both.
TEST_F(BackupManagerRun, LostRecordingsOfTheTopLineAndAnotherAreReadBack)
{
    const nlohmann::json lost = nlohmann::json::array({
        {{"Channel", 2}, {"Runs", 3}, {"StartTime", "2024-02-27 08:00:00"}},
        {{"Channel", 64}, {"Runs", 3}, {"StartTime", "2024-02-27 09:00:00"}},
    });
    const nlohmann::json state = {
        {"BackupTime", "2024-03-03 12:00:00"}, {"MissingRecordings", lost}, {"RecordDate", "2024-03-03"}};
    std::filesystem::create_directories(DeviceFolder());
    std::ofstream(DeviceFolder() + "/LastBackupDate", std::ios::binary) << state.dump();

    mManager->EnsureDevice(mDevice.get());
    EXPECT_EQ(TaskCopy().LostFiles, 2);

    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFinished);
    const std::vector<std::string> requests = AudioRequests();
    for (const char* path : {"/Device/RecordFiles/2402/27/CH02/240227080000-CH02.wav",
                             "/Device/RecordFiles/2402/27/CH64/240227090000-CH64.wav"})
        EXPECT_EQ(std::count(requests.begin(), requests.end(), path), 1) << path;
    EXPECT_EQ(TaskCopy().LostFiles, 2);
    const nlohmann::json written = nlohmann::json::parse(StateFileText(), nullptr, false);
    EXPECT_EQ(written.value("MissingRecordings", nlohmann::json()), lost) << StateFileText();
    EXPECT_EQ(written.value("RecordDate", ""), "2024-03-03");
}

// The time shown as the last backup comes from the state file; only the old
// form, a bare date, borrows the file's modification time.
TEST_F(BackupManagerRun, BackupTimeIsReadFromTheStateFile)
{
    const std::string stateFile = DeviceFolder() + "/LastBackupDate";
    struct Case
    {
        const char* Text;
        // Empty: the file's modification time.
        std::optional<std::string> Time;
    };
    const Case cases[] = {
        {R"({"BackupTime":"2024-03-06 07:08:09","RecordDate":"2024-03-05"})", "2024-03-06 07:08:09"},
        {R"({"BackupTime":"","RecordDate":"2024-03-05"})", ""},
        {R"({"RecordDate":"2024-03-05"})", ""},
        {"2024-3-5", std::nullopt},
    };
    std::filesystem::create_directories(DeviceFolder());
    for (const Case& test : cases) {
        std::ofstream(stateFile, std::ios::binary | std::ios::trunc) << test.Text;
        mManager->EnsureDevice(mDevice.get());
        std::string expected = test.Time ? *test.Time : CommandOutput("date -r '" + stateFile + "' '+%F %T'");
        EXPECT_EQ(TaskCopy().BackupTime.StdString(), expected) << test.Text;
    }
}

// A stored day outside the calendar's ranges is no day: the run asks the
// device for its earliest day instead, which this device refuses. A day
// after the device's latest keeps the run to that latest day alone.
TEST_F(BackupManagerRun, AStoredDayIsTakenOnlyWithinTheCalendar)
{
    const std::string stateFile = DeviceFolder() + "/LastBackupDate";
    const std::pair<const char*, bool> cases[] = {
        {"2099-01-01", true},  {"2099-12-31", true},  {"2099-13-01", false}, {"2099-00-01", false},
        {"2099-12-32", false}, {"2099-12-00", false}, {"1999-12-31", false},
    };
    std::filesystem::create_directories(DeviceFolder());
    mRecorder.Refuse("GetEarliestRecordTime", {"Operation failed", "内部操作失败", "内部操作失敗"});
    for (auto [day, valid] : cases) {
        SCOPED_TRACE(day);
        std::ofstream(stateFile, std::ios::binary | std::ios::trunc)
            << nlohmann::json{{"BackupTime", ""}, {"RecordDate", day}}.dump();
        mRecorder.ClearRequests();
        ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
        ASSERT_EQ(WaitForEnd(), valid ? BackupFinished : BackupFailed);
        const auto requests = mRecorder.Requests();
        const auto earliest =
            std::count_if(requests.begin(), requests.end(), [](const RecorderRequest& request) {
                return request.Target.find("/GetEarliestRecordTime?") != std::string::npos;
            });
        EXPECT_EQ(earliest, valid ? 0 : 1);
    }
}

// A state file, or a day's index file, that cannot be written fails the
// run; the last backup's time and the state stay as they were. A folder in
// the file's place stops root as well.
TEST_F(BackupManagerRun, AStateOrIndexFileThatCannotBeWrittenFailsTheRun)
{
    const std::string stateFile = DeviceFolder() + "/LastBackupDate";
    const std::string firstIndex = DeviceFolder() + "/RecordFiles/2402/28/CH01.Index";
    for (const std::string& blocked : {stateFile, firstIndex}) {
        SCOPED_TRACE(blocked);
        std::filesystem::remove(blocked);
        std::filesystem::create_directories(blocked + "/inside");
        ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
        ASSERT_EQ(WaitForEnd(), BackupFailed);
        EXPECT_TRUE(TaskCopy().BackupTime.IsEmpty());
        EXPECT_TRUE(std::filesystem::is_directory(blocked + "/inside"));
        EXPECT_TRUE(TemporaryFiles().empty());
        std::filesystem::remove_all(blocked);
    }
    EXPECT_TRUE(StateFileText().empty());
}

// Each device has a task of its own: the time of its own last backup, read
// from its own folder, and its own refusal while it is not online.
TEST_F(BackupManagerRun, EachDeviceHasATaskOfItsOwn)
{
    auto& registry = DeviceManager::Instance();
    const std::string otherId = "F" + mIdentity.ID.substr(1);
    ASSERT_TRUE(registry.RegisterDevice("Back office", JString(otherId)));
    const std::shared_ptr<Device> other = registry.FindDevice(JString(otherId));
    ASSERT_TRUE(other);
    const std::pair<std::string, std::string> times[] = {{mIdentity.ID, "2024-03-06 07:08:09"},
                                                         {otherId, "2023-01-02 03:04:05"}};
    for (const auto& [id, time] : times) {
        const std::string folder = mBackupFolder + "/" + id;
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/LastBackupDate")
            << nlohmann::json{{"BackupTime", time}, {"RecordDate", "2024-03-05"}}.dump();
    }
    mManager->EnsureDevice(mDevice.get());
    mManager->EnsureDevice(other.get());
    EXPECT_FALSE(mManager->StartBackup(other.get()));
    mManager->Lock();
    for (const auto& [id, time] : times) {
        const DeviceBackupTask* task = mManager->Task(JString(id));
        ASSERT_TRUE(task) << id;
        EXPECT_EQ(task->BackupTime.StdString(), time) << id;
        EXPECT_FALSE(task->Running) << id;
    }
    EXPECT_EQ(mManager->Task(JString(otherId))->DeviceName, "Back office");
    EXPECT_EQ(mManager->Task(JString(mIdentity.ID))->DeviceName, "Front desk");
    mManager->Unlock();
    int index = -1;
    {
        std::lock_guard lock(registry.DevicesMutex);
        index = int(std::find(registry.Devices.begin(), registry.Devices.end(), other) -
                    registry.Devices.begin());
    }
    registry.RemoveDevice(index);
}

TEST_F(BackupManagerRun, CopyIsQueriedWithTheChannelsOfTheLoginUserWhileOnline)
{
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFinished);
    auto channels = [&] {
        QueryParam latestDay;
        RecordData data;
        EXPECT_TRUE(LocalBackupRepository::QueryRecord(JString(mIdentity.ID), data, latestDay));
        std::set<int> found;
        for (auto& item : data.Items)
            found.insert(item.Channel);
        return found;
    };
    // The copy holds the type-2 records in its index files too.
    std::set<int> every = {1, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16};
    EXPECT_EQ(channels(), every);
    {
        std::lock_guard lock(mDevice->Mutex);
        UserAccountData& user = mDevice->UserList.front();
        user.Permission[0] = 0;
        std::fill(std::begin(user.ChannelsPermission), std::end(user.ChannelsPermission), 0);
        user.ChannelsPermission[2] = 1;
    }
    EXPECT_EQ(channels(), std::set<int>{3});
    {
        std::lock_guard lock(mDevice->Mutex);
        mDevice->LogoutImpl();
    }
    EXPECT_EQ(channels(), every);
}

TEST_F(BackupManagerRun, RefusesToStartWithoutABackupFolder)
{
    SoftwareSettings::Instance()->BackupPath = JString();
    EXPECT_FALSE(mManager->StartBackup(mDevice.get()));
    mManager->EnsureDevice(mDevice.get());
    EXPECT_EQ(TaskCopy().Status, BackupIdle);
    EXPECT_TRUE(TaskCopy().BackupTime.IsEmpty());
    EXPECT_FALSE(std::filesystem::exists("/" + mIdentity.ID));
}

} // namespace

// A day is marked done only after its recordings are stored: after a power
// cut, a renamed file that never reached the disk would stay empty and its
// day would not be fetched again.
TEST_F(BackupManagerRun, EveryFileIsSyncedBeforeItsRename)
{
    if (!InChildTest()) {
        SyscallTrace trace = SyscallTrace::OfThisTest();
        ASSERT_TRUE(trace.ChildPassed());
        // Not the test recorder's own files: those of the backup folder.
        for (const char* end : {".wav", ".Index", "/LastBackupDate"})
            EXPECT_TRUE(trace.ReplacedDurably(end, ".Backup/")) << end;
        return;
    }
    ASSERT_TRUE(mManager->StartBackup(mDevice.get()));
    ASSERT_EQ(WaitForEnd(), BackupFinished);
}
