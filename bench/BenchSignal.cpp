/*
 * Times how long 400 000 calls from four producer threads take to reach and run on the draining
 * thread, once through a queued JSignal and once through a mutex-guarded deque; it also times a
 * direct emit to three slots. RunHandOff starts the producers, runs the drain on the calling
 * thread, then joins them, so each timing covers thread start, hand-off and join. Both drains spin
 * until their counter reaches Total, so a hand-off ends only once every call has run.
 */
#include <corekit/JSignal.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Queued calls from four threads drained on one. Every iteration also runs a
// plain mutex and deque hand-off of the same calls, so that the reported ratio
// compares both under the same machine load.

namespace {

constexpr int Producers = 4;
constexpr int Emissions = 100000;
// Calls per hand-off; both drains loop until their counter reaches this number.
constexpr int Total = Producers * Emissions;

// The clock starts before the threads are made and stops after they are joined; each producer
// captures p by value, since the loop variable changes before the thread runs.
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

double MutexDequeHandOff()
{
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    long long sum = 0;
    int received = 0;
    double seconds = RunHandOff(
        [&](int p) {
            for (int i = 0; i < Emissions; ++i) {
                // Each call captures p and i by value and the totals by reference; only the drain
                // thread runs the calls, so only it touches the totals.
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
                    // On an empty queue, continue leaves the block, which releases the lock, and
                    // rechecks the count, so the drain busy-waits rather than sleeping.
                    if (queue.empty())
                        continue;
                    call = std::move(queue.front());
                    queue.pop_front();
                }
                // The call runs after the lock is released, so producers can keep pushing
                // meanwhile.
                call();
            }
        });
    benchmark::DoNotOptimize(sum);
    return seconds;
}

double QueuedSignalHandOff()
{
    JSignal<int, int> signal;
    long long sum = 0;
    int received = 0;
    signal.Connect([&](int p, int i) {
        sum += p + i;
        ++received;
    });
    double seconds = RunHandOff(
        [&](int p) {
            for (int i = 0; i < Emissions; ++i)
                signal(p, i);
        },
        [&] {
            while (received < Total)
                JSignalSlot::ExecAll();
        });
    benchmark::DoNotOptimize(sum);
    return seconds;
}

// The time shown is the signal's; the counters give the baseline's and the
// ratio of the two.
void BM_QueuedSignalVsMutexDeque(benchmark::State& state)
{
    // Called before any signal is made, naming the current thread to JSignalSlot; the drain in
    // QueuedSignalHandOff calls ExecAll from this same thread.
    JSignalSlot::SetThreadID(JThread::CurrentThreadID());
    double signalSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        baselineSeconds += MutexDequeHandOff();
        double seconds = QueuedSignalHandOff();
        signalSeconds += seconds;
        // Under UseManualTime only the signal's hand-off is reported as the iteration time, so the
        // baseline run in the same iteration does not count toward it.
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * Total);
    state.counters["baseline_ms"] = 1000 * baselineSeconds / double(state.iterations());
    // Both sums cover all iterations: for example, 2.4 s for the signal against 1.2 s for the
    // deque gives 2, meaning the signal took twice as long.
    state.counters["ratio"] = signalSeconds / baselineSeconds;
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

BENCHMARK(BM_QueuedSignalVsMutexDeque)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DirectEmitThreeSlots);
