#pragma once

#include <app/shell/UpdateFetcher.h>

#include <corekit/JString.h>

#include <cstdint>
#include <string>
#include <vector>

// What a successful check learned of a release.
struct UpdateRelease
{
    JString Version;
    JString ManifestPath;
    JString ManifestDigest;
    uint64_t ManifestSize = 0;
};

// Turns a release into a staged update below the installation root:
// ".update/staging/<version>/" receives the manifest "List.json", the
// downloaded "packages", the inflated "files" and the plan "UpdatePlan.txt".
// Only files that differ from the installed ones are fetched.
class UpdatePreparation
{
public:
    UpdatePreparation(const JString& installRoot, UpdateFetcher& fetcher)
        : mInstallRoot(installRoot), mFetcher(fetcher)
    {
    }

    [[nodiscard]] bool Run(const UpdateRelease& release);

    // After a failure: the language-file word that names it.
    const char* ErrorWord() const { return mErrorWord; }
    JString PlanPath() const { return mPlanPath; }
    // The staged launcher, empty when the release does not change it.
    JString StagedLauncherPath() const { return mStagedLauncherPath; }

private:
    struct File
    {
        std::string Path;
        std::string Package;
        JString SHA256;
        JString CompressedSHA256;
        uint64_t Size = 0;
        uint64_t CompressedSize = 0;
        bool IsLauncher = false;
    };

    bool Fail(const char* word);
    bool ReadManifest(const std::string& body, const JString& version);
    bool IsInstalled(const File& file) const;
    bool Fetch(const File& file, const JString& packagesUrl);
    bool WritePlan();

    JString mInstallRoot;
    UpdateFetcher& mFetcher;
    JString mStaging;
    std::vector<File> mFetch;
    std::vector<std::string> mDelete;
    const char* mErrorWord = nullptr;
    JString mPlanPath;
    JString mStagedLauncherPath;
};
