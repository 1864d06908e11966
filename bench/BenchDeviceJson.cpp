// A device's answer read with its bounds, against nlohmann's plain parse of
// the same text, the two in turns in every iteration (x_plain_parse): the
// largest play-back list a device may send, 1024 names of 255 bytes, and a
// status message of 64 lines, which a device pushes at every change.
#include "InTurns.h"

#include <app/device/DeviceJson.h>
#include <app/device/DeviceLists.h>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

std::string PlayBackList()
{
    json names = json::array();
    for (size_t index = 0; index < DeviceLists::MaxPlayBackFiles; ++index) {
        std::string name = "Greeting " + std::to_string(index) + " ";
        name.resize(DeviceLists::MaxEntryBytes - 4, 'x');
        names.push_back(name + ".wav");
    }
    return json{{"List", names}}.dump();
}

std::string StatusMessage()
{
    std::string message = R"({"ChannelList":[)";
    for (int channel = 1; channel <= 64; ++channel) {
        message +=
            (channel > 1 ? "," : "") + std::string(R"({"Channel":)") + std::to_string(channel) +
            R"(,"PlayBack":0,"State":7,"Ring":2,"TalkTime":125,"RecordCondition":1,"PhoneNumber":"13800138000"})";
    }
    return message +
           R"(],"StorageStatus":1,"StorageCapacity":"931.5G","StorageFree":"512.3G","IPaddress":"127.0.0.1"})";
}

// The seconds of one read, negative when the answer was not taken. The
// value is freed after the clock stops.
template <typename Read>
double TimedRead(Read&& read)
{
    const auto start = std::chrono::steady_clock::now();
    json value = read();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(value);
    return value.is_discarded() ? -1 : seconds;
}

void ReadAnswer(benchmark::State& state, const std::string& text, const DeviceJson::Limits& limits)
{
    const std::string_view answer = text;
    const InTurnsSeconds seconds = TimeInTurns(
        state, [&] { return TimedRead([&] { return json::parse(answer, nullptr, false); }); },
        [&] { return TimedRead([&] { return DeviceJson::Parse(answer, limits); }); });
    state.counters["x_plain_parse"] = seconds.Measured / seconds.Baseline;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

BENCHMARK_CAPTURE(ReadAnswer, PlayBackList, PlayBackList(), DeviceLists::PlayBackFiles)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReadAnswer, StatusMessage64Lines, StatusMessage(), DeviceJson::Limits{})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
