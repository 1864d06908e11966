#pragma once

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderRecordings.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/Device.h>
#include <app/services/BackupManager.h>

#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A test recorder with 16 channels and recordings of every type on four days
// around a month end (2024-02-28, 2024-02-29, 2024-03-01, 2024-03-03), a
// device registered under the test's name and logged in to it by its own
// connection thread, and a fresh backup folder set (with a trailing "/").
class BackupSession : public testing::Test
{
protected:
    static constexpr auto Watchdog = std::chrono::seconds(60);

    void SetUp() override;
    void TearDown() override;

    // Waits until the device's task is no longer running; its status.
    std::optional<BackupStatus> WaitForEnd();
    // A copy of the device's task.
    DeviceBackupTask TaskCopy();
    // Calls back on the worker for every task change until the session ends.
    void OnTasksChanged(std::function<void()> callback);
    // Runs the action on the worker once, as the first audio transfer is
    // about to start: the next record file the run asks for is that audio.
    void AtFirstTransfer(std::function<void()> action);

    // The backup's copy of the fixture's RecordFiles and the device folder.
    std::string DeviceFolder() const;
    // The lines of `diff -r` between the fixture's and the backup's RecordFiles.
    std::vector<std::string> Differences() const;
    // The "Only in" lines that the type-2 recordings alone should give.
    std::vector<std::string> TypeTwoDifferences() const;
    // Every file under the backup folder whose name ends in ".tmp".
    std::vector<std::string> TemporaryFiles() const;
    // The audio files requested since the last clear of the log, in order.
    std::vector<std::string> AudioRequests() const;
    std::string StateFileText() const;

    RecorderIdentity mIdentity;
    std::string mFolder;
    std::string mBackupFolder;
    std::vector<RecorderRecording> mRecordings;
    TestRecorder mRecorder;
    std::shared_ptr<Device> mDevice;
    BackupManager* mManager = nullptr;
    JSignal<>::Connection mConnection;
    std::atomic<bool> mTransferStarted = false;
};
