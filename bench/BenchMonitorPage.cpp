// The monitor page under live status: each recorder reports its 64 lines
// 12.5 times a second, so eight recorders send 100 messages a second, and the
// GUI thread runs its own loop for 10 s with the page shown under "All". The
// figure is the GUI thread's CPU time over those 10 s, against the same page
// with no status coming in, in the same run: for one device and for eight.
// A message changes a few lines, as a line's call does; the worst case, every
// line changing in every message, is measured too. Each figure comes with the
// grid's paint count, and fails without a paint.
#include "BenchPageHome.h"
#include "PaintCount.h"

#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/MonitorPage.h>
#include <app/services/AudioPlayer.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JFont.h>
#include <viewkit/JGridList.h>
#include <viewkit/JWindow.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int Channels = 64;
constexpr int MaxDevices = 8;
constexpr auto Interval = 80ms;
// Lines that change in each message of the usual kind.
constexpr int ChangedLines = 3;
constexpr auto Window = 10s;

struct Recorder
{
    std::string Folder;
    TestRecorder Server;
};

// Eight recorders of 64 lines, each registered and online, and a monitor
// page in a shown window under "All".
struct Setup
{
    std::string Folder;
    std::vector<std::unique_ptr<Recorder>> Recorders;
    std::unique_ptr<JApplication> Application;
    std::unique_ptr<JWindow> MainWindow;
    MonitorPage* Page = nullptr;

    Setup()
    {
        Folder = MakeBenchHome("BenchMonitorPage");
        Application = std::make_unique<JApplication>();
        JFont::SetDefaultFont(JFont("Microsoft YaHei", 12, JFont::Normal, 80));
        MainWindow = std::make_unique<JWindow>();
        MainWindow->SetGeometry({0, 0, 1099, 699});
        Page = new MonitorPage();
        Page->SetParent(MainWindow.get());
        Page->SetDock(JDockFill);
        // A tab page starts hidden; the main window shows the selected one.
        Page->SetVisible(true);
        MainWindow->SetVisible(true);
        for (int index = 0; index < MaxDevices; ++index) {
            auto recorder = std::make_unique<Recorder>();
            RecorderIdentity identity;
            identity.ID = "EBENCHMONITORPAGE00" + std::to_string(index);
            identity.Channels = Channels;
            identity.Password = "secret";
            recorder->Folder = Folder + "/Recorder" + std::to_string(index);
            if (!WriteDefaultFixture(recorder->Folder, identity) || !recorder->Server.Start(recorder->Folder))
                std::abort();
            RegisterOnline(recorder->Server, identity, "Bench " + std::to_string(index));
            Recorders.push_back(std::move(recorder));
        }
        // The benchmarks choose how many devices the page shows.
        RunLoop(500ms);
    }

    // Keeps the first count devices registered.
    void KeepDevices(int count)
    {
        auto& registry = DeviceManager::Instance();
        while (int(registry.Devices.size()) > count)
            registry.UnregisterDevice(int(registry.Devices.size()) - 1);
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

enum class Change
{
    FewLines,
    EveryLine,
};

// All 64 lines of one recorder: with every message either every line changes,
// or a few lines, in turn, take the round's state.
std::string StatusMessage(int round, Change change)
{
    std::string message = R"({"ChannelList":[)";
    for (int channel = 1; channel <= Channels; ++channel) {
        if (channel > 1)
            message += ',';
        int lineRound = round;
        if (change == Change::FewLines) {
            // The last round in which this line was one of the changed ones.
            const int slot = (channel - 1) / ChangedLines;
            const int period = (Channels + ChangedLines - 1) / ChangedLines;
            lineRound = std::max(0, round - ((round - slot) % period + period) % period);
        }
        const int state = (lineRound + channel) % 10;
        message += R"({"Channel":)" + std::to_string(channel) + R"(,"State":)" + std::to_string(state) +
                   R"(,"Ring":)" + std::to_string(state == 3 ? lineRound % 5 : 0) + R"(,"TalkTime":)" +
                   std::to_string(lineRound + channel) + R"(,"PlayBack":)" + std::to_string(lineRound % 2) +
                   R"(,"RecordCondition":0,"PhoneNumber":"55501)" + std::to_string(channel) + R"("})";
    }
    return message + "]}";
}

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The GUI thread's CPU share while its loop runs for the window, with the
// first `pushing` recorders sending status every interval meanwhile.
double GuiCpuShare(Setup& setup, int pushing, Change change, double* messagesPerSecond)
{
    std::atomic<bool> running = true;
    std::thread pusher([&] {
        for (int round = 0; running; ++round) {
            const std::string message = StatusMessage(round, change);
            for (int index = 0; index < pushing; ++index)
                setup.Recorders[size_t(index)]->Server.PushStatus(message);
            std::this_thread::sleep_for(Interval);
        }
    });
    // Status messages that reached the page, as the GUI thread receives them.
    int delivered = 0;
    std::vector<std::pair<Device*, JSignal<Device*>::Connection>> counters;
    for (const auto& device : DeviceManager::Instance().Devices)
        counters.emplace_back(device.get(),
                              device->ChannelStatusChanged.Connect([&](Device*) { ++delivered; }));
    JWidget quitTarget;
    std::thread timer([&] {
        std::this_thread::sleep_for(Window);
        JSignalSlot::Push([&] { JApplication::PostEvent(&quitTarget, new JEvent(JEvent::Quit)); });
    });
    const double cpuBefore = ThreadCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    JApplication::Exec(&quitTarget);
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    running = false;
    pusher.join();
    timer.join();
    JSignalSlot::ExecAll();
    for (auto& [device, connection] : counters)
        device->ChannelStatusChanged.Disconnect(connection);
    *messagesPerSecond = delivered / wall;
    return cpu / wall;
}

void Measure(benchmark::State& state, int devices, int pushing, double* baseline,
             Change change = Change::FewLines)
{
    Setup& setup = Shared();
    setup.KeepDevices(devices);
    RunLoop(200ms);
    double share = 0;
    double messages = 0;
    PaintCount paints(setup.Page->GridList());
    // The page painted once as it is now, before the clock starts.
    setup.Page->GridList()->Repaint();
    JApplication::RefreshAll();
    if (paints.Count() == 0)
        state.SkipWithError("the grid never painted");
    paints.Reset();
    for (auto _ : state) {
        share = GuiCpuShare(setup, pushing, change, &messages);
        state.SetIterationTime(std::chrono::duration<double>(Window).count());
    }
    if (pushing > 0)
        paints.Report(state);
    else
        state.counters["paints"] = paints.Count();
    state.counters["gui_cpu_percent"] = share * 100;
    state.counters["status_per_second"] = messages;
    if (pushing == 0)
        *baseline = share;
    else if (*baseline > 0)
        state.counters["ratio_to_idle"] = share / *baseline;
}

double IdleEight = 0;
double IdleOne = 0;

void IdlePageEightDevices(benchmark::State& state)
{
    Measure(state, 8, 0, &IdleEight);
}
void StatusEightDevicesUnderAll(benchmark::State& state)
{
    Measure(state, 8, 8, &IdleEight);
}
void StatusEveryLineEightDevices(benchmark::State& state)
{
    Measure(state, 8, 8, &IdleEight, Change::EveryLine);
}
void IdlePageOneDevice(benchmark::State& state)
{
    Measure(state, 1, 0, &IdleOne);
}
void StatusOneDevice(benchmark::State& state)
{
    Measure(state, 1, 1, &IdleOne);
}

BENCHMARK(IdlePageEightDevices)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(StatusEightDevicesUnderAll)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(StatusEveryLineEightDevices)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(IdlePageOneDevice)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(StatusOneDevice)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
