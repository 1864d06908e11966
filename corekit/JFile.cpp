/*
 * Implements JFile over POSIX handles. Open canonicalizes the name, opens the file close-on-exec
 * and refuses folders. Read and Write retry when interrupted, and ReadAll reads in a loop up to
 * the size that Size reports. The static helpers wrap std::filesystem with error codes. SetAside
 * and KeepCopy share AsideName's ".bad" naming and walk its copy numbers until a name is free or
 * an earlier copy matches.
 */
#include <corekit/JFile.h>
#include <corekit/JFilePath.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Created files are readable and writable by their owner only.
constexpr mode_t CreatedFileMode = 0600;

int OpenFlags(int mode)
{
    int flags = O_CLOEXEC;
    // ReadWrite is 3, both access bits, so masking with it keeps only them; a mode with only
    // ReadOnly or with neither bit opens read-only.
    switch (mode & JFile::ReadWrite) {
    case JFile::WriteOnly:
        flags |= O_WRONLY;
        break;
    case JFile::ReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (mode & JFile::Append)
        flags |= O_APPEND;
    if (mode & JFile::Truncate)
        flags |= O_TRUNC;
    if (mode & JFile::Create)
        flags |= O_CREAT;
    return flags;
}

std::filesystem::path ToPath(const char* name)
{
    return name ? std::filesystem::path(name) : std::filesystem::path();
}
} // namespace

JFile::JFile(const JString& filename) : mFileName(filename) {}

JFile::~JFile()
{
    Close();
}

bool JFile::Open(int mode)
{
    // The earlier handle is closed before the new name is checked, so a failed Open leaves the
    // file closed.
    Close();
    JFilePath path(mFileName);
    // weakly_canonical also accepts a file that does not exist yet, so Create can still make it.
    if (path.IsEmpty() || !path.Canonical())
        return false;
    // The permission argument matters only when O_CREAT makes a new file, and the umask still
    // applies to it.
    int handle = ::open(path.ToString(), OpenFlags(mode), CreatedFileMode);
    if (handle == -1)
        return false;
    // A folder cannot be opened as a file on every platform the program
    // knows, so it is refused here too.
    struct stat status;
    if (fstat(handle, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(handle);
        return false;
    }
    mHandle = handle;
    return true;
}

void JFile::Close()
{
    if (mHandle == -1)
        return;
    ::close(mHandle);
    mHandle = -1;
}

bool JFile::Sync()
{
    return mHandle != -1 && fsync(mHandle) == 0;
}

bool JFile::Seek(int64_t pos)
{
    if (mHandle == -1 || pos < 0)
        return false;
    // lseek returns the new offset, so success means it equals pos; an offset past the end is
    // allowed.
    return lseek(mHandle, off_t(pos), SEEK_SET) == off_t(pos);
}

int64_t JFile::Pos() const
{
    if (mHandle == -1)
        return -1;
    return lseek(mHandle, 0, SEEK_CUR);
}

int64_t JFile::Size() const
{
    off_t current = Pos();
    if (current < 0)
        return -1;
    // Moves to the end to learn the size, then restores the earlier offset; a failed restore
    // reports -1 even though the end was found.
    off_t end = lseek(mHandle, 0, SEEK_END);
    if (lseek(mHandle, current, SEEK_SET) != current)
        return -1;
    return end;
}

int JFile::Read(void* data, int length)
{
    if (mHandle == -1 || length < 0)
        return -1;
    ssize_t count;
    do
        count = ::read(mHandle, data, size_t(length));
    while (count < 0 && errno == EINTR);
    return int(count);
}

int JFile::Write(const void* data, int length)
{
    if (mHandle == -1 || length < 0)
        return -1;
    auto bytes = static_cast<const char*>(data);
    int written = 0;
    while (written < length) {
        ssize_t count = ::write(mHandle, bytes + written, size_t(length - written));
        if (count < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes or any error other than EINTR stops the loop; bytes already out come
        // back as a short count, and -1 means nothing was written.
        if (count <= 0)
            return written > 0 ? written : -1;
        written += int(count);
    }
    return written;
}

bool JFile::ReadAll(JVector<unsigned char>& data)
{
    int64_t size = Size();
    // A size above INT_MAX cannot be a JVector's int length; a size of 0 returns at once and
    // leaves data untouched.
    if (size < 0 || size > INT_MAX)
        return false;
    if (size == 0)
        return true;
    JVector<unsigned char> content(static_cast<int>(size));
    int received = 0;
    while (received < size) {
        int count = Read(content.Data() + received, int(size) - received);
        // A read of 0 before the size is reached, as from a file that shrank meanwhile, fails and
        // leaves data unchanged, because content is moved only at the end.
        if (count <= 0)
            return false;
        received += count;
    }
    data = std::move(content);
    return true;
}

bool JFile::Exists(const char* filename)
{
    std::error_code error;
    return std::filesystem::exists(ToPath(filename), error);
}

bool JFile::Remove(const char* filename)
{
    std::error_code error;
    // remove returns false for a missing path without an error, so Remove reports false there.
    return std::filesystem::remove(ToPath(filename), error) && !error;
}

bool JFile::Rename(const char* old_name, const char* new_name)
{
    std::error_code error;
    std::filesystem::rename(ToPath(old_name), ToPath(new_name), error);
    return !error;
}

namespace {
// The names a file is set aside under: path + ".bad", then ".bad.1", ...
std::string AsideName(const char* path, int copy)
{
    const std::string bad = std::string(path) + ".bad";
    return copy == 0 ? bad : bad + "." + std::to_string(copy);
}

bool HoldsBytes(const std::string& name, const JVector<unsigned char>& content)
{
    JFile file(name.c_str());
    JVector<unsigned char> bytes;
    if (!file.Open(JFile::ReadOnly))
        return false;
    // An empty file leaves bytes empty.
    return file.ReadAll(bytes) && bytes.Size() == content.Size() &&
           std::equal(bytes.begin(), bytes.end(), content.begin());
}
} // namespace

JString JFile::SetAside(const char* path)
{
    if (!path || !*path)
        return {};
    // Tries path.bad, then path.bad.1, path.bad.2 and so on, until one name is free.
    for (int copy = 0;; ++copy) {
        const std::string name = AsideName(path, copy);
        // Never over an earlier copy, even one that appears meanwhile.
        if (renameat2(AT_FDCWD, path, AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
            return JString(name);
        // EINVAL is the answer of a file system that does not support RENAME_NOREPLACE; there the
        // first name Exists does not find is renamed to.
        if (errno == EINVAL) {
            // A file system without that flag (NFS).
            if (Exists(name.c_str()))
                continue;
            return Rename(path, name.c_str()) ? JString(name) : JString();
        }
        // Any other error, a missing path included, ends the search with an empty name; EEXIST
        // moves on to the next number.
        if (errno != EEXIST)
            return {};
    }
}

JString JFile::KeepCopy(const char* path, const JVector<unsigned char>& content)
{
    if (!path || !*path)
        return {};
    for (int copy = 0;; ++copy) {
        const std::string name = AsideName(path, copy);
        // O_EXCL: never over an earlier copy, even one that appears meanwhile.
        int handle = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, CreatedFileMode);
        if (handle < 0) {
            if (errno != EEXIST)
                return {};
            // An earlier copy with the same bytes is reused instead of adding another; one with
            // other bytes moves the search on. Empty content matches an empty earlier copy.
            if (HoldsBytes(name, content))
                return JString(name);
            continue;
        }
        const size_t size = size_t(content.Size());
        size_t written = 0;
        while (written < size) {
            ssize_t count = write(handle, content.Data() + written, size - written);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            written += size_t(count);
        }
        // The copy counts only once every byte is written and flushed; otherwise the partial file
        // is removed and the result is empty.
        const bool complete = written == size && fsync(handle) == 0;
        close(handle);
        if (!complete) {
            (void)Remove(name.c_str());
            return {};
        }
        return JString(name);
    }
}
