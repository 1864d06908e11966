/*
 * Implements JDirectory over std::filesystem calls that take error codes instead of throwing;
 * failures come back as false or as an empty list.
 */
#include <corekit/JDirectory.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

bool JDirectory::Exists(const char* path)
{
    std::error_code error;
    return fs::is_directory(JFilePath(path).StdPath(), error);
}

bool JDirectory::Create(const char* path, bool parents)
{
    JFilePath folder(path);
    std::error_code error;
    if (parents)
        fs::create_directories(folder.StdPath(), error);
    else
        fs::create_directory(folder.StdPath(), error);
    // create_directory on an existing folder sets no error, so that counts as success.
    return !error;
}

bool JDirectory::Remove(const char* path, bool force)
{
    JFilePath target(path);
    std::error_code error;
    if (force)
        fs::remove_all(target.StdPath(), error);
    else
        fs::remove(target.StdPath(), error);
    // remove on a missing path sets no error, so it counts as success; a folder that is not empty,
    // removed without force, is an error.
    return !error;
}

bool JDirectory::Rename(const char* old_path, const char* new_path)
{
    std::error_code error;
    fs::rename(JFilePath(old_path).StdPath(), JFilePath(new_path).StdPath(), error);
    return !error;
}

bool JDirectory::Sync(const char* path)
{
    if (!path || !*path)
        return false;
    // O_DIRECTORY refuses a path that is not a folder; fsync on the folder's own handle flushes
    // its entries.
    const int handle = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return false;
    const bool synced = fsync(handle) == 0;
    close(handle);
    return synced;
}

JVector<JFilePath> JDirectory::FileList(const char* path)
{
    JFilePath folder(path);
    // Canonical makes the folder absolute, so every listed path joins that absolute folder with
    // the entry's name.
    if (folder.IsEmpty() || !folder.Canonical())
        return {};
    std::error_code error;
    fs::directory_iterator entries(folder.StdPath(), error);
    std::vector<std::string> names;
    // Stepping with an error code stops at the first read failure, and that failure empties the
    // whole result instead of giving a partial list.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error))
        names.push_back(entries->path().filename().native());
    if (error)
        return {};
    // std::string compares the raw bytes, so "B" sorts before "a".
    std::sort(names.begin(), names.end());
    JVector<JFilePath> list;
    list.Reserve(int(names.size()));
    for (auto& name : names)
        list.Append(JFilePath(folder.StdPath() / name));
    return list;
}

JVector<JFileInfo> JDirectory::FileInfoList(const char* path)
{
    JVector<JFileInfo> list;
    for (auto& entry : FileList(path))
        list.Append(JFileInfo(entry));
    return list;
}
