#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JString.h>

#include <filesystem>

// A path value, and the well-known folders of the user and the program.
// Paths are UTF-8 text; bytes that are not valid UTF-8 are kept as they are.
//
// The user's folders follow the XDG base directories: the roaming application
// data is $XDG_DATA_HOME (default ~/.local/share), the local application data
// $XDG_CONFIG_HOME (default ~/.config). Every location is given without a
// trailing "/" and is empty when it cannot be determined; none is created.
class COREKIT_API JFilePath
{
public:
    JFilePath() = default;
    JFilePath(const char* path);
    explicit JFilePath(std::filesystem::path path) : mPath(std::move(path)) {}

    bool IsEmpty() const { return mPath.empty(); }

    // Replaces the path by its weakly canonical form: the longest existing
    // leading part with links, "." and ".." resolved, the rest normalised as
    // text, a relative path taken from the current folder. False, and the path
    // unchanged, when that form cannot be computed.
    [[nodiscard]] bool Canonical();

    JFilePath FileName() const { return JFilePath(mPath.filename()); }
    // From the last dot of the file name, dot included; empty when none.
    JFilePath Extension() const { return JFilePath(mPath.extension()); }
    JFilePath Directory() const { return JFilePath(mPath.parent_path()); }
    // Made absolute against the current folder; empty when that fails.
    JFilePath Absolute() const;

    JString ToString() const { return JString(mPath.native()); }
    const std::filesystem::path& StdPath() const { return mPath; }

    static JString HomeLocation();
    static JString DesktopLocation();
    static JString DocumentsLocation();
    // The data folder followed by "/" and the program's file name.
    static JString AppDataLocation();
    // The configuration folder followed by "/" and the program's file name.
    static JString AppConfigLocation();
    static JString TempLocation();
    // The program's file as it was named at start, even when a reinstall or
    // an update has replaced it since.
    static JString ApplicationFilePath();
    static JString ApplicationDirPath();

private:
    std::filesystem::path mPath;
};
