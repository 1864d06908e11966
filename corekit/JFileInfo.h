#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JFilePath.h>

#include <cstdint>

// Returned by JFileInfo::FileSize when the path is not a readable file.
inline constexpr uint64_t INVALID_FILESIZE = ~uint64_t(0);

// Questions about one path, asked of the file system each time.
class COREKIT_API JFileInfo
{
public:
    JFileInfo() = default;
    JFileInfo(const char* path) : mPath(path) {}
    JFileInfo(const JFilePath& path) : mPath(path) {}

    const JFilePath& Path() const { return mPath; }
    JFilePath FileName() const { return mPath.FileName(); }
    JFilePath Absolute() const { return mPath.Absolute(); }
    JFilePath Directory() const { return mPath.Directory(); }

    // An existing folder, or a link to one.
    bool IsDirectory() const;
    uint64_t FileSize() const;

private:
    JFilePath mPath;
};
