/*
 * Carries out the shared path rules. Normalize turns a relative path into a '/'-joined form or
 * refuses it. IsReserved matches a normalized path against the launcher's files and the staging
 * folder. ParsePlan reads plan text line by line and passes each path through both checks, so a
 * single bad line rejects the whole plan.
 */
#include <app/shell/UpdatePath.h>

namespace UpdatePath {

std::optional<std::string> Normalize(std::string_view path)
{
    if (path.empty() || path.front() == '/' || path.front() == '\\')
        return std::nullopt;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // A prefix such as "C:" makes a drive path on Windows, so it is refused even without a
    // following separator.
    if (path.size() >= 2 && letter(path[0]) && path[1] == ':')
        return std::nullopt;
    std::string normalized;
    size_t start = 0;
    // The test uses <= so the text after the last separator is still visited. For example, "a\b/"
    // yields "a", "b" and an empty last piece, giving "a/b".
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view component = path.substr(start, end - start);
        // Refusing "." and "..", instead of resolving them, keeps a path from climbing out of the
        // installation root.
        if (component == "." || component == "..")
            return std::nullopt;
        for (unsigned char c : component) {
            if (c < 0x20 || c == 0x7F)
                return std::nullopt;
        }
        if (!component.empty()) {
            if (!normalized.empty())
                normalized += '/';
            normalized += component;
        }
        start = end + 1;
    }
    if (normalized.empty())
        return std::nullopt;
    return normalized;
}

bool IsReserved(std::string_view normalized)
{
    const std::string_view staging = ".update";
    // starts_with alone would also match ".updater", so the next character must be '/'. The
    // equality test before it covers the case where no next character exists.
    return normalized == LauncherFile || normalized == LauncherNewFile || normalized == LauncherOldFile ||
           normalized == staging || (normalized.starts_with(staging) && normalized[staging.size()] == '/');
}

std::optional<std::vector<PlanEntry>> ParsePlan(std::string_view text)
{
    const std::string header = std::string(PlanHeader) + "\n";
    if (!text.starts_with(header))
        return std::nullopt;
    text.remove_prefix(header.size());
    std::vector<PlanEntry> entries;
    while (!text.empty()) {
        size_t end = text.find('\n');
        // Every line, the last one included, must end in a newline, so a text cut off mid-line is
        // refused.
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // Each line is a kind letter, a tab and a path: "F\tbin/app" installs a file and
        // "D\told.txt" deletes one.
        if (line.size() < 3 || line[1] != '\t' || (line[0] != 'F' && line[0] != 'D'))
            return std::nullopt;
        std::optional<std::string> path = Normalize(line.substr(2));
        if (!path || IsReserved(*path))
            return std::nullopt;
        entries.push_back({line[0] == 'F' ? PlanEntry::Kind::File : PlanEntry::Kind::Delete, *path});
    }
    return entries;
}

} // namespace UpdatePath
