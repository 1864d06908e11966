// Applies a staged update once the application has exited, then starts the
// application again: Launcher --apply-update <plan> --pid <pid>, started with
// the installation root as its working folder.

#include <app/Launcher/PlanInstaller.h>
#include <app/shell/UpdatePath.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A process id names a zombie until its parent reaps it, so asking whether
// the id exists would wait for ever; a pidfd becomes readable at the exit
// itself.
bool WaitForExit(pid_t pid)
{
    int handle = int(syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0)
        return errno == ESRCH;
    pollfd ready{handle, POLLIN, 0};
    int result;
    while ((result = poll(&ready, 1, -1)) < 0 && errno == EINTR) {
    }
    close(handle);
    return result > 0;
}

void StartApplication(const fs::path& root)
{
    fs::path program = root / UpdatePath::ApplicationFile;
    if (!fs::exists(program))
        program = root / "Lib" / UpdatePath::ApplicationFile;
    std::string path = program.string();
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    (void)posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 || std::string_view(argv[1]) != "--apply-update" || std::string_view(argv[3]) != "--pid")
        return 2;
    pid_t pid = 0;
    const char* end = argv[4] + std::strlen(argv[4]);
    auto [last, status] = std::from_chars(argv[4], end, pid);
    if (status != std::errc() || last != end || pid <= 0)
        return 2;
    if (!WaitForExit(pid))
        return 3;
    std::error_code error;
    const fs::path root = fs::current_path(error);
    if (error)
        return 3;
    PlanInstaller installer(root, fs::absolute(argv[2], error));
    const bool applied = !error && installer.Load() && installer.Apply();
    StartApplication(root);
    return applied ? 0 : 1;
}
