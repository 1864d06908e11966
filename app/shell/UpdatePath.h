#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the application and the launcher share of an update: the file names in
// the installation root, the plan's format and the rule for the relative paths
// that a manifest or a plan may name. Plain standard C++, so that the launcher
// links nothing else.
namespace UpdatePath {

inline constexpr const char* LauncherFile = "Launcher";
inline constexpr const char* LauncherNewFile = "Launcher.new";
inline constexpr const char* LauncherOldFile = "Launcher.old";
inline constexpr const char* ApplicationFile = "ParlonApp";
inline constexpr const char* PlanFile = "UpdatePlan.txt";
inline constexpr const char* PlanHeader = "PARLON_UPDATE_V1";

// The path with "/" between its components, or nothing when it is not a safe
// relative path: empty, a drive letter, a leading separator, a "." or ".."
// component, or a control character (which would break a plan line). "/" and
// "\" both separate; empty components (a trailing separator) are dropped.
std::optional<std::string> Normalize(std::string_view path);

// Whether a normalized path names what no manifest line may touch: the
// launcher's three files, which only the hand-over replaces, or the staging
// folder ".update" with anything in it.
bool IsReserved(std::string_view normalized);

struct PlanEntry
{
    enum class Kind
    {
        File,
        Delete
    };
    Kind Action;
    // Normalized.
    std::string Path;
};

// The entries of a whole plan text, or nothing when any line is malformed or
// names an unsafe or reserved path.
std::optional<std::vector<PlanEntry>> ParsePlan(std::string_view text);

} // namespace UpdatePath
