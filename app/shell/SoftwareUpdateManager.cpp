/*
 * Instance builds one manager for the installation root and this process. CheckForUpdates starts
 * the worker thread, whose Run calls FetchReleaseInfo, stores the release under mMutex, clears
 * mCheckRunning and emits CheckFinished. PrepareUpdate copies that release, runs UpdatePreparation
 * outside the lock and keeps the plan and staged launcher paths, which LaunchUpdater passes to
 * LauncherHandOver. Shutdown blocks new checks, aborts both fetchers and joins the worker; Restart
 * resumes the fetchers and allows checks again.
 */
#include <app/shell/SoftwareUpdateManager.h>

#include <app/common/UpdateServer.h>
#include <app/device/DeviceJson.h>
#include <app/shell/LauncherHandOver.h>
#include <app/shell/UpdateFiles.h>
#include <app/shell/UpdatePreparation.h>
#include <app/shell/VersionText.h>

#include <nlohmann/json.hpp>

#include <unistd.h>

using json = nlohmann::json;

namespace {

constexpr const char* CheckFailed = "SoftwareUpdateCheckFailed";

} // namespace

SoftwareUpdateManager* SoftwareUpdateManager::Instance()
{
    static SoftwareUpdateManager manager(InstallRoot(), getpid());
    return &manager;
}

SoftwareUpdateManager::SoftwareUpdateManager(const JString& installRoot, pid_t processId)
    : mInstallRoot(installRoot), mProcessId(processId)
{
}

SoftwareUpdateManager::~SoftwareUpdateManager()
{
    Shutdown();
}

void SoftwareUpdateManager::CheckForUpdates()
{
    // exchange returns the old value, so of two callers only the first goes on, and the flag is
    // already set for it.
    if (mCheckRunning.exchange(true))
        return;
    // The finished previous run is joined before the thread is started again.
    if (mThreadStarted)
        Join();
    {
        std::lock_guard lock(mMutex);
        // After Shutdown no check starts; the flag is cleared so a check can start once Restart
        // has run.
        if (mStopped) {
            mCheckRunning = false;
            return;
        }
    }
    // A failed start clears the flag, so a later call can try again.
    mThreadStarted = Start();
    if (!mThreadStarted)
        mCheckRunning = false;
}

void SoftwareUpdateManager::Shutdown()
{
    {
        std::lock_guard lock(mMutex);
        mStopped = true;
    }
    // Aborting lets Join return without waiting for a download to finish.
    mCheckFetcher.Abort();
    mPrepareFetcher.Abort();
    if (mThreadStarted)
        Join();
}

void SoftwareUpdateManager::Restart()
{
    Shutdown();
    // The fetchers transfer again after the Abort in Shutdown; mStopped is cleared last, under the
    // lock.
    mCheckFetcher.Resume();
    mPrepareFetcher.Resume();
    std::lock_guard lock(mMutex);
    mStopped = false;
}

void SoftwareUpdateManager::Run()
{
    FetchReleaseInfo();
    // Cleared before the signal, so a listener already sees the check as finished.
    mCheckRunning = false;
    CheckFinished();
}

void SoftwareUpdateManager::FetchReleaseInfo()
{
    if (!UpdateServer::Configured()) {
        SetLastError(CheckFailed);
        return;
    }
    // An empty result means the transfer failed and ends in CheckFailed.
    std::optional<std::string> body = mCheckFetcher.Get(UpdateServer::ApplicationUrl() + "Version.json", 10,
                                                        UpdateFetcher::ReleaseFileLimit);
    if (!body) {
        SetLastError(CheckFailed);
        return;
    }
    // Every value is parsed into locals first, so a missing key, a wrong type or a Schema other
    // than 1 throws before anything is stored. For example, a body without "Schema" gives 0 and
    // throws; a "ListSize" of -5 or "5" throws, and a missing one leaves the size 0.
    try {
        json info = json::parse(*body);
        if (info.value("Schema", 0) != 1)
            throw std::invalid_argument("Schema");
        JString version(info.at("Version").get<std::string>());
        JString manifestPath(info.at("List").get<std::string>());
        JString manifestDigest(info.at("ListSHA256").get<std::string>());
        uint64_t manifestSize = 0;
        if (info.contains("ListSize")) {
            if (!info["ListSize"].is_number_unsigned())
                throw std::invalid_argument("ListSize");
            manifestSize = info["ListSize"].get<uint64_t>();
        }
        JVector<JString> chinese = DeviceJson::TextElements(info, "Updates-Chinese");
        JVector<JString> english = DeviceJson::TextElements(info, "Updates-English");

        // Stored together under the lock, so a reader never sees half of one release and half of
        // another. A successful check also clears the error word.
        std::lock_guard lock(mMutex);
        mHasUpdate = IsNewerVersion(version, Version);
        mLatestVersion = version;
        mManifestPath = manifestPath;
        mManifestDigest = manifestDigest;
        mManifestSize = manifestSize;
        mUpdatesChinese = std::move(chinese);
        mUpdatesEnglish = std::move(english);
        mLastErrorWord = JString();
    } catch (const std::exception&) {
        SetLastError(CheckFailed);
    }
}

bool SoftwareUpdateManager::HasUpdate() const
{
    std::lock_guard lock(mMutex);
    return mHasUpdate;
}

JString SoftwareUpdateManager::LatestVersion() const
{
    std::lock_guard lock(mMutex);
    return mLatestVersion;
}

JVector<JString> SoftwareUpdateManager::UpdatesChinese() const
{
    std::lock_guard lock(mMutex);
    return mUpdatesChinese;
}

JVector<JString> SoftwareUpdateManager::UpdatesEnglish() const
{
    std::lock_guard lock(mMutex);
    return mUpdatesEnglish;
}

JString SoftwareUpdateManager::LastErrorWord() const
{
    std::lock_guard lock(mMutex);
    return mLastErrorWord;
}

void SoftwareUpdateManager::SetLastError(const char* word)
{
    std::lock_guard lock(mMutex);
    mLastErrorWord = JString(word);
}

JString SoftwareUpdateManager::PlanPath() const
{
    std::lock_guard lock(mMutex);
    return mPlanPath;
}

bool SoftwareUpdateManager::PrepareUpdate()
{
    UpdateRelease release;
    {
        // The old plan is cleared first, so a failed preparation leaves LaunchUpdater nothing to
        // start.
        std::lock_guard lock(mMutex);
        if (!mHasUpdate)
            return false;
        release = {mLatestVersion, mManifestPath, mManifestDigest, mManifestSize};
        mPlanPath = JString();
        mStagedLauncherPath = JString();
    }
    // Runs without the lock, so readers are not held up by the downloads.
    UpdatePreparation preparation(mInstallRoot, mPrepareFetcher);
    if (!preparation.Run(release)) {
        SetLastError(preparation.ErrorWord());
        return false;
    }
    std::lock_guard lock(mMutex);
    mPlanPath = preparation.PlanPath();
    mStagedLauncherPath = preparation.StagedLauncherPath();
    mLastErrorWord = JString();
    return true;
}

bool SoftwareUpdateManager::LaunchUpdater()
{
    JString planPath, stagedLauncher;
    {
        std::lock_guard lock(mMutex);
        planPath = mPlanPath;
        stagedLauncher = mStagedLauncherPath;
    }
    // An empty root or a missing plan fails without starting the launcher.
    if (mInstallRoot.IsEmpty() || planPath.IsEmpty() ||
        !LauncherHandOver(mInstallRoot).Start(stagedLauncher, planPath, mProcessId)) {
        SetLastError("SoftwareUpdateStartFailed");
        return false;
    }
    return true;
}
