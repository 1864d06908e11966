#include "BenchFolder.h"
#include "XvfbSession.h"

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>
#include <tests/support/ProgramEnvironment.h>

#include <app/device/DeviceManager.h>
#include <corekit/JFilePath.h>

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// Start-up as the operator waits for it: from the spawn of the program to its
// main window's first frame on a private X server, seen from outside through
// one pixel of the caption, against the widgets demo measured the same way in
// the same run (five runs each, interleaved, each program starting first in
// turn; medians). The first main window of a program appears two seconds after
// it is shown, by design; here that wait is cut to a millisecond in both
// programs (FirstShowCut.cpp, preloaded), so that the time is the start-up's
// own, and each run checks in the library's record that it was cut, however
// long the start took. Then the top-level X windows each program has made once
// its window shows, before any popup opens, and the resident memory of each 5 s
// later, ParlonApp with one device registered and online.

namespace {

constexpr unsigned long Accent = 0x52B2FA;
constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 800;
constexpr int Runs = 5;
// The first main window's wait, the first timer a program sets, which the
// preloaded library cuts.
constexpr long FirstShowWaitMs = 2000;

struct Probe
{
    std::string program;
    // A caption pixel of the program's first window, clear of its title.
    int x;
    int y;
};

// Resident memory of a process in MiB.
double ResidentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// The windows on the screen, shown or not.
int TopLevelWindows(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return -1;
    if (children)
        XFree(children);
    return int(count);
}

struct Result
{
    // From the spawn to the pixel turning the accent colour; negative when
    // the window never showed.
    double seconds = -1;
    double residentMiB = 0;
    // Top-level windows the program has made when its window shows.
    int windows = 0;
    // The intervals of the timers the preloaded library cut, in milliseconds.
    std::vector<long> cutMs;
};

std::vector<long> ReadCuts(const std::string& record)
{
    std::vector<long> cuts;
    std::ifstream file(record);
    for (long interval = 0; file >> interval;)
        cuts.push_back(interval);
    return cuts;
}

// One start of the program, the preloaded library recording in `record`.
Result Measure(Display* display, const Probe& probe, const std::string& folder, const std::string& record)
{
    Result result;
    std::ofstream(record, std::ios::trunc).close();
    const int windowsBefore = TopLevelWindows(display);
    std::string program = probe.program;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned)
        return result;
    const Window root = DefaultRootWindow(display);
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        XImage* image = XGetImage(display, root, probe.x, probe.y, 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
        if (image)
            XDestroyImage(image);
        if (pixel == Accent) {
            result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            result.windows = TopLevelWindows(display) - windowsBefore;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));
    result.residentMiB = ResidentMiB(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    result.cutMs = ReadCuts(record);
    return result;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// What the runs of one program measured.
struct Samples
{
    std::vector<double> seconds;
    std::vector<double> residentMiB;
    std::vector<double> windows;

    void Add(const Result& result)
    {
        seconds.push_back(result.seconds);
        residentMiB.push_back(result.residentMiB);
        windows.push_back(result.windows);
    }
};

// Why a run of `program` measured nothing of worth; empty when it did.
std::string RunFault(const std::string& program, const Result& result)
{
    const std::string name = program.substr(program.rfind('/') + 1);
    if (result.seconds < 0)
        return "the window of " + name + " never showed";
    if (result.cutMs != std::vector<long>{FirstShowWaitMs}) {
        std::string cuts;
        for (long interval : result.cutMs)
            cuts += (cuts.empty() ? "" : ", ") + std::to_string(interval) + " ms";
        return "the first show of " + name + " waited: the preloaded library cut " +
               (cuts.empty() ? std::string("no timer") : "timers of " + cuts) + ", not the " +
               std::to_string(FirstShowWaitMs) + " ms wait alone";
    }
    return {};
}

// The runs of both programs, each first in turn (the second finds the caches
// the first warmed); the first fault found, or empty.
std::string MeasureInTurns(Display* display, const Probe& app, const Probe& demo, const std::string& folder,
                           const std::string& record, Samples& appSamples, Samples& demoSamples)
{
    for (int run = 0; run < Runs; ++run) {
        Result demoRun, appRun;
        if (run % 2 == 0) {
            demoRun = Measure(display, demo, folder, record);
            appRun = Measure(display, app, folder, record);
        } else {
            appRun = Measure(display, app, folder, record);
            demoRun = Measure(display, demo, folder, record);
        }
        if (std::string fault = RunFault(demo.program, demoRun); !fault.empty())
            return fault;
        if (std::string fault = RunFault(app.program, appRun); !fault.empty())
            return fault;
        demoSamples.Add(demoRun);
        appSamples.Add(appRun);
    }
    return {};
}

// A private home for the program in `root`: its settings, its device folder
// with the recorder registered for automatic login, and the key of its
// password.
bool PrepareHome(const std::string& root, TestRecorder& recorder)
{
    if (root.empty())
        return false;
    SetEnvironment(HomeVariables(root));
    const std::string dataHome = std::getenv("XDG_DATA_HOME");
    const std::string configHome = std::getenv("XDG_CONFIG_HOME");
    RecorderIdentity identity;
    identity.ID = "E0TESTRECORDER000001";
    identity.Password = "front-desk-secret";
    if (!WriteDefaultFixture(root + "/recorder", identity) || !recorder.Start(root + "/recorder"))
        return false;
    {
        DeviceManager registry((dataHome + "/ParlonApp/Devices/").c_str());
        FoundDeviceInfo info{identity.ID.c_str(),
                             identity.Model.c_str(),
                             identity.DisplayModel.c_str(),
                             identity.Version.c_str(),
                             "127.0.0.1",
                             recorder.Port(),
                             identity.Channels,
                             false};
        if (!registry.RegisterDevice("Front desk", info))
            return false;
        std::shared_ptr<Device> device = registry.FindDevice(identity.ID.c_str());
        device->UserName = identity.UserName.c_str();
        device->Password = identity.Password.c_str();
        device->SavePassword = true;
        device->AutoLogin = true;
        if (!device->Save())
            return false;
    }
    std::filesystem::create_directories(configHome + "/ParlonApp");
    std::error_code error;
    std::filesystem::copy_file(JFilePath::AppConfigLocation().StdString() + "/DeviceKey",
                               configHome + "/ParlonApp/DeviceKey", error);
    return !error;
}

void StartUp(benchmark::State& state)
{
    if (std::string missing = XvfbSession::MissingTools({"Xvfb"}); !missing.empty()) {
        state.SkipWithError(missing.c_str());
        return;
    }
    TestRecorder recorder;
    const std::string root = MakeBenchFolder("BenchStartUp");
    if (!PrepareHome(root, recorder)) {
        state.SkipWithError("the recorder or its registration failed");
        return;
    }
    SetEnvironment(ProgramVariables(FreePort(SOCK_DGRAM)));
    XvfbSession x;
    Display* display = x.Start(ScreenWidth, ScreenHeight) ? XOpenDisplay(x.Display().c_str()) : nullptr;
    if (!display) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    // For the two programs alone: Xvfb has started.
    const std::string record = root + "/first-show-cuts";
    SetEnvironment({{"LD_PRELOAD", FIRST_SHOW_CUT}, {"FIRST_SHOW_CUT_RECORD", record}});
    // Centred on the screen, 1024 x 660 with a 50-pixel caption; the demo's
    // window stands at (40, 40).
    const Probe app{PARLON_APP, (ScreenWidth - 1024) / 2 + 700, (ScreenHeight - 660) / 2 + 40};
    const Probe demo{WIDGETS_DEMO, 40 + 250, 40 + 4};
    const std::string appFolder = app.program.substr(0, app.program.rfind('/'));
    Samples appSamples, demoSamples;
    for (auto _ : state) {
        const std::string fault =
            MeasureInTurns(display, app, demo, appFolder, record, appSamples, demoSamples);
        if (!fault.empty()) {
            state.SkipWithError(fault.c_str());
            break;
        }
        state.SetIterationTime(Median(appSamples.seconds));
    }
    XCloseDisplay(display);
    if (state.error_occurred())
        return;
    state.counters["app_ms"] = Median(appSamples.seconds) * 1000;
    state.counters["demo_ms"] = Median(demoSamples.seconds) * 1000;
    state.counters["ratio"] = Median(appSamples.seconds) / Median(demoSamples.seconds);
    state.counters["app_windows"] = Median(appSamples.windows);
    state.counters["demo_windows"] = Median(demoSamples.windows);
    state.counters["app_rss_MiB"] = Median(appSamples.residentMiB);
    state.counters["demo_rss_MiB"] = Median(demoSamples.residentMiB);
    state.counters["rss_ratio"] = Median(appSamples.residentMiB) / Median(demoSamples.residentMiB);
}

BENCHMARK(StartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
