#include "ParlonAppProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

ParlonAppProcess::ParlonAppProcess(const std::string& program, const Environment& environment,
                                   const std::string& errorFile)
    : mErrorFile(errorFile)
{
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment)
        variables[name] = value;
    std::vector<std::string> texts;
    for (const auto& [name, value] : variables)
        texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    const std::string folder = program.substr(0, program.rfind('/'));
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ParlonAppProcess::~ParlonAppProcess()
{
    if (IsRunning()) {
        kill(mPid, SIGKILL);
        while (waitpid(mPid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

void ParlonAppProcess::Signal(int signal) const
{
    if (IsRunning())
        kill(mPid, signal);
}

int ParlonAppProcess::WaitForExit(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (IsRunning()) {
        int status = 0;
        const pid_t done = waitpid(mPid, &status, WNOHANG);
        if (done == mPid) {
            mExited = true;
            mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return mPid > 0 ? mStatus : -1;
}

std::string ParlonAppProcess::ErrorOutput() const
{
    std::ifstream file(mErrorFile, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}
