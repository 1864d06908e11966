#pragma once

#include <app/shell/UpdateFetcher.h>

#include <corekit/JSignal.h>
#include <corekit/JString.h>
#include <corekit/JThread.h>
#include <corekit/JVector.h>

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>

// The self-update service. Its worker fetches "Version.json" from the
// application's folder on the update server and keeps whether that release is
// newer than this program; PrepareUpdate downloads, verifies and inflates the
// release's changed files into a staging folder and writes the update plan;
// LaunchUpdater hands the plan to the launcher, which applies it once this
// process has exited.
//
// The check runs on the worker, PrepareUpdate on a job thread and
// LaunchUpdater on the UI thread; every shared result is read and written
// under one mutex, and readers get copies.
class SoftwareUpdateManager : public JThread
{
public:
    static SoftwareUpdateManager* Instance();

    // Stages below installRoot and names processId to the launcher; the
    // program's instance uses its own root and process.
    SoftwareUpdateManager(const JString& installRoot, pid_t processId);
    ~SoftwareUpdateManager() override;

    // Starts a check unless one is running.
    void CheckForUpdates();
    // Stops the worker, aborting a transfer in progress; also ends a
    // preparation's transfer. Runs again, doing nothing, from the destructor.
    void Shutdown();
    // After Shutdown, checks may start again, as at first use. The program
    // shuts the manager down once, with its main window; tests that build and
    // end several main windows in one process start it again.
    void Restart();

    bool HasUpdate() const;
    JString LatestVersion() const;
    JVector<JString> UpdatesChinese() const;
    JVector<JString> UpdatesEnglish() const;
    JString LastErrorWord() const;
    void SetLastError(const char* word);
    JString PlanPath() const;

    [[nodiscard]] bool PrepareUpdate();
    [[nodiscard]] bool LaunchUpdater();

    // Emitted on the worker after every check, successful or not.
    JSignal<> CheckFinished;

protected:
    void Run() override;

private:
    void FetchReleaseInfo();

    const JString mInstallRoot;
    const pid_t mProcessId;

    mutable std::mutex mMutex;
    std::atomic<bool> mCheckRunning = false;
    bool mThreadStarted = false;
    bool mStopped = false;
    bool mHasUpdate = false;
    JString mLatestVersion;
    JString mManifestPath;
    JString mManifestDigest;
    uint64_t mManifestSize = 0;
    JVector<JString> mUpdatesChinese;
    JVector<JString> mUpdatesEnglish;
    JString mLastErrorWord;
    JString mPlanPath;
    JString mStagedLauncherPath;

    UpdateFetcher mCheckFetcher;
    UpdateFetcher mPrepareFetcher;
};
