// Preloaded into a test's child process (support/ChildLimits.h): stands in
// for fsync and fdatasync, which fail with EIO for the files whose path holds
// the text of PARLON_FAILING_SYNCS (every file when it is empty), as on a
// disk that loses the write, and pass to the system otherwise. Built without
// sanitizers, since the programs the child starts inherit it.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool Fails(int handle)
{
    const char* part = std::getenv("PARLON_FAILING_SYNCS");
    if (part == nullptr)
        return false;
    if (*part == '\0')
        return true;
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length < 0)
        return false;
    path[length] = '\0';
    return std::strstr(path, part) != nullptr;
}

int Sync(long call, int handle)
{
    if (Fails(handle)) {
        errno = EIO;
        return -1;
    }
    return int(syscall(call, handle));
}

} // namespace

extern "C" {

// Tells the test that the stand-ins are in place.
__attribute__((visibility("default"))) int ParlonFailingSyncsLoaded()
{
    return 1;
}

__attribute__((visibility("default"))) int fsync(int handle)
{
    return Sync(SYS_fsync, handle);
}

__attribute__((visibility("default"))) int fdatasync(int handle)
{
    return Sync(SYS_fdatasync, handle);
}
}
