/*
 * Holds the GUI-facing side of the backup manager: the singleton and its worker thread, the list
 * of per-device tasks, and the small locked setters through which the worker reports progress.
 * StartBackup marks a task queued and pushes the device ID onto a blocking queue. Run pops IDs one
 * at a time and runs BackupDevice outside the lock, then records Finished or Failed. Every task
 * change is made under mMutex, and TasksChanged is emitted only after the lock is released.
 * Shutdown quits the queue and aborts HTTP before joining; Restart undoes both and starts again.
 */
#include <app/services/BackupManager.h>

#include <app/common/SoftwareSettings.h>
#include <app/device/DeviceManager.h>
#include <app/services/BackupFolder.h>

namespace {

// How often a paused worker checks the pause flag and mRunning again, so a resume or a shutdown is
// noticed within about this long.
constexpr unsigned PausePollMilliseconds = 100;

bool IsActive(const DeviceBackupTask& task)
{
    // Active means the worker holds the task or its status is scanning or downloading. Such a task
    // is neither started again nor given a new backup path.
    return task.Running || task.Status == BackupScanning || task.Status == BackupDownloading;
}

} // namespace

BackupManager* BackupManager::Instance()
{
    // Built at the first call, and its constructor starts the worker.
    static BackupManager manager;
    return &manager;
}

BackupManager::BackupManager()
{
    // Set before Start so that Run's loop does not end at once, and cleared again if the thread
    // did not start.
    mRunning = true;
    if (!Start())
        mRunning = false;
}

BackupManager::~BackupManager()
{
    Shutdown();
}

void BackupManager::Shutdown()
{
    // exchange lets only the first call, whether explicit or from the destructor, quit, abort and
    // join.
    if (!mRunning.exchange(false))
        return;
    mQueue.Quit();
    // NOTE: the transfer in progress ends now instead of at its time-out.
    mHttp.Abort();
    Join();
}

void BackupManager::Restart()
{
    // Shutdown leaves the queue quit and the client aborted; both are reopened before the thread
    // starts again.
    Shutdown();
    mQueue.Reopen();
    mHttp.Resume();
    mRunning = true;
    if (!Start())
        mRunning = false;
}

DeviceBackupTask* BackupManager::Task(const JString& deviceID) const
{
    // Returns the first task with this ID. EnsureDevice creates a task only when none is found, so
    // there is at most one per device.
    for (auto& task : mTasks) {
        if (task->DeviceID == deviceID)
            return task.get();
    }
    return nullptr;
}

std::shared_ptr<Device> BackupManager::FindDevice(const JString& deviceID) const
{
    return DeviceManager::Instance().FindDevice(deviceID);
}

JString BackupManager::DeviceBackupPath(const JString& deviceID) const
{
    return MakeDeviceBackupPath(SoftwareSettings::Instance()->BackupPath.Get(), deviceID);
}

void BackupManager::EnsureDevice(Device* device)
{
    if (!device)
        return;
    // The setting is read before mMutex is taken.
    const JString setting = SoftwareSettings::Instance()->BackupPath.Get();
    std::lock_guard lock(mMutex);
    DeviceBackupTask* task = Task(device->ID);
    if (!task) {
        // Tasks are held through unique_ptr and never removed here, so their addresses survive
        // vector growth, and the worker's raw pointer stays valid.
        mTasks.push_back(std::make_unique<DeviceBackupTask>());
        task = mTasks.back().get();
        task->DeviceID = device->ID;
    }
    task->DeviceName = device->NameCopy();
    const bool idle = !IsActive(*task);
    // A changed backup folder takes effect only on an idle task; an active one keeps its path and
    // file rows until its run ends.
    if (idle && setting != task->BackupPath) {
        task->BackupPath = setting;
        task->CurrentDate.Clear();
        task->Files.clear();
        task->Status = BackupIdle;
    }
    RecordDate day;
    JString time;
    MissingRecordings missing;
    // Read from the folder the task actually uses. When no state can be read, the time shown is
    // cleared.
    if (!ReadBackupState(idle ? setting : task->BackupPath, task->DeviceID, day, &time, &missing))
        time.Clear();
    task->BackupTime = time;
    task->LostFiles = missing.LostCount();
}

bool BackupManager::StartBackup(Device* device)
{
    // Refused when no backup folder is set or the ID is unusable as a folder name, since both give
    // an empty path.
    if (!device || device->ConnectState != Connected || DeviceBackupPath(device->ID).IsEmpty())
        return false;
    // EnsureDevice takes mMutex itself, and std::mutex is not recursive, so it must run before the
    // lock below.
    EnsureDevice(device);
    {
        std::lock_guard lock(mMutex);
        DeviceBackupTask* task = Task(device->ID);
        // An active task is refused, so a device sits in the queue at most once at a time.
        if (!task || IsActive(*task))
            return false;
        task->Running = true;
        // The path is fixed when queued; BackupDevice reads it from the task, not from the
        // settings.
        task->BackupPath = SoftwareSettings::Instance()->BackupPath.Get();
        task->Status = BackupQueued;
        task->CurrentDate.Clear();
        task->Files.clear();
    }
    TasksChanged();
    mQueue.Push(device->ID);
    return true;
}

bool BackupManager::TogglePause(Device* device)
{
    if (!device)
        return false;
    {
        std::lock_guard lock(mMutex);
        DeviceBackupTask* task = Task(device->ID);
        if (!task || !IsActive(*task))
            return false;
        // Only the flag changes; the worker sees it at its next WaitIfPaused, including inside a
        // transfer's body callback.
        task->Paused = !task->Paused;
    }
    TasksChanged();
    return true;
}

void BackupManager::Run()
{
    while (mRunning) {
        JString id;
        // Pop fails once the queue is quit, and the loop then checks mRunning again.
        if (!mQueue.Pop(id))
            continue;
        DeviceBackupTask* task;
        {
            std::lock_guard lock(mMutex);
            // The pointer is used after the lock is released, which is sound because tasks are
            // never removed from the list.
            task = Task(id);
        }
        if (!task)
            continue;
        // The shared ownership keeps the device alive while the registry may drop it.
        std::shared_ptr<Device> device = FindDevice(id);
        // A device that is missing or not Connected fails the task without any transfer.
        bool done = device && device->ConnectState == Connected && BackupDevice(*device, task);
        {
            std::lock_guard lock(mMutex);
            task->Running = false;
            // Cleared so that the next StartBackup does not begin paused.
            task->Paused = false;
            task->Status = done ? BackupFinished : BackupFailed;
        }
        TasksChanged();
    }
}

void BackupManager::SetTaskStatus(DeviceBackupTask* task, BackupStatus status, const RecordDate* day)
{
    {
        std::lock_guard lock(mMutex);
        task->Status = status;
        // Shown as YYYY-MM-DD; a null day keeps the date shown before.
        if (day)
            task->CurrentDate = JString::Format("%04d-%02d-%02d", day->Year, day->Month, day->Day);
    }
    TasksChanged();
}

bool BackupManager::IsPaused(DeviceBackupTask* task)
{
    std::lock_guard lock(mMutex);
    return task->Paused;
}

bool BackupManager::WaitIfPaused(DeviceBackupTask* task, bool* wasPaused)
{
    // Returns false only once mRunning is cleared, which makes the caller end the run as Failed.
    while (mRunning) {
        if (!IsPaused(task))
            return true;
        if (wasPaused)
            *wasPaused = true;
        JThread::mSleep(PausePollMilliseconds);
    }
    return false;
}

int BackupManager::AddFileTask(DeviceBackupTask* task, const JString& fileName)
{
    std::lock_guard lock(mMutex);
    // The returned index is the row's position. Files is cleared only when the task is idle or
    // newly queued, so the index stays valid during a run.
    task->Files.push_back({fileName, 0, 0, BackupFileWaiting});
    return int(task->Files.size()) - 1;
}

void BackupManager::SetFileSize(DeviceBackupTask* task, int index, uint64_t size)
{
    {
        std::lock_guard lock(mMutex);
        // An unchanged size emits nothing, sparing listeners a repeated TasksChanged.
        if (index < 0 || size_t(index) >= task->Files.size() || task->Files[size_t(index)].FileSize == size)
            return;
        task->Files[size_t(index)].FileSize = size;
    }
    TasksChanged();
}

void BackupManager::SetFileStatus(DeviceBackupTask* task, int index, BackupFileStatus status, int percent)
{
    {
        std::lock_guard lock(mMutex);
        if (index < 0 || size_t(index) >= task->Files.size())
            return;
        task->Files[size_t(index)].Status = status;
        // A negative percent keeps the one shown before.
        if (percent >= 0)
            task->Files[size_t(index)].Percent = percent;
    }
    TasksChanged();
}
