#include <corekit/JSignal.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Queued calls from four threads drained on one, against a plain mutex and
// deque hand-off of the same calls. The signal case reports its time as a
// ratio to the baseline measured just before it.

namespace {

constexpr int Producers = 4;
constexpr int Emissions = 100000;
constexpr int Total = Producers * Emissions;

double gBaselineSeconds = 0;

template <typename Produce, typename Drain> double RunHandOff(Produce produce, Drain drain)
{
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> producers;
    for (int p = 0; p < Producers; ++p)
        producers.emplace_back([&, p] { produce(p); });
    drain();
    for (auto& producer : producers)
        producer.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MutexDequeHandOff(benchmark::State& state)
{
    double seconds = 0;
    for (auto _ : state) {
        std::mutex mutex;
        std::deque<std::function<void()>> queue;
        long long sum = 0;
        int received = 0;
        seconds += RunHandOff(
            [&](int p) {
                for (int i = 0; i < Emissions; ++i) {
                    std::function<void()> call = [&sum, &received, p, i] {
                        sum += p + i;
                        ++received;
                    };
                    std::lock_guard lock(mutex);
                    queue.push_back(std::move(call));
                }
            },
            [&] {
                while (received < Total) {
                    std::function<void()> call;
                    {
                        std::lock_guard lock(mutex);
                        if (queue.empty())
                            continue;
                        call = std::move(queue.front());
                        queue.pop_front();
                    }
                    call();
                }
            });
        benchmark::DoNotOptimize(sum);
    }
    gBaselineSeconds = seconds / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * Total);
}

void BM_QueuedSignalExecAll(benchmark::State& state)
{
    JSignalSlot::SetThreadID(JThread::CurrentThreadID());
    double seconds = 0;
    for (auto _ : state) {
        JSignal<int, int> signal;
        long long sum = 0;
        int received = 0;
        signal.Connect([&](int p, int i) {
            sum += p + i;
            ++received;
        });
        seconds += RunHandOff(
            [&](int p) {
                for (int i = 0; i < Emissions; ++i)
                    signal(p, i);
            },
            [&] {
                while (received < Total)
                    JSignalSlot::ExecAll();
            });
        benchmark::DoNotOptimize(sum);
    }
    seconds /= double(state.iterations());
    state.SetItemsProcessed(state.iterations() * Total);
    if (gBaselineSeconds > 0)
        state.counters["vs_mutex_deque"] = seconds / gBaselineSeconds;
}

void BM_DirectEmitThreeSlots(benchmark::State& state)
{
    JSignalSlot::SetThreadID(JThread::CurrentThreadID());
    JSignal<int> signal;
    long long sum = 0;
    for (int s = 0; s < 3; ++s)
        signal.Connect([&sum](int v) { sum += v; }, DirectConnection);
    int value = 0;
    for (auto _ : state)
        signal(++value);
    benchmark::DoNotOptimize(sum);
}

} // namespace

BENCHMARK(BM_MutexDequeHandOff)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QueuedSignalExecAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectEmitThreeSlots);
