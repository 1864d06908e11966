#pragma once

#include <corekit/JString.h>

#include <cstdint>
#include <vector>

// The state of a device's backup, as the backups page shows it.
enum BackupStatus : int
{
    BackupIdle = 0,
    BackupQueued = 1,
    BackupScanning = 2,
    BackupDownloading = 3,
    BackupFinished = 4,
    BackupFailed = 5,
};

enum BackupFileStatus : int
{
    BackupFileWaiting = 0,
    BackupFileDownloading = 1,
    BackupFileDone = 2,
    BackupFileFailed = 3,
    // The device lists the recording but has answered "not found" for it in
    // several runs in a row: it no longer holds the recording.
    BackupFileLost = 4,
};

// One audio file of the current run.
struct BackupFileTask
{
    // The local path of the audio file.
    JString FileName;
    // From the response's Content-Length, else the bytes received; 0 while unknown.
    uint64_t FileSize = 0;
    int Percent = 0;
    BackupFileStatus Status = BackupFileWaiting;
};

// The backup of one device. Every field is guarded by the manager's lock.
struct DeviceBackupTask
{
    JString DeviceID;
    JString DeviceName;
    // The backup folder setting this task works in, taken when it was started.
    JString BackupPath;
    // The day being processed, "%04d-%02d-%02d".
    JString CurrentDate;
    // The last completed backup, "%04d-%02d-%02d %02d:%02d:%02d" local time.
    JString BackupTime;
    BackupStatus Status = BackupIdle;
    bool Running = false;
    bool Paused = false;
    // Recordings the device lists but no longer serves, as the last run or
    // the state file left them.
    int LostFiles = 0;
    std::vector<BackupFileTask> Files;
};
