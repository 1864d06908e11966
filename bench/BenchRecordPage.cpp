// The record page over 100 000 recordings on the test recorder: a Query
// click until the grid has painted, against QueryRecordImpl alone measured
// in turns with it; the peak memory a listed record costs; deleting 5 000 of
// 20 000 listed rows in one pass, against erasing them one by one.
#include "BenchPageHome.h"
#include "InTurns.h"
#include "PaintCount.h"

#include <tests/recorder/RecorderIndexFile.h>

#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/RecordPage.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JFont.h>
#include <viewkit/JGridList.h>
#include <viewkit/JWindow.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr int Channels = 25;
constexpr int PerChannel = 4000;

long StatusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::string(key).size());
    }
    return 0;
}

// One recorder holding one day of 25 channels x 4000 recordings, a device
// logged in to it, and a record page in a shown window.
struct Setup
{
    std::string Folder;
    TestRecorder Recorder;
    std::unique_ptr<JApplication> Application;
    std::unique_ptr<JWindow> Window;
    RecordPage* Page = nullptr;
    std::shared_ptr<Device> Target;

    Setup()
    {
        Folder = MakeBenchHome("BenchRecordPage");
        RecorderIdentity identity;
        identity.ID = "EBENCHRECORDPAGE0001";
        identity.Channels = Channels;
        identity.Password = "secret";
        if (!WriteDefaultFixture(Folder + "/Recorder", identity))
            std::abort();
        for (int channel = 1; channel <= Channels; ++channel) {
            RecorderIndexFile::Slots slots;
            for (int slot = 0; slot < PerChannel; ++slot)
                slots[slot] =
                    RecorderSlot{2024, 1, 15, slot / 3600, slot / 60 % 60, slot % 60, 1, 0, 60, "5550100"};
            if (!RecorderIndexFile::WriteDay(Folder + "/Recorder", 2024, 1, 15, channel, slots))
                std::abort();
        }
        if (!Recorder.Start(Folder + "/Recorder"))
            std::abort();
        Application = std::make_unique<JApplication>();
        JFont::SetDefaultFont(JFont("Microsoft YaHei", 12, JFont::Normal, 80));
        Window = std::make_unique<JWindow>();
        Window->SetGeometry({0, 0, 1099, 699});
        Page = new RecordPage();
        Page->SetParent(Window.get());
        Page->SetDock(JDockFill);
        // A tab page starts hidden; the main window shows the selected one.
        Page->SetVisible(true);
        Window->SetVisible(true);
        Target = RegisterOnline(Recorder, identity, "Bench");
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

// The device's query alone, with the query the page's form gives, the
// records it lists thrown away; its seconds.
double TimedQueryAlone(Setup& setup, benchmark::State& state)
{
    RecordData data;
    QueryParam param;
    if (!setup.Page->BuildQueryParam(param))
        state.SkipWithError("the form gives no query");
    std::lock_guard lock(setup.Target->Mutex);
    const auto start = std::chrono::steady_clock::now();
    if (!setup.Target->QueryRecordImpl(data, param) ||
        data.Items.size() != size_t(Channels * PerChannel))
        state.SkipWithError("query failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A click on Query until the grid has painted, from an empty list; its
// seconds, and the peak and kept memory per listed record.
double TimedClick(Setup& setup, benchmark::State& state, double& peakPerRecord, double& keptPerRecord)
{
    setup.Page->ClearRecords();
    JApplication::RefreshAll();
    const long before = StatusKilobytes("VmRSS:");
    // Resets the peak resident size to the current one.
    std::ofstream("/proc/self/clear_refs") << "5";
    const auto start = std::chrono::steady_clock::now();
    setup.Page->OnQueryButtonClicked(nullptr);
    JApplication::RefreshAll();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int rows = setup.Page->Model().RowCount();
    if (rows != Channels * PerChannel)
        state.SkipWithError("not every record listed");
    peakPerRecord = double(StatusKilobytes("VmHWM:") - before) * 1024.0 / rows;
    keptPerRecord = double(StatusKilobytes("VmRSS:") - before) * 1024.0 / rows;
    return seconds;
}

// From the click to the painted grid (the reported time), against the
// device's query alone that the click runs: both in every iteration, in
// turns, after one untimed run of each, so that both see the same warm
// recorder, caches and machine.
void QueryClickToPaintedGrid(benchmark::State& state)
{
    Setup& setup = Shared();
    double peakPerRecord = 0;
    double keptPerRecord = 0;
    (void)TimedQueryAlone(setup, state);
    (void)TimedClick(setup, state, peakPerRecord, keptPerRecord);
    PaintCount paints(setup.Page->GridList());
    const InTurnsSeconds seconds = TimeInTurns(
        state, [&] { return TimedQueryAlone(setup, state); },
        [&] { return TimedClick(setup, state, peakPerRecord, keptPerRecord); });
    state.counters["query_alone_ms"] = seconds.Baseline * 1000 / double(state.iterations());
    state.counters["x_query_alone"] = seconds.Measured / seconds.Baseline;
    state.counters["peak_bytes_per_record"] = peakPerRecord;
    state.counters["kept_bytes_per_record"] = keptPerRecord;
    // Each click ends in a painted grid.
    paints.Report(state, int(state.iterations()));
}
BENCHMARK(QueryClickToPaintedGrid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(6);

std::vector<RecordItem> Rows(int count)
{
    auto rows = std::vector<RecordItem>(size_t(count));
    for (int i = 0; i < count; ++i) {
        rows[size_t(i)].Index = i;
        rows[size_t(i)].StartTime = "2024-01-15 08:00:00";
        rows[size_t(i)].PhoneNumber = "5550100";
        rows[size_t(i)].TypeName = "In";
    }
    return rows;
}

std::vector<int> EveryFourth()
{
    std::vector<int> erased;
    for (int row = 0; row < 20000; row += 4)
        erased.push_back(row);
    return erased;
}

void DeleteRowsOnePass(benchmark::State& state)
{
    Shared();
    RecordModel model;
    const std::vector<int> erased = EveryFourth();
    for (auto _ : state) {
        state.PauseTiming();
        model.SetRecords(Rows(20000));
        model.SetPlayingRow(19999);
        state.ResumeTiming();
        model.EraseRows(erased);
    }
}
BENCHMARK(DeleteRowsOnePass)->Unit(benchmark::kMicrosecond);

// The baseline: one erase per row, highest first.
void DeleteRowsOneByOne(benchmark::State& state)
{
    const std::vector<int> erased = EveryFourth();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<RecordItem> rows = Rows(20000);
        state.ResumeTiming();
        for (auto row = erased.rbegin(); row != erased.rend(); ++row)
            rows.erase(rows.begin() + *row);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(DeleteRowsOneByOne)->Unit(benchmark::kMicrosecond);

} // namespace
