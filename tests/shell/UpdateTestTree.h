/*
 * Helpers for software-update tests. TreeDigests maps each file of an installation tree to its
 * SHA-256, so that two trees can be compared. CheckWaiter counts CheckFinished signals under a
 * mutex, so that a test can start a check and block until one more has finished.
 */
#pragma once

#include <app/shell/SoftwareUpdateManager.h>

#include "ReleaseServer.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

// Every regular file below root but the staging folder, by relative path,
// with its SHA-256 from sha256sum.
inline std::map<std::string, std::string> TreeDigests(const std::string& root)
{
    std::map<std::string, std::string> digests;
    for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string relative = std::filesystem::relative(entry.path(), root).string();
        // Relative paths under the staging folder all start with ".update", so this prefix test
        // drops the folder and everything in it; is_regular_file drops plain folders.
        if (entry.is_regular_file() && !relative.starts_with(".update"))
            digests[relative] = ReleaseServer::Sha256Sum(entry.path().string());
    }
    return digests;
}

// Runs checks on a manager and waits for each to finish.
class CheckWaiter
{
public:
    explicit CheckWaiter(SoftwareUpdateManager& manager) : mManager(manager)
    {
        manager.CheckFinished.Connect(
            [this] {
                std::lock_guard lock(mMutex);
                ++mFinished;
                mChanged.notify_all();
            },
            DirectConnection);
    }

    [[nodiscard]] bool Check()
    {
        std::unique_lock lock(mMutex);
        // The count is taken before the check starts, and the lock is released during
        // CheckForUpdates, so a finish reported inside that call can still take the mutex and be
        // counted; the result is false after 60 seconds without one.
        const int before = mFinished;
        lock.unlock();
        mManager.CheckForUpdates();
        lock.lock();
        return mChanged.wait_for(lock, std::chrono::seconds(60), [&] { return mFinished > before; });
    }

private:
    SoftwareUpdateManager& mManager;
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mFinished = 0;
};
