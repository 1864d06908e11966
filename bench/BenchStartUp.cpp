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
// own. Then the top-level X windows each program has made once its window
// shows, before any popup opens, and the resident memory of each 5 s later,
// ParlonApp with one device registered and online.

namespace {

constexpr unsigned long Accent = 0x52B2FA;
constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 800;
constexpr int Runs = 5;
// The first main window's wait, which the preloaded library cuts: a window
// that took longer waited it out.
constexpr double FirstShowWaitSeconds = 2.0;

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
};

Result Measure(Display* display, const Probe& probe, const std::string& folder)
{
    Result result;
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
    return result;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A private home for the program: its settings, its device folder with the
// recorder registered for automatic login, and the key of its password.
bool PrepareHome(TestRecorder& recorder)
{
    const std::string root = MakeBenchFolder("BenchStartUp");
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
    if (!PrepareHome(recorder)) {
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
    SetEnvironment({{"LD_PRELOAD", FIRST_SHOW_CUT}});
    // Centred on the screen, 1024 x 660 with a 50-pixel caption; the demo's
    // window stands at (40, 40).
    const Probe app{PARLON_APP, (ScreenWidth - 1024) / 2 + 700, (ScreenHeight - 660) / 2 + 40};
    const Probe demo{WIDGETS_DEMO, 40 + 250, 40 + 4};
    const std::string appFolder = app.program.substr(0, app.program.rfind('/'));
    std::vector<double> appSeconds, demoSeconds, appMemory, demoMemory, appWindows, demoWindows;
    for (auto _ : state) {
        for (int run = 0; run < Runs; ++run) {
            // Each program starts first in turn: the second finds the caches
            // the first warmed.
            Result demoRun, appRun;
            if (run % 2 == 0) {
                demoRun = Measure(display, demo, appFolder);
                appRun = Measure(display, app, appFolder);
            } else {
                appRun = Measure(display, app, appFolder);
                demoRun = Measure(display, demo, appFolder);
            }
            if (demoRun.seconds < 0 || appRun.seconds < 0) {
                state.SkipWithError("a window never showed");
                break;
            }
            if (demoRun.seconds >= FirstShowWaitSeconds || appRun.seconds >= FirstShowWaitSeconds) {
                state.SkipWithError("a window waited out its first show: the wait was not cut");
                break;
            }
            demoSeconds.push_back(demoRun.seconds);
            demoMemory.push_back(demoRun.residentMiB);
            demoWindows.push_back(demoRun.windows);
            appSeconds.push_back(appRun.seconds);
            appMemory.push_back(appRun.residentMiB);
            appWindows.push_back(appRun.windows);
        }
        state.SetIterationTime(Median(appSeconds));
    }
    XCloseDisplay(display);
    if (appSeconds.empty())
        return;
    state.counters["app_ms"] = Median(appSeconds) * 1000;
    state.counters["demo_ms"] = Median(demoSeconds) * 1000;
    state.counters["ratio"] = Median(appSeconds) / Median(demoSeconds);
    state.counters["app_windows"] = Median(appWindows);
    state.counters["demo_windows"] = Median(demoWindows);
    state.counters["app_rss_MiB"] = Median(appMemory);
    state.counters["demo_rss_MiB"] = Median(demoMemory);
    state.counters["rss_ratio"] = Median(appMemory) / Median(demoMemory);
}

BENCHMARK(StartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
