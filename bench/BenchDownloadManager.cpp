#include <app/services/DownloadManager.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A 200 MB download from a loopback server (python3 -m http.server), timed
// for the download manager and for the curl command-line tool in the same run.
// curl is the baseline: compare the throughputs.
namespace {

constexpr size_t FileSize = 200'000'000;

class LoopbackServer
{
public:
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
        char name[] = "/tmp/parlon-bench-XXXXXX";
        if (!mkdtemp(name))
            return;
        Folder = name;
        std::string block(1 << 20, '\0');
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = char(i * 131 % 251);
        std::ofstream file(Folder + "/big.wav", std::ios::binary);
        for (size_t written = 0; written < FileSize; written += block.size())
            file.write(block.data(), std::streamsize(std::min(block.size(), FileSize - written)));
    }
    ~Fixture() { std::system(("rm -rf " + Folder).c_str()); }
    std::string Folder;
};

Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

void SetThroughput(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FileSize));
}

void CurlBaseline(benchmark::State& state)
{
    LoopbackServer server(Files().Folder);
    std::string command = "curl -s -o " + Files().Folder + "/curl.wav " + server.BaseUrl() + "big.wav";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("curl failed");
    }
    SetThroughput(state);
}
BENCHMARK(CurlBaseline)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void DownloadManagerDownload(benchmark::State& state)
{
    LoopbackServer server(Files().Folder);
    DownloadManager* manager = DownloadManager::Instance();
    std::mutex mutex;
    std::condition_variable changed;
    auto connection = manager->TasksChanged.Connect(
        [&] {
            std::lock_guard lock(mutex);
            changed.notify_all();
        },
        DirectConnection);
    JString url((server.BaseUrl() + "big.wav").c_str());
    JString target((Files().Folder + "/manager.wav").c_str());
    for (auto _ : state) {
        manager->Lock();
        int index = manager->TaskCount();
        manager->Unlock();
        manager->AddTask(url, target);
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] {
            manager->Lock();
            int status = manager->TaskCount() > index ? manager->TaskAt(index)->Status : DownloadQueued;
            manager->Unlock();
            return status == DownloadFinished || status == DownloadFailed;
        });
        manager->Lock();
        bool failed = manager->TaskAt(index)->Status == DownloadFailed;
        manager->Unlock();
        if (failed)
            state.SkipWithError("download failed");
    }
    manager->TasksChanged.Disconnect(connection);
    SetThroughput(state);
}
BENCHMARK(DownloadManagerDownload)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
