/*
 * Benchmarks a WebDevice against a TestRecorder that is started once per process on a fixture
 * under the temp folder. It times the login, from LoginImpl to the Connected state, both with a
 * reused connection and with one connection per request, and it times the parsing of a 64-channel
 * status message. Each Login iteration logs out, idles a random time and clears the recorder's
 * request log. It then logs in under the device's mutex and waits on a condition variable, which
 * the ConnectStateChanged handler signals. The manual iteration time is that wait, and counters
 * add the request-side time, their ratio, the median and the longest wait.
 */
#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/WebDevice.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Owns the fixture folder, named after the process ID, and the recorder serving it; any failure to
// write the fixture or start the recorder aborts the process, since no login can run without them.
struct Recorder
{
    Recorder()
    {
        folder = (std::filesystem::temp_directory_path() / ("BenchConnection." + std::to_string(::getpid())))
                     .string();
        std::filesystem::create_directories(folder);
        identity.Password = "secret";
        // The identity, with its password set, is handed to the fixture writer before the recorder
        // starts on that folder.
        if (!WriteDefaultFixture(folder, identity) || !recorder.Start(folder))
            std::abort();
    }
    // Runs when the static instance is destroyed at exit, deleting the fixture folder and
    // everything in it.
    ~Recorder() { std::filesystem::remove_all(folder); }

    std::string folder;
    RecorderIdentity identity;
    TestRecorder recorder;
};

Recorder& Shared()
{
    // Built on first call and shared by every later one, so the recorder starts once, whichever
    // benchmark runs first.
    static Recorder shared;
    return shared;
}

// From the login call to Connected, as the operator waits for it, asked for
// at a random moment of the connection thread's cycle (it has been idle for
// up to a second). Beside it, the time from the first request the recorder
// received to Connected: the requests alone, about 77 of them (the login, the
// status socket, the first status and every setting). Their ratio is what
// the connection thread adds. The median and the longest wait show what one
// click costs.
void Login(benchmark::State& state, bool reuse)
{
    auto& shared = Shared();
    WebDevice device(JString(shared.folder + "/Client"), JString(shared.identity.ID));
    device.SetConnectionReuse(reuse);
    device.Address = "127.0.0.1";
    device.Port = shared.recorder.Port();
    device.UserName = JString(shared.identity.UserName);
    device.Password = JString(shared.identity.Password);
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::chrono::steady_clock::time_point> connected;
    // The handler reacts only to the Connected state, stamps the time under mutex and wakes the
    // benchmark thread waiting below.
    device.ConnectStateChanged.Connect(
        [&](Device* sender) {
            if (sender->ConnectState != Connected)
                return;
            std::lock_guard lock(mutex);
            connected = std::chrono::steady_clock::now();
            changed.notify_all();
        },
        DirectConnection);
    // A fixed seed gives every run the same sequence of idle waits, each from 0 to 999 ms.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> idle(0, 999);
    double waited = 0;
    double requests = 0;
    std::vector<double> waits;
    for (auto _ : state) {
        {
            // Logging out first makes each iteration start from a disconnected device; LogoutImpl
            // and LoginImpl are both called with device.Mutex held.
            std::lock_guard lock(device.Mutex);
            device.LogoutImpl();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(idle(random)));
        // Cleared after the idle wait, so Requests() afterwards holds only this login's requests
        // and front() is its first one.
        shared.recorder.ClearRequests();
        {
            std::lock_guard lock(mutex);
            // Reset before the login starts, so a Connected stamp from the previous iteration
            // cannot satisfy the wait.
            connected.reset();
        }
        const auto start = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(device.Mutex);
            device.LoginImpl();
        }
        std::unique_lock lock(mutex);
        // Waits at most 30 seconds; a timeout ends the benchmark with an error, before any counter
        // is set.
        if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return connected.has_value(); })) {
            state.SkipWithError("no login");
            return;
        }
        const auto firstRequest = shared.recorder.Requests().front().Received;
        const double seconds = std::chrono::duration<double>(*connected - start).count();
        waited += seconds;
        waits.push_back(seconds);
        // Only the part after the recorder saw the first request, so it is at most the wait
        // measured from start.
        requests += std::chrono::duration<double>(*connected - firstRequest).count();
        state.SetIterationTime(seconds);
    }
    // kAvgIterations divides the summed request time by the iterations: 40 logins with 2 s of
    // requests in all report 50 ms.
    state.counters["requests_ms"] = benchmark::Counter(requests * 1000, benchmark::Counter::kAvgIterations);
    // For example, 6 s waited over 2 s of requests gives 3.
    state.counters["ratio_to_requests"] = waited / requests;
    std::sort(waits.begin(), waits.end());
    // With 40 sorted waits, index 20 is the upper of the two middle values.
    state.counters["median_ms"] = waits[waits.size() / 2] * 1000;
    state.counters["max_ms"] = waits.back() * 1000;
}
BENCHMARK_CAPTURE(Login, ReusedConnection, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(Login, ConnectionPerRequest, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// Times UpdateStatus alone on a device that is never logged in, fed one message of 64 identical
// channel entries plus the storage fields.
void UpdateStatus64Channels(benchmark::State& state)
{
    std::string message = R"({"ChannelList":[)";
    for (int channel = 1; channel <= 64; ++channel) {
        message +=
            (channel > 1 ? "," : "") + std::string(R"({"Channel":)") + std::to_string(channel) +
            R"(,"PlayBack":0,"State":7,"Ring":2,"TalkTime":125,"RecordCondition":1,"PhoneNumber":"13800138000"})";
    }
    message +=
        R"(],"StorageStatus":1,"StorageCapacity":"931.5G","StorageFree":"512.3G","IPaddress":"127.0.0.1"})";
    WebDevice device(JString(Shared().folder + "/Status"), "TESTRECORDER00000001");
    device.Channels = 64;
    for (auto _ : state)
        device.UpdateStatus(message);
    // Throughput is the message's size times the iteration count.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(message.size()));
}
BENCHMARK(UpdateStatus64Channels)->Unit(benchmark::kMicrosecond);

} // namespace
