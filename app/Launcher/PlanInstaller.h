#pragma once

#include <app/shell/UpdatePath.h>

#include <filesystem>
#include <string>
#include <vector>

// Applies an update plan to the installation root: each "F" line installs the
// staged file from the "files" folder beside the plan over the installed one
// through a temporary file and rename, each "D" line removes an installed
// file. The whole plan is read and checked before anything changes.
//
// Paths are walked from a descriptor of the root (and of the "files" folder)
// one folder at a time, never through a symbolic link: a link inside the
// installation could otherwise lead an install or a deletion out of it.
class PlanInstaller
{
public:
    PlanInstaller(std::filesystem::path root, std::filesystem::path plan)
        : mRoot(std::move(root)), mPlan(std::move(plan))
    {
    }

    // False for a plan that is unreadable, malformed, names an unsafe or
    // reserved path, a path that crosses a symbolic link in the root, or a
    // staged file that is not a regular file.
    [[nodiscard]] bool Load();
    // Stops at the first line that cannot be applied.
    [[nodiscard]] bool Apply() const;

private:
    [[nodiscard]] bool Install(int stagedFolder, int rootFolder, const std::string& path) const;
    [[nodiscard]] static bool Delete(int rootFolder, const std::string& path);

    std::filesystem::path mRoot;
    std::filesystem::path mPlan;
    std::vector<UpdatePath::PlanEntry> mEntries;
};
