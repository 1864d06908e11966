/*
 * Starts python3's http.server on a loopback port over the benchmark's temporary folder and
 * downloads one 200 MB file from it in each iteration, once with the curl tool and once through
 * DownloadManager. Files() builds the shared Fixture on its first call, before any server starts.
 * LoopbackServer reads its URL from the server's first output line and stops the process when it
 * goes out of scope. TimedManagerDownload waits on a condition variable that the manager's
 * TasksChanged signal wakes, and re-reads the new task's status after each wake.
 */
#include "BenchFolder.h"
#include "BenchProcess.h"
#include "InTurns.h"

#include <app/services/DownloadManager.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// A 200 MB download from a loopback server (python3 -m http.server) by the
// download manager, against the curl command-line tool: both in every
// iteration, in turns, from the same server. Reported is the manager's time
// and throughput, and its throughput as a share of curl's (x_curl).
namespace {

constexpr size_t FileSize = 200'000'000;

class LoopbackServer
{
public:
    // Port 0 lets the system pick a free port, and -u keeps Python's output unbuffered so the
    // banner line reaches the pipe at once.
    explicit LoopbackServer(const std::string& folder)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"python3", "-u",        "-m",          "http.server",  "0",
                              "--bind",  "127.0.0.1", "--directory", folder.c_str(), nullptr};
        posix_spawnp(&mPid, "python3", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end is closed so that the read below gets end of file,
        // not a hang, if the server exits before printing a line.
        close(ends[1]);
        // "Serving HTTP on 127.0.0.1 port N (http://127.0.0.1:N/) ..."
        std::string line;
        char c;
        while (read(ends[0], &c, 1) == 1 && c != '\n')
            line += c;
        close(ends[0]);
        auto start = line.find("(http://");
        auto end = line.find(')', start);
        if (start != std::string::npos && end != std::string::npos)
            mBaseUrl = line.substr(start + 1, end - start - 1);
    }
    ~LoopbackServer()
    {
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    const std::string& BaseUrl() const { return mBaseUrl; }

private:
    pid_t mPid = -1;
    std::string mBaseUrl;
};

struct Fixture
{
    Fixture()
    {
        Folder = MakeBenchFolder("BenchDownloadManager");
        if (Folder.empty())
            return;
        // The 1 MiB block is written repeatedly, and the last write is cut to the remainder:
        // 200,000,000 bytes take 190 full blocks and one of 770,560 bytes.
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 131 % 251);
        std::ofstream file(Folder + "/big.wav", std::ios::binary);
        for (size_t written = 0; written < FileSize; written += block.size())
            file.write(block.data(), std::streamsize(std::min(block.size(), FileSize - written)));
    }
    ~Fixture()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }
    std::string Folder;
};

Fixture& Files()
{
    // As a function-local static it is built on the first call and destroyed at program exit,
    // which deletes the folder.
    static Fixture fixture;
    return fixture;
}

// One download by the curl tool; its seconds, negative when it failed.
double TimedCurl(const std::string& url, const std::string& target)
{
    const auto start = std::chrono::steady_clock::now();
    // --fail turns an HTTP error status into a failed run, and --noproxy * keeps any proxy from
    // the environment out of the loopback request.
    if (!RunProgram({"curl", "--silent", "--fail", "--noproxy", "*", "--output", target, url}))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One download by the manager; its seconds, negative when it failed.
double TimedManagerDownload(const JString& url, const JString& target)
{
    DownloadManager* manager = DownloadManager::Instance();
    std::mutex mutex;
    std::condition_variable changed;
    // The handler takes the mutex before notifying. A change therefore cannot fall between the
    // predicate's check and the wait, since the waiter holds the mutex during both.
    auto connection = manager->TasksChanged.Connect(
        [&] {
            std::lock_guard lock(mutex);
            changed.notify_all();
        },
        DirectConnection);
    // The count before AddTask is the index the predicate reads. Until the count passes it, status
    // stays DownloadQueued and the wait goes on.
    manager->Lock();
    const int index = manager->TaskCount();
    manager->Unlock();
    const auto start = std::chrono::steady_clock::now();
    manager->AddTask(url, target);
    int status = DownloadQueued;
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
            manager->Lock();
            status = manager->TaskCount() > index ? manager->TaskAt(index)->Status : DownloadQueued;
            manager->Unlock();
            return status == DownloadFinished || status == DownloadFailed;
        });
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The handler captures mutex and changed by reference, so it must be disconnected before they
    // go out of scope.
    manager->TasksChanged.Disconnect(connection);
    return status == DownloadFinished ? seconds : -1;
}

void DownloadAgainstCurl(benchmark::State& state)
{
    LoopbackServer server(Files().Folder);
    const std::string url = server.BaseUrl() + "big.wav";
    const std::string curlTarget = Files().Folder + "/curl.wav";
    const JString managerTarget((Files().Folder + "/manager.wav").c_str());
    const InTurnsSeconds seconds = TimeInTurns(
        state, [&] { return TimedCurl(url, curlTarget); },
        [&] { return TimedManagerDownload(JString(url.c_str()), managerTarget); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileSize));
    // A value above 1 means the manager was faster: curl at 0.5 s and the manager at 0.4 s give
    // 1.25.
    if (seconds.Measured > 0)
        state.counters["x_curl"] = seconds.Baseline / seconds.Measured;
}
BENCHMARK(DownloadAgainstCurl)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
