// An item list given its lines until it has painted them, on SDL's offscreen
// driver: 100 000 log lines of 100 bytes, and one line of 20 MB (a log
// without line breaks), against a list of ten lines given its lines in every
// iteration too, the two in turns (x_ten_lines). The clock starts when the
// lines are handed over.
#include "InTurns.h"
#include "PaintCount.h"

#include <viewkit/JApplication.h>
#include <viewkit/JItemList.h>
#include <viewkit/JWindow.h>
#include <viewkit/SdlPlatform.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <malloc.h>
#include <string>

namespace {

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

// A list in a window of its own, and the lines it is given each time.
struct PaintedList
{
    PaintedList(int count, int bytes) : lines(Lines(count, bytes))
    {
        window.SetGeometry({0, 0, 799, 599});
        list = new JItemList(&window);
        list->SetGeometry({10, 40, 789, 589});
        list->SetBackColor(0xFFFFFFFF);
        window.SetVisible(true);
    }

    double TimedSetItems()
    {
        list->SetItems(JVector<JString>());
        JApplication::RefreshAll();
        JVector<JString> copy = lines;
        // The allocator tidies the last run's freed lines now, not while
        // the clock runs.
        malloc_trim(0);
        const auto start = std::chrono::steady_clock::now();
        list->SetItems(std::move(copy));
        // The relayout the new lines ask for, then the paint.
        list->Relayout();
        JApplication::RefreshAll();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    const JVector<JString> lines;
    JWindow window;
    JItemList* list = nullptr;
};

void SetItemsToPaintedList(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    JApplication application;
    // The windows show at once, not after the first window's delay.
    (void)SdlPlatform::Instance().TakeFirstShow();
    PaintedList baseline(10, 100);
    PaintedList measured(int(state.range(0)), int(state.range(1)));
    PaintCount paints(measured.list);
    const InTurnsSeconds seconds = TimeInTurns(
        state, [&] { return baseline.TimedSetItems(); }, [&] { return measured.TimedSetItems(); });
    paints.Report(state, int(state.iterations()));
    state.counters["x_ten_lines"] = seconds.Measured / seconds.Baseline;
}

BENCHMARK(SetItemsToPaintedList)
    ->ArgNames({"lines", "bytes"})
    ->Args({100'000, 100})
    ->Args({1, 20'000'000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
