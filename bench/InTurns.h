#pragma once

#include <benchmark/benchmark.h>

// The seconds of a benchmark's two timed runs, summed over its iterations.
struct InTurnsSeconds
{
    double Baseline = 0;
    double Measured = 0;
};

// Times a baseline and the measured run in every iteration, in turns (the
// baseline first in every other iteration), so that both meet the same warm
// caches and the same load; the benchmark's time is the measured run's. Each
// run returns its seconds, negative when it failed, which ends the benchmark
// with an error.
template <typename Baseline, typename Measured>
InTurnsSeconds TimeInTurns(benchmark::State& state, Baseline&& baseline, Measured&& measured)
{
    InTurnsSeconds total;
    bool baselineFirst = true;
    for (auto _ : state) {
        const double first = baselineFirst ? baseline() : measured();
        const double second = baselineFirst ? measured() : baseline();
        const double baselineSeconds = baselineFirst ? first : second;
        const double measuredSeconds = baselineFirst ? second : first;
        if (baselineSeconds < 0 || measuredSeconds < 0) {
            state.SkipWithError("a timed run failed");
            break;
        }
        total.Baseline += baselineSeconds;
        total.Measured += measuredSeconds;
        state.SetIterationTime(measuredSeconds);
        baselineFirst = !baselineFirst;
    }
    return total;
}
