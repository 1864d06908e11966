/*
 * Starts a program with its standard output on a pipe and reads that pipe in two ways. ReadLine
 * splits it into lines and keeps any partial line in mBuffered. Wait drains the rest to end of
 * file, hands it over after mBuffered, and reaps the child. The destructor kills and reaps any
 * child Wait has not reaped.
 */
#include "support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

extern char** environ;

ChildProcess::ChildProcess(const std::vector<std::string>& arguments)
{
    int pipeEnds[2];
    // Both pipe ends close on exec. The child still gets the write end as standard output, because
    // the copy dup2 makes does not carry the close-on-exec flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        mPid = pid;
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its own write end, so reads see end of file once the child's output is
    // closed.
    close(pipeEnds[1]);
    mOutput = pipeEnds[0];
}

ChildProcess::~ChildProcess()
{
    if (mPid > 0) {
        kill(mPid, SIGKILL);
        while (waitpid(mPid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (mOutput >= 0)
        close(mOutput);
}

int ChildProcess::Wait(std::string& output)
{
    if (mPid <= 0)
        return -1;
    char buffer[4096];
    for (ssize_t got; (got = read(mOutput, buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            mBuffered.append(buffer, size_t(got));
        else if (errno != EINTR)
            break;
    }
    output = std::exchange(mBuffered, {});
    int status = 0;
    pid_t ended;
    while ((ended = waitpid(mPid, &status, 0)) < 0 && errno == EINTR) {
    }
    // Cleared so that the destructor does not kill a process that has already been reaped.
    mPid = -1;
    return ended > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ChildProcess::ReadLine(int timeoutMs)
{
    for (;;) {
        auto end = mBuffered.find('\n');
        if (end != std::string::npos) {
            std::string line = mBuffered.substr(0, end);
            mBuffered.erase(0, end + 1);
            return line;
        }
        pollfd ready{mOutput, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) <= 0)
            return {};
        char buffer[512];
        ssize_t got = read(mOutput, buffer, sizeof buffer);
        if (got <= 0)
            return {};
        mBuffered.append(buffer, size_t(got));
    }
}
