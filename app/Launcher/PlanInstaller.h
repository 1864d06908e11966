#pragma once

#include <app/shell/UpdatePath.h>

#include <filesystem>
#include <vector>

// Applies an update plan to the installation root: each "F" line installs the
// staged file from the "files" folder beside the plan over the installed one
// through a temporary file and rename, each "D" line removes an installed
// file. The whole plan is read and checked before anything changes.
class PlanInstaller
{
public:
    PlanInstaller(std::filesystem::path root, std::filesystem::path plan)
        : mRoot(std::move(root)), mPlan(std::move(plan))
    {
    }

    // False for a plan that is unreadable, malformed, names an unsafe path or
    // a staged file that is not a regular file.
    [[nodiscard]] bool Load();
    // Stops at the first file that cannot be installed.
    [[nodiscard]] bool Apply() const;

private:
    bool Install(const std::filesystem::path& staged, const std::filesystem::path& target) const;

    std::filesystem::path mRoot;
    std::filesystem::path mPlan;
    std::vector<UpdatePath::PlanEntry> mEntries;
};
