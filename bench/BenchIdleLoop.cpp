#include "XvfbSession.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// Idle CPU of the GUI loop: the widgets demo sits 5 s on a private X server
// after its first paint, and its process CPU time (user + system, from /proc)
// is set against that wall time. Between its 20 ms ticks the loop sleeps on
// the X server's socket, so this is the cost of 50 empty ticks a second. Not
// measured on the offscreen driver, which has no socket to wait on.

namespace {

// User plus system time of a process, in seconds.
double CpuSeconds(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command name in parentheses may hold spaces; the fields follow it.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long user = 0, system = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index == 14)
            user = std::stoll(field);
        else if (index == 15)
            system = std::stoll(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// Starts the demo and waits for its "ready" line; the pid, or -1.
pid_t StartDemo()
{
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    char* argv[] = {const_cast<char*>(WIDGETS_DEMO), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, WIDGETS_DEMO, &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    FILE* output = fdopen(ends[0], "r");
    char line[256];
    bool ready = false;
    while (!ready && output && fgets(line, sizeof line, output))
        ready = std::string(line) == "ready\n";
    if (output)
        fclose(output);
    if (!ready && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    return pid;
}

void IdleLoop(benchmark::State& state)
{
    if (std::string missing = XvfbSession::MissingTools({"Xvfb"}); !missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    XvfbSession x;
    pid_t pid = x.Start() ? StartDemo() : -1;
    if (pid < 0) {
        state.SkipWithError("the demo did not start under Xvfb");
        return;
    }
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        double before = CpuSeconds(pid);
        auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu = CpuSeconds(pid) - before;
        state.SetIterationTime(wall);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["cpu_percent"] = 100 * cpu / wall;
}

BENCHMARK(IdleLoop)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
