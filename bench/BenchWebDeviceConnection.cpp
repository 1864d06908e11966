#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/WebDevice.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

struct Recorder
{
    Recorder()
    {
        folder = (std::filesystem::temp_directory_path() / ("BenchConnection." + std::to_string(::getpid())))
                     .string();
        std::filesystem::create_directories(folder);
        identity.Password = "secret";
        if (!WriteDefaultFixture(folder, identity) || !recorder.Start(folder))
            std::abort();
    }
    ~Recorder() { std::filesystem::remove_all(folder); }

    std::string folder;
    RecorderIdentity identity;
    TestRecorder recorder;
};

Recorder& Shared()
{
    static Recorder shared;
    return shared;
}

// A full login to Connected: the login, the status socket, the first status
// and every setting, about 77 requests, from the login request on.
void Login(benchmark::State& state, bool reuse)
{
    auto& shared = Shared();
    for (auto _ : state) {
        WebDevice device(JString(shared.folder + "/Client"), JString(shared.identity.ID));
        device.SetConnectionReuse(reuse);
        device.Address = "127.0.0.1";
        device.Port = shared.recorder.Port();
        device.UserName = JString(shared.identity.UserName);
        device.Password = JString(shared.identity.Password);
        shared.recorder.ClearRequests();
        device.LoginImpl();
        // The connection thread starts at its next pass, up to a second later:
        // the clock starts with the login request.
        while (shared.recorder.Requests().empty())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        auto start = std::chrono::steady_clock::now();
        while (device.ConnectState != Connected)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK_CAPTURE(Login, ReusedConnection, true)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK_CAPTURE(Login, ConnectionPerRequest, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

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
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(message.size()));
}
BENCHMARK(UpdateStatus64Channels)->Unit(benchmark::kMicrosecond);

} // namespace
