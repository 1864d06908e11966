#include <app/Launcher/PlanInstaller.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t PlanLimit = std::uintmax_t(16) << 20;

class Handle
{
public:
    explicit Handle(int fd) : mFd(fd) {}
    ~Handle()
    {
        if (mFd >= 0)
            close(mFd);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    int Get() const { return mFd; }

private:
    int mFd;
};

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t done = write(fd, data, size);
        if (done <= 0)
            return false;
        data += done;
        size -= size_t(done);
    }
    return true;
}

// Makes a rename inside the folder survive a crash.
bool SyncFolder(const fs::path& folder)
{
    Handle handle(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return handle.Get() >= 0 && fsync(handle.Get()) == 0;
}

// A new file is a program when it starts like one.
bool LooksExecutable(const char* head, size_t size)
{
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
    const std::uintmax_t size = fs::file_size(mPlan, error);
    if (error || size > PlanLimit)
        return false;
    std::ifstream stream(mPlan, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!stream.good() && !stream.eof())
        return false;
    std::optional<std::vector<UpdatePath::PlanEntry>> entries = UpdatePath::ParsePlan(text);
    if (!entries)
        return false;
    for (const UpdatePath::PlanEntry& entry : *entries) {
        if (entry.Action == UpdatePath::PlanEntry::Kind::File &&
            !fs::is_regular_file(fs::symlink_status(mPlan.parent_path() / "files" / entry.Path)))
            return false;
    }
    mEntries = std::move(*entries);
    return true;
}

bool PlanInstaller::Apply() const
{
    for (const UpdatePath::PlanEntry& entry : mEntries) {
        const fs::path target = mRoot / entry.Path;
        if (entry.Action == UpdatePath::PlanEntry::Kind::Delete) {
            std::error_code error;
            fs::remove(target, error);
            if (error)
                return false;
        } else if (!Install(mPlan.parent_path() / "files" / entry.Path, target)) {
            return false;
        }
    }
    return true;
}

bool PlanInstaller::Install(const fs::path& staged, const fs::path& target) const
{
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error)
        return false;
    Handle source(open(staged.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.Get() < 0)
        return false;
    const fs::path temporary = target.string() + ".tmp";
    unlink(temporary.c_str());
    Handle copy(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (copy.Get() < 0)
        return false;

    std::vector<char> block(65536);
    mode_t mode = 0644;
    struct stat installed
    {
    };
    const bool replaces = stat(target.c_str(), &installed) == 0;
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
    if (!written || fchmod(copy.Get(), mode) != 0 || fsync(copy.Get()) != 0 ||
        rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return SyncFolder(target.parent_path());
}
