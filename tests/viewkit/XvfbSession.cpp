#include "XvfbSession.h"

#include "PressSpacing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>

extern char** environ;

namespace {

constexpr int StartTimeoutMs = 30000;

// True when xdotool finds the pointer at (x, y).
bool PointerAt(const std::string& x, const std::string& y)
{
    std::string location;
    if (XvfbSession::Run({"xdotool", "getmouselocation", "--shell"}, &location) != 0)
        return false;
    return location.find("X=" + x + "\n") != std::string::npos &&
           location.find("Y=" + y + "\n") != std::string::npos;
}

// Where xdotool finds the pointer; (-1, -1) when it cannot tell.
std::pair<int, int> PointerLocation()
{
    std::string location;
    if (XvfbSession::Run({"xdotool", "getmouselocation", "--shell"}, &location) != 0)
        return {-1, -1};
    auto value = [&](const std::string& name) {
        const size_t at = location.find(name + "=");
        return at == std::string::npos ? -1 : std::atoi(location.c_str() + at + name.size() + 1);
    };
    return {value("X"), value("Y")};
}

// The presses sent to the display of this process.
std::mutex gPressesMutex;
PressSpacing gPresses;

bool OnPath(const std::string& program)
{
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string candidate = folders.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string PackageOf(const std::string& program)
{
    if (program == "Xvfb")
        return "xvfb";
    if (program == "import")
        return "imagemagick";
    if (program == "xprop")
        return "x11-utils";
    return program;
}

pid_t Spawn(const std::vector<std::string>& arguments, posix_spawn_file_actions_t* actions)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

// The exit status, or -1 when the child was killed or outlived the time-out
// (then it is killed here).
int Wait(pid_t pid, int timeoutMs)
{
    // NOTE: glibc 2.36's <sys/pidfd.h> lacks C linkage; the system call is
    // called directly.
    int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd exited{pidfd, POLLIN, 0};
        int ready = 0;
        do
            ready = poll(&exited, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);
        close(pidfd);
        if (ready == 0)
            kill(pid, SIGKILL);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (!WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string ReadAll(int fd)
{
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    return text;
}

} // namespace

XvfbSession::~XvfbSession()
{
    Stop();
}

void XvfbSession::Stop()
{
    if (mWindowManagerPid > 0) {
        kill(mWindowManagerPid, SIGTERM);
        (void)Wait(mWindowManagerPid, StartTimeoutMs);
    }
    mWindowManagerPid = -1;
    if (mPid > 0) {
        kill(mPid, SIGTERM);
        (void)Wait(mPid, StartTimeoutMs);
    }
    mPid = -1;
}

std::string XvfbSession::MissingTools(const std::vector<std::string>& programs)
{
    std::string missing;
    for (const std::string& program : programs) {
        if (!OnPath(program))
            missing +=
                (missing.empty() ? "" : ", ") + program + " (Debian package " + PackageOf(program) + ")";
    }
    if (missing.empty())
        return missing;
    missing = "needs programs that are not installed: " + missing + "; scripts/install-deps installs them";
    // The test command installs every tool first: there a missing one is a
    // broken set-up, and the test that would be skipped fails instead.
    if (const char* required = getenv("PARLON_REQUIRE_TEST_TOOLS"); required && std::string(required) == "1")
        ADD_FAILURE() << missing;
    return missing;
}

bool XvfbSession::Start(int width, int height)
{
    if (mPid > 0)
        return true;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return false;
    // The server learns the descriptor by number: keep it clear of 0-2.
    const int serverEnd = 3;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], serverEnd);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // NOTE: by default the server resets whenever its last client leaves,
    // refusing connections meanwhile; the tools polling it come and go, so a
    // program starting on a loaded machine could find the display gone.
    mPid = Spawn({"Xvfb", "-displayfd", std::to_string(serverEnd), "-screen", "0", screen, "-dpi", "96",
                  "-nolisten", "tcp", "-noreset"},
                 &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    // The server writes its display number once it accepts clients.
    std::string number;
    pollfd ready{ends[0], POLLIN, 0};
    while (mPid > 0 && number.find('\n') == std::string::npos && poll(&ready, 1, StartTimeoutMs) > 0) {
        char buffer[32];
        ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, size_t(got));
    }
    close(ends[0]);
    if (number.find('\n') == std::string::npos) {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            (void)Wait(mPid, StartTimeoutMs);
        }
        mPid = -1;
        return false;
    }
    number.resize(number.find('\n'));
    mDisplay = ":" + number;
    {
        std::lock_guard lock(gPressesMutex);
        gPresses.Forget();
    }
    setenv("DISPLAY", mDisplay.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    unsetenv("WAYLAND_DISPLAY");
    return true;
}

bool XvfbSession::StartWithWindowManager(int width, int height)
{
    if (!Start(width, height))
        return false;
    if (mWindowManagerPid > 0)
        return true;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // No session manager, and none of the user's own configuration: an
    // empty one of its own, read through a descriptor it inherits. An empty
    // file would do the same, but with a dialog about it, a window that takes
    // the focus at a moment of its own.
    static constexpr char Configuration[] = R"(<?xml version="1.0"?><openbox_config xmlns="http://openbox.org/3.4/rc"/>)";
    const int configuration = memfd_create("openbox-rc.xml", 0);
    if (configuration >= 0 && write(configuration, Configuration, sizeof Configuration - 1) ==
                                  ssize_t(sizeof Configuration - 1))
        mWindowManagerPid = Spawn({"openbox", "--sm-disable", "--config-file",
                                   "/dev/fd/" + std::to_string(configuration)},
                                  &actions);
    if (configuration >= 0)
        close(configuration);
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
    while (mWindowManagerPid > 0 && std::chrono::steady_clock::now() < deadline) {
        if (Property("_NET_SUPPORTING_WM_CHECK").starts_with("window id"))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string XvfbSession::Property(const std::string& name, const std::string& window, int count)
{
    std::vector<std::string> command{"xprop"};
    if (window == "root")
        command.push_back("-root");
    else
        command.insert(command.end(), {"-id", window});
    if (count > 0) {
        std::string values = " = $0";
        for (int i = 1; i < count; ++i)
            values += ", $" + std::to_string(i);
        command.insert(command.end(), {"-f", name, "32c", values});
    }
    command.push_back(name);
    std::string output;
    if (Run(command, &output) != 0)
        return {};
    // "NAME(TYPE) = value" or "NAME(TYPE): value"; "NAME:  not found." without one.
    size_t at = output.find(") = ");
    size_t skip = 4;
    if (at == std::string::npos) {
        at = output.find("): ");
        skip = 3;
    }
    if (at == std::string::npos)
        return {};
    std::string value = output.substr(at + skip);
    while (!value.empty() && value.back() == '\n')
        value.pop_back();
    return value;
}

int XvfbSession::Run(const std::vector<std::string>& arguments, std::string* output, const std::string& input,
                     int timeoutMs)
{
    // Memory files rather than pipes: a tool that forks into the background
    // (xclip) may keep them open without holding anyone up.
    int in = memfd_create("tool-input", MFD_CLOEXEC);
    int out = memfd_create("tool-output", MFD_CLOEXEC);
    int err = memfd_create("tool-errors", MFD_CLOEXEC);
    int status = -1;
    if (in >= 0 && out >= 0 && err >= 0 && write(in, input.data(), input.size()) == ssize_t(input.size()) &&
        lseek(in, 0, SEEK_SET) == 0) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
        pid_t pid = Spawn(arguments, &actions);
        posix_spawn_file_actions_destroy(&actions);
        if (pid > 0)
            status = Wait(pid, timeoutMs);
        if (output)
            *output = ReadAll(out);
        if (status != 0) {
            std::string errors = ReadAll(err);
            fprintf(stderr, "%s exited with %d: %s\n", arguments.empty() ? "" : arguments[0].c_str(), status,
                    errors.c_str());
        }
    }
    for (int fd : {in, out, err}) {
        if (fd >= 0)
            close(fd);
    }
    return status;
}

int XvfbSession::XDoTool(const std::vector<std::string>& arguments, std::string* output)
{
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // "mousemove --sync" waits for the pointer to move: over a window where
    // it is already, for 15 s. There, the move needs no wait.
    if (command.size() >= 5 && command[1] == "mousemove" && command[2] == "--sync" &&
        PointerAt(command[3], command[4]))
        command.erase(command.begin() + 2);
    PressSpacing::Verdict verdict;
    {
        std::lock_guard lock(gPressesMutex);
        verdict = gPresses.Follow(arguments, PointerLocation);
    }
    if (!verdict.Refused.empty())
        ADD_FAILURE() << verdict.Refused;
    if (verdict.NotBefore)
        std::this_thread::sleep_until(*verdict.NotBefore);
    int status = Run(command, output);
    if (output && !output->empty() && output->back() == '\n')
        output->pop_back();
    return status;
}

void XvfbSession::PressTaken()
{
    std::lock_guard lock(gPressesMutex);
    gPresses.Taken(PressSpacing::Clock::now());
}

std::string XvfbSession::ClipBoardText()
{
    std::string text;
    if (Run({"xclip", "-o", "-selection", "clipboard"}, &text) != 0)
        return {};
    return text;
}

bool XvfbSession::SetClipBoardText(const std::string& text)
{
    return Run({"xclip", "-i", "-selection", "clipboard"}, nullptr, text) == 0;
}

bool XvfbSession::SaveScreenshot(const std::string& path, const std::string& window)
{
    return Run({"import", "-window", window, "png:" + path}) == 0;
}
