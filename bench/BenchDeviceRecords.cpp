// A month's record search and a firmware upload against the test recorder on
// loopback, with and without connection reuse.
#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderIndexFile.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/DeviceJson.h>
#include <app/device/WebDevice.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int Channels = 16;
constexpr int Days = 31;

// One recorder with 31 days x 16 channels of index files (10 recordings
// each) and a device logged in to it, shared by the benchmarks.
struct Setup
{
    std::string Folder;
    TestRecorder Recorder;
    std::unique_ptr<WebDevice> Device;

    Setup()
    {
        char folder[] = "/tmp/BenchDeviceRecordsXXXXXX";
        Folder = mkdtemp(folder);
        RecorderIdentity identity;
        identity.Channels = Channels;
        identity.Password = "secret";
        if (!WriteDefaultFixture(Folder, identity))
            std::abort();
        for (int day = 1; day <= Days; ++day) {
            for (int channel = 1; channel <= Channels; ++channel) {
                RecorderIndexFile::Slots slots;
                for (int slot = 0; slot < 10; ++slot)
                    slots[slot] = RecorderSlot{2024, 1, day, 9 + slot, 0, 0, 1, 0, 60, "5550100"};
                if (!RecorderIndexFile::WriteDay(Folder, 2024, 1, day, channel, slots))
                    std::abort();
            }
        }
        if (!Recorder.Start(Folder))
            std::abort();
        Device = std::make_unique<WebDevice>(JString(Folder + "/Client"), JString(identity.ID));
        Device->Channels = Channels;
        Device->UserName = JString(identity.UserName);
        Device->BaseURL = JString::Format("http://127.0.0.1:%d/Device/", Recorder.Port());
        HttpRequest login;
        login.RequestMethod = HttpRequest::Method::Post;
        login.Url = Device->BaseURL + "Login?ID=" + JString(identity.ID);
        login.Body = DeviceJson::Dump(
            {{"Password", WebDevice::CalculateMD5("secret").StdString()}, {"UserName", identity.UserName}});
        HttpClient client;
        auto response = client.Send(login);
        if (!response || response->Status != 200)
            std::abort();
        Device->Token = JString(nlohmann::json::parse(response->Body)["Token"].get<std::string>());
        if (!Device->GetUserListImpl())
            std::abort();
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

void QueryMonth(benchmark::State& state)
{
    auto& setup = Shared();
    setup.Device->SetConnectionReuse(state.range(0) != 0);
    QueryParam param;
    param.BeginTime = "2024-01-01 00:00";
    param.EndTime = "2024-01-31 23:59";
    RecordData data;
    for (auto _ : state) {
        if (!setup.Device->QueryRecordImpl(data, param) || data.Items.size() != size_t(Days * Channels * 10))
            state.SkipWithError("query failed");
    }
    setup.Device->SetConnectionReuse(true);
    // One calendar request and one index file per day and channel.
    state.counters["requests/s"] =
        benchmark::Counter(double(state.iterations()) * (1 + Days * Channels), benchmark::Counter::kIsRate);
}

void UploadFirmware(benchmark::State& state)
{
    auto& setup = Shared();
    std::string path = setup.Folder + "/firmware.bin";
    {
        std::string bytes(16 << 20, '\0');
        for (size_t index = 0; index < bytes.size(); ++index)
            bytes[index] = char(index * 131 >> 3);
        std::ofstream(path, std::ios::binary) << bytes;
    }
    for (auto _ : state) {
        if (!setup.Device->ManualUpgradeImpl(JString(path)))
            state.SkipWithError("upload failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (16 << 20));
}

} // namespace

BENCHMARK(QueryMonth)->ArgName("reuse")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UploadFirmware)->Unit(benchmark::kMillisecond)->UseRealTime();
