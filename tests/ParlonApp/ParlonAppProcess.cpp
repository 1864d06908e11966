/*
 * Starts a program as a child process, with the caller's variables laid over this process's
 * environment, the program's own folder as its working folder and its standard error sent to a
 * file. IsRunning reaps the child without blocking and records how it ended; Signal, WaitForExit,
 * Diagnosis and the destructor all go through it. A failed start leaves mPid at -1, which every
 * method reads as not running. When a test hangs, Diagnosis reports either how the program ended,
 * or its processor use over one second and each thread's state and kernel wait, both followed by
 * its error output.
 */
#include "ParlonAppProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The fields of /proc/.../stat after the name, which may hold spaces: the
// state is the first of them.
std::vector<std::string> StatFields(const std::string& path)
{
    std::ifstream file(path);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    const size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos)
        return fields;
    std::istringstream words(text.substr(nameEnd + 1));
    for (std::string word; words >> word;)
        fields.push_back(word);
    return fields;
}

// The first line without its newline; empty when the file cannot be read.
std::string ReadLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

} // namespace

ParlonAppProcess::ParlonAppProcess(const std::string& program, const Environment& environment,
                                   const std::string& errorFile)
    : mErrorFile(errorFile)
{
    // Collecting into a map lets the caller's entries replace same-named inherited ones; entries
    // without '=' are dropped.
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
    // These pointers point into texts, which must stay alive until posix_spawn has returned.
    std::vector<char*> envp;
    for (std::string& text : texts)
        envp.push_back(text.data());
    envp.push_back(nullptr);

    // The text before the last slash, e.g. "/opt/x/app" gives "/opt/x".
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

bool ParlonAppProcess::IsRunning() const
{
    // NOTE: an ended child stays a zombie, which /proc and kill still show,
    // until it is reaped: reaped here, its end is seen at once.
    if (mPid <= 0 || mExited)
        return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs; once it has returned the child's
    // pid, the child is reaped and mExited stops further calls.
    if (waitpid(mPid, &status, WNOHANG) == mPid) {
        mExited = true;
        // An end by a signal is recorded as -1.
        mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return !mExited;
}

ParlonAppProcess::~ParlonAppProcess()
{
    // After SIGKILL the blocking wait reaps the child, retried when a signal interrupts it, so no
    // zombie is left behind.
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

// Polls every 20 ms and gives -2 once the deadline passes, leaving the child running. Otherwise it
// gives the exit status, or -1 for a start that failed or an end by a signal; e.g. a timeout of
// 100 ms allows about five polls.
int ParlonAppProcess::WaitForExit(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (IsRunning()) {
        if (std::chrono::steady_clock::now() > deadline)
            return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return mPid > 0 ? mStatus : -1;
}

std::string ParlonAppProcess::ErrorOutput() const
{
    // Reads the file anew on each call, so it gives whatever the child has written so far.
    std::ifstream file(mErrorFile, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

double ParlonAppProcess::ProcessorSeconds() const
{
    // User and system time, the 12th and 13th fields after the name.
    const std::vector<std::string> fields = StatFields("/proc/" + std::to_string(mPid) + "/stat");
    if (fields.size() < 13)
        return 0;
    // Clock ticks divided by ticks per second, e.g. 150 + 50 ticks at 100 per second give 2.00 s.
    // A child that has been reaped has no stat file, which gives 0.
    return double(std::stoull(fields[11]) + std::stoull(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

std::string ParlonAppProcess::Diagnosis() const
{
    std::ostringstream text;
    // This IsRunning call may itself reap a child that has just ended.
    if (!IsRunning()) {
        text << "the program has ended, "
             << (mStatus >= 0 ? "with status " + std::to_string(mStatus) : std::string("by a signal"))
             << "; its error output:\n"
             << ErrorOutput();
        return text.str();
    }
    // A program that still works uses processor time; one that waits for
    // something that never comes does not.
    const double before = ProcessorSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double after = ProcessorSeconds();
    text << std::fixed << std::setprecision(2) << "the program still runs and has used " << after
         << " s of processor time, " << after - before << " s of it in the last second; its threads (state, "
         << "kernel wait):";
    std::error_code error;
    // The error_code form yields no entries instead of throwing when the process ends during the
    // second of waiting.
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(mPid) + "/task", error)) {
        const std::string folder = task.path().string();
        const std::vector<std::string> fields = StatFields(folder + "/stat");
        text << "\n  " << task.path().filename().string() << " " << ReadLine(folder + "/comm") << " "
             << (fields.empty() ? "?" : fields[0]) << " " << ReadLine(folder + "/wchan");
    }
    text << "\nits error output:\n" << ErrorOutput();
    return text.str();
}
