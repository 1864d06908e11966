// A month's record search, with and without connection reuse, the same
// across a network round trip with the index files asked for side by side and
// one after another, and a firmware upload against the test recorder on
// loopback.
#include "BenchFolder.h"

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderIndexFile.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/DeviceJson.h>
#include <app/device/RecordIndexParser.h>
#include <app/device/WebDevice.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int Channels = 16;
constexpr int Days = 31;

// One recorder with 31 days x 16 channels of index files (10 recordings
// each) and a device logged in to it, shared by the benchmarks.
struct Setup
{
    std::string Folder;
    // The index files of the month, day by day, channel by channel.
    std::vector<std::string> IndexFiles;
    TestRecorder Recorder;
    std::unique_ptr<WebDevice> Device;

    Setup()
    {
        Folder = MakeBenchFolder("BenchDeviceRecords");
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
        for (int day = 1; day <= Days; ++day) {
            for (int channel = 1; channel <= Channels; ++channel) {
                char path[64];
                std::snprintf(path, sizeof path, "/RecordFiles/2401/%02d/CH%02d.Index", day, channel);
                std::ifstream file(Folder + path, std::ios::binary);
                IndexFiles.emplace_back(std::istreambuf_iterator<char>(file),
                                        std::istreambuf_iterator<char>());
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

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QueryParam MonthParam()
{
    QueryParam param;
    param.BeginTime = "2024-01-01 00:00";
    param.EndTime = "2024-01-31 23:59";
    return param;
}

// One search of the month, from a clear request log; its seconds. A search
// that fails or lists other than every record ends the benchmark's figures.
double TimedMonthQuery(Setup& setup, const QueryParam& param, RecordData& data, benchmark::State& state)
{
    setup.Recorder.ClearRequests();
    data.Items.clear();
    const auto start = std::chrono::steady_clock::now();
    if (!setup.Device->QueryRecordImpl(data, param) || data.Items.size() != size_t(Days * Channels * 10))
        state.SkipWithError("query failed");
    return SecondsSince(start);
}

// The connections the recorder saw opened since its log was cleared.
size_t ConnectionsOpened(const TestRecorder& recorder)
{
    std::set<uint64_t> opened;
    for (auto& request : recorder.Requests())
        opened.insert(request.Connection);
    return opened.size();
}

// The month's search with connection reuse on and off, both in every
// iteration, so that they see the same machine. The reported time is the
// reused connection's. Where the time goes: the time per request in each
// case, the connections each opened, and parsing the same 496 index files
// apart from any request.
void QueryMonth(benchmark::State& state)
{
    auto& setup = Shared();
    const QueryParam param = MonthParam();
    RecordData data;
    double seconds[2] = {};
    size_t connections[2] = {};
    size_t requests[2] = {};
    for (auto _ : state) {
        for (bool reuse : {true, false}) {
            setup.Device->SetConnectionReuse(reuse);
            const double elapsed = TimedMonthQuery(setup, param, data, state);
            seconds[reuse] += elapsed;
            if (reuse)
                state.SetIterationTime(elapsed);
            connections[reuse] += ConnectionsOpened(setup.Recorder);
            requests[reuse] += setup.Recorder.Requests().size();
        }
    }
    setup.Device->SetConnectionReuse(true);

    // The index files alone, parsed as the query parses them.
    const auto parseStart = std::chrono::steady_clock::now();
    for (int day = 1; day <= Days; ++day) {
        for (int channel = 0; channel < Channels; ++channel) {
            data.Items.clear();
            const RecordQueryDateTime begin{2024, 1, day, 0, 0, 0};
            const RecordQueryDateTime end{2024, 1, day, 23, 59, 59};
            if (!RecordIndexParser::Parse(setup.IndexFiles[size_t((day - 1) * Channels + channel)], channel,
                                          param, begin, end, data))
                state.SkipWithError("index refused");
        }
    }
    const double parseSeconds = SecondsSince(parseStart);

    const double iterations = double(state.iterations());
    using benchmark::Counter;
    state.counters["fresh_ms"] = seconds[false] * 1000 / iterations;
    state.counters["speedup"] = seconds[false] / seconds[true];
    state.counters["reused_us_per_request"] = seconds[true] * 1e6 / double(requests[true]);
    state.counters["fresh_us_per_request"] = seconds[false] * 1e6 / double(requests[false]);
    state.counters["reused_connections"] = double(connections[true]) / iterations;
    state.counters["fresh_connections"] = double(connections[false]) / iterations;
    state.counters["parse_ms"] = parseSeconds * 1000;
}

// The month's search with every answer 5 ms late, as from a recorder across
// a network: the index files over a few connections at once (the reported
// time) and one after another, both in every iteration.
void QueryMonthAcrossNetwork(benchmark::State& state)
{
    constexpr auto RoundTrip = std::chrono::milliseconds(5);
    auto& setup = Shared();
    const QueryParam param = MonthParam();
    RecordData data;
    // [0] one after another, [1] side by side.
    double seconds[2] = {};
    size_t connections = 0;
    setup.Recorder.SetRoundTrip(RoundTrip);
    for (auto _ : state) {
        for (bool sideBySide : {true, false}) {
            setup.Device->SetIndexConnections(sideBySide ? HttpClientPool::DefaultSize : 1);
            const double elapsed = TimedMonthQuery(setup, param, data, state);
            seconds[sideBySide] += elapsed;
            if (sideBySide) {
                state.SetIterationTime(elapsed);
                connections += ConnectionsOpened(setup.Recorder);
            }
        }
    }
    setup.Recorder.SetRoundTrip({});
    setup.Device->SetIndexConnections(HttpClientPool::DefaultSize);
    const double iterations = double(state.iterations());
    state.counters["round_trip_ms"] = double(RoundTrip.count());
    state.counters["one_by_one_ms"] = seconds[false] * 1000 / iterations;
    state.counters["speedup"] = seconds[false] / seconds[true];
    state.counters["connections"] = double(connections) / iterations;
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

BENCHMARK(QueryMonth)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(5);
BENCHMARK(QueryMonthAcrossNetwork)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(UploadFirmware)->Unit(benchmark::kMillisecond)->UseRealTime();
