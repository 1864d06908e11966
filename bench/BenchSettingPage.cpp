// The settings page over two recorders of 64 lines, both online, in a shown
// window. Two waits of the operator, each against a baseline of the same
// run:
// - the running log read: from the text in hand (the read job has just
//   returned) to the painted list, for a log of 10 MB in 100 000 lines,
//   against splitting the text into lines alone;
// - choosing the other device's tab: from the selection to the painted
//   page with all ten sections filled, against one section's fill alone.
#include "BenchPageHome.h"
#include "PaintCount.h"

#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/settings/BaseSettingPage.h>
#include <app/pages/settings/RunningLogPage.h>
#include <app/pages/settings/SettingPage.h>
#include <app/shell/DeviceTabBar.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JEvent.h>
#include <viewkit/JFont.h>
#include <viewkit/JItemList.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Channels = 64;
constexpr int LogLines = 100000;
// Each line with its "\r\n": 10 000 000 bytes in all.
constexpr int LineBytes = 100;

struct Recorder
{
    std::string Folder;
    TestRecorder Server;
};

struct Setup
{
    std::string Folder;
    std::vector<std::unique_ptr<Recorder>> Recorders;
    std::unique_ptr<JApplication> Application;
    std::unique_ptr<JWindow> Window;
    SettingPage* Page = nullptr;
    RunningLogPage* LogPage = nullptr;
    BaseSettingPage* BasePage = nullptr;
    JString Log;

    Setup()
    {
        Folder = MakeBenchHome("BenchSettingPage");
        Application = std::make_unique<JApplication>();
        JFont::SetDefaultFont(JFont("Microsoft YaHei", 12, JFont::Normal, 80));
        Window = std::make_unique<JWindow>();
        Window->SetGeometry({0, 0, 1099, 699});
        // A page shows in a tab control, as in the main window.
        auto* tabs = new JTabControl(Window.get());
        tabs->SetDock(JDockFill);
        Page = new SettingPage();
        tabs->AddPage(Page);
        for (SettingPageBase* section : Page->Sections()) {
            if (auto* log = dynamic_cast<RunningLogPage*>(section))
                LogPage = log;
            if (auto* base = dynamic_cast<BaseSettingPage*>(section))
                BasePage = base;
        }
        Window->SetVisible(true);
        for (int index = 0; index < 2; ++index) {
            auto recorder = std::make_unique<Recorder>();
            RecorderIdentity identity;
            identity.ID = "EBENCHSETTINGPAGE00" + std::to_string(index);
            identity.Channels = Channels;
            identity.Password = "secret";
            recorder->Folder = Folder + "/Recorder" + std::to_string(index);
            if (!WriteDefaultFixture(recorder->Folder, identity) || !recorder->Server.Start(recorder->Folder))
                std::abort();
            RegisterOnline(recorder->Server, identity, "Bench " + std::to_string(index));
            Recorders.push_back(std::move(recorder));
        }
        Page->DeviceTabs()->SelectDevice(0);
        RunLoop(std::chrono::milliseconds(500));

        std::string log;
        log.reserve(size_t(LogLines) * LineBytes);
        for (int line = 0; line < LogLines; ++line) {
            std::string text = "2026-12-14 10:" + std::to_string(line / 6000 % 60) + ":" +
                               std::to_string(line / 100 % 60) + " CH" + std::to_string(line % 64 + 1) +
                               " line state changed, entry " + std::to_string(line) + " ";
            text.resize(LineBytes - 2, '.');
            log += text + "\r\n";
        }
        Log = JString(log);
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

double SplitSeconds = 0;
double OneFillSeconds = 0;

// The baseline: the lines as a stream splits them, each into a text.
void SplitLogAlone(benchmark::State& state)
{
    Setup& setup = Shared();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        JVector<JString> lines;
        std::istringstream in(setup.Log.StdString());
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.Append(JString(line));
        }
        benchmark::DoNotOptimize(lines);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (lines.Size() != LogLines)
            state.SkipWithError("not every line split");
    }
    SplitSeconds = total / double(state.iterations());
}
BENCHMARK(SplitLogAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// From the text in hand to the painted list, the log section in view.
void ShowLogToPaintedList(benchmark::State& state)
{
    Setup& setup = Shared();
    setup.Page->OnBookmarkClicked(9);
    JApplication::RefreshAll();
    PaintCount paints(setup.LogPage->LogList());
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        setup.LogPage->ShowLog(JString());
        JApplication::RefreshAll();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        setup.LogPage->ShowLog(setup.Log);
        // The relayout the new lines ask for, which the loop's next tick runs.
        setup.LogPage->LogList()->Relayout();
        JApplication::RefreshAll();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (setup.LogPage->LogList()->Items().Size() != LogLines)
            state.SkipWithError("not every line shown");
    }
    paints.Report(state, int(state.iterations()));
    if (SplitSeconds > 0)
        state.counters["ratio_to_split"] = total / double(state.iterations()) / SplitSeconds;
}
BENCHMARK(ShowLogToPaintedList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The baseline: one section filled for the other device.
void OneSectionFill(benchmark::State& state)
{
    Setup& setup = Shared();
    auto& devices = DeviceManager::Instance().Devices;
    int next = 1;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        setup.BasePage->SetDevice(devices[size_t(next)]);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        next = 1 - next;
    }
    OneFillSeconds = total / double(state.iterations());
    setup.BasePage->SetDevice(setup.Page->Sections()[0]->CurrentDevice());
}
BENCHMARK(OneSectionFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// From the tab's selection to the painted page, every section filled.
void SelectDeviceToPaintedPage(benchmark::State& state)
{
    Setup& setup = Shared();
    setup.Page->OnBookmarkClicked(0);
    JApplication::RefreshAll();
    PaintCount paints(setup.Page);
    int next = 1;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        setup.Page->DeviceTabs()->SelectDevice(next);
        JApplication::RefreshAll();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        next = 1 - next;
    }
    paints.Report(state, int(state.iterations()));
    state.counters["page_width"] = setup.Page->Width();
    state.counters["log_width"] = setup.LogPage->Width();
    if (OneFillSeconds > 0)
        state.counters["ratio_to_one_fill"] = total / double(state.iterations()) / OneFillSeconds;
}
BENCHMARK(SelectDeviceToPaintedPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace
