#pragma once

#include <app/services/DownloadTask.h>

#include <corekit/JQueue.h>
#include <corekit/JSignal.h>
#include <corekit/JThread.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// Saves recordings into files the user chose, one task at a time in queue
// order, each through LocalPath + ".tmp" that replaces the target by rename
// only once the transfer is complete. Tasks stay in the list for the
// program's life; the downloads page reads them under Lock.
class DownloadManager final : public JThread
{
public:
    static constexpr int CopyBlockSize = 65536;

    static DownloadManager* Instance();
    ~DownloadManager() override;

    void AddTask(const JString& url, const JString& path);
    void AddLocalTask(const JString& source, const JString& path);

    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }
    // The caller holds the lock.
    int TaskCount() const { return int(mTasks.size()); }
    DownloadTask* TaskAt(int index) { return &mTasks[size_t(index)]; }

    void SetFileSize(int index, uint64_t size);
    enum class ProgressSignal
    {
        OnChange,
        Always
    };
    void SetProgress(int index, int percent, ProgressSignal when = ProgressSignal::OnChange);
    // Ends the worker; a transfer in progress is aborted and its task fails.
    void Shutdown();
    // After Shutdown, starts the worker again as at first use. The program
    // shuts its services down once, with its main window; tests that build
    // and end several main windows in one process start them again.
    void Restart();

    JSignal<> TasksChanged;

protected:
    void Run() override;

private:
    DownloadManager();

    void Append(DownloadTask task);
    // Marks the task running and returns a copy of it.
    DownloadTask StartTask(int index);
    [[nodiscard]] bool DownloadFile(int index);
    [[nodiscard]] bool CopyFile(int index);
    // Moves temp over target, or removes temp when that fails.
    [[nodiscard]] static bool Replace(const JString& temp, const JString& target);

    std::atomic<bool> mRunning = false;
    std::mutex mMutex;
    std::vector<DownloadTask> mTasks;
    JQueueBlock<int> mQueue;
};
