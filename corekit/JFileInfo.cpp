/*
 * Asks std::filesystem with error codes, so a missing path gives false or INVALID_FILESIZE instead
 * of throwing.
 */
#include <corekit/JFileInfo.h>

bool JFileInfo::IsDirectory() const
{
    std::error_code error;
    return std::filesystem::is_directory(mPath.StdPath(), error);
}

uint64_t JFileInfo::FileSize() const
{
    std::error_code error;
    auto size = std::filesystem::file_size(mPath.StdPath(), error);
    return error ? INVALID_FILESIZE : uint64_t(size);
}
