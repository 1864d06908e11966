#include <corekit/JFilePath.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace {
// Without trailing separators, except for the root itself.
std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An absolute folder named by an environment variable; unset, empty and
// relative values count as missing, as the XDG base directories require.
std::string FolderFromEnvironment(const char* variable)
{
    const char* value = getenv(variable);
    if (!value || value[0] != '/')
        return {};
    return WithoutTrailingSeparators(value);
}

// base + "/" + name, or empty when there is no base.
std::string Join(const std::string& base, const char* name)
{
    if (base.empty())
        return {};
    return (base == "/" ? std::string() : base) + "/" + name;
}

std::string XdgFolder(const char* variable, const char* default_under_home)
{
    std::string folder = FolderFromEnvironment(variable);
    return folder.empty() ? Join(FolderFromEnvironment("HOME"), default_under_home) : folder;
}

std::string RoamingAppDataFolder()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string LocalAppDataFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

// The program's own file, fixed when the library loads: once the file is
// replaced (a reinstall, an update) the link names it "<path> (deleted)", and
// the program's folders must not move while it runs.
const std::string& ExecutablePath()
{
    static const std::string path = [] {
        std::error_code error;
        std::string link = std::filesystem::read_symlink("/proc/self/exe", error).native();
        const std::string_view deleted = " (deleted)";
        if (!error && link.ends_with(deleted))
            link.resize(link.size() - deleted.size());
        return error ? std::string() : link;
    }();
    return path;
}
[[maybe_unused]] const std::string& ExecutablePathAtLoad = ExecutablePath();

// The program's own file name: "ParlonApp".
std::string AppName()
{
    const std::string& path = ExecutablePath();
    auto separator = path.rfind('/');
    return separator == std::string::npos ? std::string() : path.substr(separator + 1);
}

JString FolderWithAppName(const std::string& folder)
{
    std::string name = AppName();
    return name.empty() ? JString() : JString(Join(folder, name.c_str()));
}
} // namespace

JFilePath::JFilePath(const char* path)
{
    if (path)
        mPath = path;
}

bool JFilePath::Canonical()
{
    std::error_code error;
    auto absolute = std::filesystem::absolute(mPath, error);
    if (error)
        return false;
    auto canonical = std::filesystem::weakly_canonical(absolute, error);
    if (error)
        return false;
    mPath = std::move(canonical);
    return true;
}

JFilePath JFilePath::Absolute() const
{
    std::error_code error;
    auto absolute = std::filesystem::absolute(mPath, error);
    return error ? JFilePath() : JFilePath(std::move(absolute));
}

JString JFilePath::HomeLocation()
{
    return JString(FolderFromEnvironment("HOME"));
}

JString JFilePath::DesktopLocation()
{
    return JString(Join(FolderFromEnvironment("HOME"), "Desktop"));
}

JString JFilePath::DocumentsLocation()
{
    return JString(Join(FolderFromEnvironment("HOME"), "Documents"));
}

JString JFilePath::AppDataLocation()
{
    return FolderWithAppName(RoamingAppDataFolder());
}

JString JFilePath::AppConfigLocation()
{
    return FolderWithAppName(LocalAppDataFolder());
}

JString JFilePath::TempLocation()
{
    return JString(Join(LocalAppDataFolder(), "Temp"));
}

JString JFilePath::ApplicationFilePath()
{
    return JString(ExecutablePath());
}

JString JFilePath::ApplicationDirPath()
{
    const std::string& path = ExecutablePath();
    auto separator = path.rfind('/');
    return separator == std::string::npos ? JString() : JString(path.substr(0, separator));
}
