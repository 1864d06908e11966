// An item list given its lines until it has painted them, on SDL's offscreen
// driver: 100 000 log lines of 100 bytes, and one line of 20 MB (a log
// without line breaks), against a list of ten lines measured first in the
// same run (x_ten_lines). The clock starts when the lines are handed over.
#include "PaintCount.h"

#include <viewkit/JApplication.h>
#include <viewkit/JItemList.h>
#include <viewkit/JWindow.h>
#include <viewkit/SdlPlatform.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>
#include <cstdlib>
#include <string>

namespace {

double gBaselineSeconds = 0;

JVector<JString> Lines(int count, int bytes)
{
    JVector<JString> lines;
    lines.Reserve(count);
    for (int index = 0; index < count; ++index) {
        std::string line = "2026-12-14 10:00:00 CH" + std::to_string(index % 64 + 1) + " entry " +
                           std::to_string(index) + " ";
        line.resize(size_t(bytes), '.');
        lines.Append(JString(std::move(line)));
    }
    return lines;
}

void SetItemsToPaintedList(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const int count = int(state.range(0));
    const int bytes = int(state.range(1));
    JApplication application;
    // The window shows at once, not after the first window's delay.
    (void)SdlPlatform::Instance().TakeFirstShow();
    JWindow window;
    window.SetGeometry({0, 0, 799, 599});
    auto* list = new JItemList(&window);
    list->SetGeometry({10, 40, 789, 589});
    list->SetBackColor(0xFFFFFFFF);
    window.SetVisible(true);
    const JVector<JString> lines = Lines(count, bytes);
    PaintCount paints(list);
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list->SetItems(JVector<JString>());
        JApplication::RefreshAll();
        JVector<JString> copy = lines;
        // The allocator tidies the last run's freed lines now, not while
        // the clock runs.
        malloc_trim(0);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        list->SetItems(std::move(copy));
        // The relayout the new lines ask for, then the paint.
        list->Relayout();
        JApplication::RefreshAll();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    paints.Report(state, int(state.iterations()));
    const double seconds = total / double(state.iterations());
    if (count == 10)
        gBaselineSeconds = seconds;
    else if (gBaselineSeconds > 0)
        state.counters["x_ten_lines"] = seconds / gBaselineSeconds;
}

BENCHMARK(SetItemsToPaintedList)
    ->ArgNames({"lines", "bytes"})
    ->Args({10, 100})
    ->Args({100'000, 100})
    ->Args({1, 20'000'000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
