#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

// The page faults of the timed parts of a benchmark: freshly allocated
// memory costs a fault per page on first touch, which can outweigh the work.
class PageFaults
{
public:
    void Start() { mStart = Now(); }
    void Stop() { mTotal += Now() - mStart; }
    // The faults of one iteration, on average.
    benchmark::Counter PerIteration() const
    {
        return benchmark::Counter(double(mTotal), benchmark::Counter::kAvgIterations);
    }

private:
    static long Now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    }

    long mStart = 0;
    long mTotal = 0;
};
