/*
 * Carries out an update plan against an installation folder through descriptor-relative calls.
 * Load reads the plan file, parses it with UpdatePath::ParsePlan and checks every line against the
 * root and the staged "files" folder before keeping the entries. Apply then walks them in order,
 * sending deletions to Delete and installs to Install. Both Load and Apply open the root and
 * staged folders afresh and hand those descriptors down, and OpenParent resolves each path beneath
 * them one component at a time. mEntries stays empty until a Load succeeds, so Apply before that
 * changes nothing.
 */
#include <app/Launcher/PlanInstaller.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

namespace fs = std::filesystem;

namespace {

// 16 MiB: a plan file larger than this is refused before it is read into memory.
constexpr std::uintmax_t PlanLimit = std::uintmax_t(16) << 20;

// Owns one descriptor and closes it when destroyed or replaced; copying is deleted so that no two
// Handles close the same descriptor.
class Handle
{
public:
    explicit Handle(int fd = -1) : mFd(fd) {}
    ~Handle()
    {
        if (mFd >= 0)
            close(mFd);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int Get() const { return mFd; }
    void Reset(int fd)
    {
        if (mFd >= 0)
            close(mFd);
        mFd = fd;
    }
    // Hands the descriptor to the caller, who must then close it, and leaves -1 behind so the
    // destructor does nothing.
    int Release() { return std::exchange(mFd, -1); }

private:
    int mFd;
};

int OpenFolder(const fs::path& path)
{
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The folder that holds the path's last component, which goes to name,
// reached from base one folder at a time; with create, missing folders are
// made. -1 with errno set when a component is missing (ENOENT), a symbolic
// link or no folder.
int OpenParent(int base, const std::string& path, bool create, std::string& name)
{
    // A duplicate is walked so that the caller's base descriptor stays open and owned by the
    // caller. For "Lib/a/b.so" the loop opens Lib, then a, and name becomes "b.so". A path without
    // a slash returns a copy of base itself.
    Handle folder(dup(base));
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
        const std::string component = path.substr(start, slash - start);
        // O_NOFOLLOW makes a component that is a symbolic link fail to open instead of being
        // followed.
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = openat(folder.Get(), component.c_str(), flags);
        // EEXIST counts as success, so a folder made in the meantime is still opened.
        if (next < 0 && errno == ENOENT && create &&
            (mkdirat(folder.Get(), component.c_str(), 0755) == 0 || errno == EEXIST))
            next = openat(folder.Get(), component.c_str(), flags);
        if (next < 0) {
            // Closing the folder may overwrite errno, so the cause is kept and restored for
            // callers that test for ENOENT.
            const int cause = errno;
            folder.Reset(-1);
            errno = cause;
            return -1;
        }
        folder.Reset(next);
    }
    name = path.substr(start);
    return folder.Release();
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // write may take fewer bytes than asked, and the rest goes on the next turn. A return of 0
        // counts as failure so the loop cannot spin.
        ssize_t done = write(fd, data, size);
        if (done <= 0)
            return false;
        data += done;
        size -= size_t(done);
    }
    return true;
}

// A new file is a program when it starts like one.
bool LooksExecutable(const char* head, size_t size)
{
    // The ELF magic or a "#!" script line; Install passes only the first block it reads.
    return (size >= 4 && std::memcmp(head,
                                     "\x7F"
                                     "ELF",
                                     4) == 0) ||
           (size >= 2 && std::memcmp(head, "#!", 2) == 0);
}

} // namespace

bool PlanInstaller::Load()
{
    std::error_code error;
    // The size is checked before reading so that an oversized plan is never read; a missing plan
    // file fails here.
    const std::uintmax_t size = fs::file_size(mPlan, error);
    if (error || size > PlanLimit)
        return false;
    std::ifstream stream(mPlan, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof, which is not an error; any other state without good means the
    // read failed.
    if (!stream.good() && !stream.eof())
        return false;
    std::optional<std::vector<UpdatePath::PlanEntry>> entries = UpdatePath::ParsePlan(text);
    if (!entries)
        return false;
    Handle root(OpenFolder(mRoot));
    // The staged folder may be absent when the plan only deletes; each install line checks it
    // below.
    Handle staged(OpenFolder(mPlan.parent_path() / "files"));
    if (root.Get() < 0)
        return false;
    for (const UpdatePath::PlanEntry& entry : *entries) {
        std::string name;
        // Folders that are missing in the root are made when the line is applied.
        Handle installed(OpenParent(root.Get(), entry.Path, false, name));
        // Any other failure, such as a symbolic link on the way, refuses the whole plan.
        if (installed.Get() < 0 && errno != ENOENT)
            return false;
        if (entry.Action == UpdatePath::PlanEntry::Kind::Delete)
            continue;
        struct stat status
        {
        };
        // Each install line needs its staged file to be a regular file reached without links; name
        // is overwritten here with the staged file's name.
        Handle folder(staged.Get() < 0 ? -1 : OpenParent(staged.Get(), entry.Path, false, name));
        if (folder.Get() < 0 || fstatat(folder.Get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            return false;
    }
    // Entries are kept only once every line has passed.
    mEntries = std::move(*entries);
    return true;
}

bool PlanInstaller::Apply() const
{
    Handle root(OpenFolder(mRoot));
    Handle staged(OpenFolder(mPlan.parent_path() / "files"));
    if (root.Get() < 0)
        return false;
    // Lines run in plan order and are not undone: when one fails, the lines before it stay
    // applied.
    for (const UpdatePath::PlanEntry& entry : mEntries) {
        const bool applied = entry.Action == UpdatePath::PlanEntry::Kind::Delete
                                 ? Delete(root.Get(), entry.Path)
                                 : Install(staged.Get(), root.Get(), entry.Path);
        if (!applied)
            return false;
    }
    return true;
}

bool PlanInstaller::Delete(int rootFolder, const std::string& path)
{
    std::string name;
    Handle folder(OpenParent(rootFolder, path, false, name));
    // A missing parent means the file is already gone, which counts as done.
    if (folder.Get() < 0)
        return errno == ENOENT;
    // The entry itself is removed, a symbolic link included, never what it points to.
    if (unlinkat(folder.Get(), name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    // A folder is removed only when it is empty; otherwise the deletion fails.
    return errno == EISDIR && unlinkat(folder.Get(), name.c_str(), AT_REMOVEDIR) == 0;
}

bool PlanInstaller::Install(int stagedFolder, int rootFolder, const std::string& path) const
{
    std::string stagedName, name;
    Handle stagedParent(stagedFolder < 0 ? -1 : OpenParent(stagedFolder, path, false, stagedName));
    // create is true only here, so folders named by the plan are made under the root as needed.
    Handle folder(OpenParent(rootFolder, path, true, name));
    if (stagedParent.Get() < 0 || folder.Get() < 0)
        return false;
    Handle source(openat(stagedParent.Get(), stagedName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (source.Get() < 0)
        return false;
    const std::string temporary = name + ".tmp";
    // A leftover temporary file is removed first, so that O_EXCL below does not fail on it.
    unlinkat(folder.Get(), temporary.c_str(), 0);
    Handle copy(
        openat(folder.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (copy.Get() < 0)
        return false;

    std::vector<char> block(65536);
    // The mode of a new file that is not a program. The copy is created with 0600 until fchmod
    // sets the final mode.
    mode_t mode = 0644;
    struct stat installed
    {
    };
    // An existing regular file keeps its permission bits; a new one becomes 0755 only when its
    // first block looks like a program.
    const bool replaces = fstatat(folder.Get(), name.c_str(), &installed, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISREG(installed.st_mode);
    bool first = true, written = true;
    for (;;) {
        ssize_t got = read(source.Get(), block.data(), block.size());
        if (got < 0)
            written = false;
        if (got <= 0)
            break;
        if (first && !replaces && LooksExecutable(block.data(), size_t(got)))
            mode = 0755;
        first = false;
        if (!WriteAll(copy.Get(), block.data(), size_t(got))) {
            written = false;
            break;
        }
    }
    if (replaces)
        mode = installed.st_mode & 07777;
    // fsync comes before rename so that the name never points at data not yet on disk. On any
    // failure the temporary file is removed and the installed file is left as it was.
    if (!written || fchmod(copy.Get(), mode) != 0 || fsync(copy.Get()) != 0 ||
        renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0) {
        unlinkat(folder.Get(), temporary.c_str(), 0);
        return false;
    }
    // The rename survives a crash only once the folder is synced.
    return fsync(folder.Get()) == 0;
}
