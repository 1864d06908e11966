/*
 * Builds a per-test backup fixture and gives tests ways to watch a backup run and check its
 * result. SetUp writes the recorder fixture and recordings, starts the recorder, points the backup
 * path at a fresh folder, and registers and logs in a device. TearDown disconnects the task
 * callback, restarts the manager and removes the device, since the registry and the manager
 * outlive each test. TaskCopy reads the manager's task under its lock, and WaitForEnd and
 * AtFirstTransfer build on it. The remaining helpers compare the fixture folder, the backup's
 * device folder and the recorder's request log.
 */
#include "BackupSession.h"

#include <app/common/SoftwareSettings.h>
#include <app/device/DeviceManager.h>

#include "support/TestEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

void BackupSession::SetUp()
{
    auto* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Suite and test names make folders such as "Suite.Test.Recorder" and "Suite.Test.Backup", so
    // no two tests share a folder.
    mFolder = MakeTestFolder(name + ".Recorder");
    mBackupFolder = MakeTestFolder(name + ".Backup");
    // A device ID of a supported model, one per test, since the registry and
    // the manager live as long as the process.
    mIdentity.ID = "E" + std::string(test->name()).substr(0, 40);
    mIdentity.Channels = 16;
    mIdentity.Password = "secret";
    ASSERT_TRUE(WriteDefaultFixture(mFolder, mIdentity));
    RecordingPlan plan;
    plan.Days = {{2024, 2, 28}, {2024, 2, 29}, {2024, 3, 1}, {2024, 3, 3}};
    auto recordings = WriteRecordings(mFolder, plan);
    ASSERT_TRUE(recordings);
    mRecordings = *recordings;
    ASSERT_TRUE(mRecorder.Start(mFolder));

    SoftwareSettings::Instance()->BackupPath = JString(mBackupFolder + "/");
    mManager = BackupManager::Instance();
    auto& registry = DeviceManager::Instance();
    ASSERT_TRUE(registry.RegisterDevice("Front desk", JString(mIdentity.ID)));
    mDevice = registry.FindDevice(JString(mIdentity.ID));
    ASSERT_TRUE(mDevice);
    {
        std::lock_guard lock(mDevice->Mutex);
        mDevice->Address = "127.0.0.1";
        mDevice->Port = mRecorder.Port();
        // As a discovered device brings it along.
        mDevice->Channels = mIdentity.Channels;
        mDevice->UserName = JString(mIdentity.UserName);
        mDevice->Password = JString(mIdentity.Password);
        mDevice->LoginImpl();
    }
    // The test starts only once the device reports Connected; a timeout fails SetUp.
    ASSERT_TRUE(PollUntil([&] { return Seen(mDevice->ConnectState, Connected); }));
    // Clearing after login means AudioRequests sees only requests made during the test, not the
    // login traffic.
    mRecorder.ClearRequests();
}

void BackupSession::TearDown()
{
    // mManager stays null when SetUp failed before setting it, so there is nothing to disconnect.
    if (mManager) {
        mManager->TasksChanged.Disconnect(mConnection);
        // A test may have shut the manager down: the next one finds it running.
        mManager->Restart();
    }
    auto& registry = DeviceManager::Instance();
    int index = -1;
    {
        std::lock_guard lock(registry.DevicesMutex);
        auto found = std::find(registry.Devices.begin(), registry.Devices.end(), mDevice);
        if (found != registry.Devices.end())
            index = int(found - registry.Devices.begin());
    }
    if (index >= 0)
        registry.RemoveDevice(index);
    mDevice.reset();
}

DeviceBackupTask BackupSession::TaskCopy()
{
    // The copy is taken between Lock and Unlock, so it is not read while the manager changes the
    // task. With no task for this ID, a default-constructed task is returned.
    mManager->Lock();
    DeviceBackupTask* task = mManager->Task(JString(mIdentity.ID));
    DeviceBackupTask copy = task ? *task : DeviceBackupTask{};
    mManager->Unlock();
    return copy;
}

std::optional<BackupStatus> BackupSession::WaitForEnd()
{
    // A timeout gives nullopt. Otherwise the status comes from a fresh copy taken after Running
    // was seen false.
    if (!PollUntil([&] { return !TaskCopy().Running; }))
        return std::nullopt;
    return TaskCopy().Status;
}

void BackupSession::OnTasksChanged(std::function<void()> callback)
{
    mConnection = mManager->TasksChanged.Connect(std::move(callback), DirectConnection);
}

void BackupSession::AtFirstTransfer(std::function<void()> action)
{
    OnTasksChanged([this, action = std::move(action)] {
        // exchange(true) returns the previous value, so only the first change seen in
        // BackupDownloading runs the action.
        if (TaskCopy().Status == BackupDownloading && !mTransferStarted.exchange(true))
            action();
    });
}

std::string BackupSession::DeviceFolder() const
{
    return mBackupFolder + "/" + mIdentity.ID;
}

std::vector<std::string> BackupSession::Differences() const
{
    // "2>&1" folds diff's own errors, such as a missing folder, into the lines, so a failed
    // comparison is never an empty list.
    std::string command = "diff -r '" + mFolder + "/RecordFiles' '" + DeviceFolder() + "/RecordFiles' 2>&1";
    std::vector<std::string> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {"popen failed"};
    char line[4096];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(text);
    }
    pclose(pipe);
    // Sorting makes the result independent of diff's output order, so it can be compared with
    // TypeTwoDifferences.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> BackupSession::TypeTwoDifferences() const
{
    std::vector<std::string> lines;
    for (auto& recording : mRecordings) {
        if (recording.Type != 2)
            continue;
        fs::path path = fs::path(mFolder) / recording.AudioPath;
        // Each type-2 recording gives a line in diff's "Only in <dir>: <name>" form, built from
        // its audio file's path under the fixture folder.
        lines.push_back("Only in " + path.parent_path().string() + ": " + path.filename().string());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> BackupSession::TemporaryFiles() const
{
    std::vector<std::string> files;
    // recursive_directory_iterator throws if the backup folder does not exist.
    for (auto& entry : fs::recursive_directory_iterator(mBackupFolder)) {
        if (entry.path().filename().string().ends_with(".tmp"))
            files.push_back(entry.path().string());
    }
    return files;
}

std::vector<std::string> BackupSession::AudioRequests() const
{
    std::vector<std::string> requests;
    for (auto& request : mRecorder.Requests()) {
        // A target of "/a/b.wav?x=1" becomes "/a/b.wav". Without '?', find gives npos and the
        // whole target is kept.
        auto path = request.Target.substr(0, request.Target.find('?'));
        if (path.ends_with(".wav"))
            requests.push_back(path);
    }
    return requests;
}

std::string BackupSession::StateFileText() const
{
    // A missing state file yields an empty string.
    std::ifstream in(DeviceFolder() + "/LastBackupDate", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
