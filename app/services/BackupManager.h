#pragma once

#include <app/device/Device.h>
#include <app/device/HttpClient.h>
#include <app/services/DeviceBackupTask.h>
#include <app/services/MissingRecordings.h>

#include <corekit/JQueue.h>
#include <corekit/JSignal.h>
#include <corekit/JThread.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// Copies the recordings of registered devices into the backup folder, one
// device at a time in the order they were started, day by day from the last
// completed day (the device folder's "LastBackupDate") to the device's latest
// recording day. Audio files arrive through ".tmp" files renamed into place,
// and a day's index files are written only after all of their audio files, so
// the local repository never sees a half-written recording.
//
// The public operations belong to the GUI thread; the worker runs everything
// else. The lock guards the task list and every task field and is never held
// across a transfer; TasksChanged is emitted after it is released.
class BackupManager final : public JThread
{
public:
    static BackupManager* Instance();
    ~BackupManager() override;

    // Stops the worker, aborting a transfer in progress; a second call does nothing.
    void Shutdown();
    // After Shutdown, starts the worker again as at first use. The program
    // shuts its services down once, with its main window; tests that build
    // and end several main windows in one process start them again.
    void Restart();

    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }
    // The caller holds the lock.
    DeviceBackupTask* Task(const JString& deviceID) const;
    DeviceBackupTask* FindTask(const JString& deviceID) const { return Task(deviceID); }

    std::shared_ptr<Device> FindDevice(const JString& deviceID) const;
    // The device's folder under the current backup folder setting; empty when none is set.
    JString DeviceBackupPath(const JString& deviceID) const;

    // Finds or creates the device's task and refreshes it; no signal.
    void EnsureDevice(Device* device);
    // Queues a backup of a Connected device; false when refused.
    [[nodiscard]] bool StartBackup(Device* device);
    // Flips the pause request of an active task.
    [[nodiscard]] bool TogglePause(Device* device);

    JSignal<> TasksChanged;

protected:
    void Run() override;

private:
    BackupManager();

    void SetTaskStatus(DeviceBackupTask* task, BackupStatus status, const RecordDate* day);
    // Waits while the task is paused; false once the worker is stopping.
    // wasPaused, when given, is set when the task was found paused.
    [[nodiscard]] bool WaitIfPaused(DeviceBackupTask* task, bool* wasPaused = nullptr);
    bool IsPaused(DeviceBackupTask* task);
    int AddFileTask(DeviceBackupTask* task, const JString& fileName);
    void SetFileSize(DeviceBackupTask* task, int index, uint64_t size);
    void SetFileStatus(DeviceBackupTask* task, int index, BackupFileStatus status, int percent);

    // How a file or a day ended: stored whole; short of a recording that the
    // device lists but answered "not found" for (the run goes on, and a later
    // run tries it again); or failed, which ends the run.
    enum class Outcome
    {
        Complete,
        Incomplete,
        Failed,
    };

    [[nodiscard]] bool BackupDevice(Device& device, DeviceBackupTask* task);
    // The run over the days from start to latest; completed is the last day
    // stored whole ({0, 0, 0} for none yet).
    [[nodiscard]] Outcome BackupDays(Device& device, DeviceBackupTask* task, const JString& backupPath,
                                     RecordDate start, const RecordDate& latest, MissingRecordings& missing,
                                     RecordDate& completed);
    [[nodiscard]] Outcome BackupDay(Device& device, DeviceBackupTask* task, const RecordDate& day,
                                    MissingRecordings& missing);
    // Asks once more for the lost recordings of days before start.
    [[nodiscard]] bool RetryLost(Device& device, DeviceBackupTask* task, const JString& backupPath,
                                 const RecordDate& start, MissingRecordings& missing);
    // Fetches one recording that the local copy lacks and counts the answer
    // in missing: Failed ends the run; Incomplete when it is missing but not
    // lost.
    [[nodiscard]] Outcome BackupRecording(Device& device, DeviceBackupTask* task,
                                          const JString& channelFolder, const JString& startTime, int channel,
                                          const RecordDate& day, MissingRecordings& missing);
    [[nodiscard]] Outcome DownloadAudioFile(const JString& url, const JString& localPath,
                                            DeviceBackupTask* task, int index);
    // One transfer into the temporary file; pausedDuring is set when the
    // task was paused while it ran.
    [[nodiscard]] Outcome Transfer(const JString& url, const JString& temporary, DeviceBackupTask* task,
                                   int index, bool& pausedDuring);

    // The file holds the missing recordings too, while there are any.
    [[nodiscard]] bool WriteBackupState(const JString& backupPath, const JString& deviceID,
                                        const RecordDate& day, const JString& backupTime,
                                        const MissingRecordings& missing);
    [[nodiscard]] bool ReadBackupState(const JString& backupPath, const JString& deviceID, RecordDate& day,
                                       JString* backupTime, MissingRecordings* missing = nullptr) const;

    std::atomic<bool> mRunning = false;
    mutable std::mutex mMutex;
    std::vector<std::unique_ptr<DeviceBackupTask>> mTasks;
    JQueueBlock<JString> mQueue;
    // One handle for the worker's requests, so that they share a connection.
    HttpClient mHttp;
};
