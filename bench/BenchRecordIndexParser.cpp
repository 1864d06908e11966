#include "BenchContactBook.h"
#include "BenchPageFaults.h"

#include <app/common/Language.h>
#include <app/device/RecordIndexParser.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

constexpr int Contacts = 10000;

// A full index file: all 4080 slots in use on 3 May 2024, every number
// starting with 138 and every other one a contact's. With `distinct` below
// 4080 the numbers repeat, as a line's regular callers do.
std::string FullIndexFile(int distinct)
{
    std::string file(
        RecordIndexParser::HeaderSize + RecordIndexParser::MaxSlots * RecordIndexParser::SlotSize, '\0');
    std::memset(file.data(), 0xFF, 510);
    file[510] = char(RecordIndexParser::MaxSlots & 0xFF);
    file[511] = char(RecordIndexParser::MaxSlots >> 8);
    for (int n = 0; n < RecordIndexParser::MaxSlots; ++n) {
        char* slot = file.data() + RecordIndexParser::HeaderSize + n * RecordIndexParser::SlotSize;
        const unsigned char head[10] = {24,
                                        5,
                                        3,
                                        (unsigned char)(n / 180),
                                        (unsigned char)(n / 3 % 60),
                                        (unsigned char)(n % 60),
                                        (unsigned char)(n % 9),
                                        0,
                                        (unsigned char)(n & 0xFF),
                                        (unsigned char)(n >> 8)};
        std::memcpy(slot, head, sizeof head);
        const int number = n % distinct;
        std::snprintf(slot + RecordIndexParser::PhoneNumberOffset, RecordIndexParser::PhoneNumberSize,
                      number % 2 ? "138%08d" : "13899%06d", number);
        std::snprintf(slot + RecordIndexParser::NotesOffset, RecordIndexParser::NotesSize,
                      "customer called about order %d", n);
    }
    return file;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration copies the file's bytes into a buffer (the baseline) and
// then parses it, so that the ratio does not drift with the machine's load.
// The reported time is the parse's. The result is emptied and refilled, as a
// caller that parses file after file does; with "fresh" set, each parse gets
// a new one, whose storage the page faults then show.
void ParseFullFileWithPhoneFilter(benchmark::State& state)
{
    BenchContactBook(Contacts);
    Language::Instance()->SetLanguage(Language::SimplifiedChinese);
    const std::string file = FullIndexFile(int(state.range(0)));
    const bool fresh = state.range(1) != 0;
    std::string copy(file.size(), '\0');
    QueryParam param;
    param.PhoneNumber = "138";
    RecordData reused;
    size_t items = 0;
    double copySeconds = 0;
    double parseSeconds = 0;
    PageFaults faults;
    for (auto _ : state) {
        const auto copyStart = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
        copySeconds += SecondsSince(copyStart);

        RecordData fresher;
        RecordData& data = fresh ? fresher : reused;
        data.Items.clear();
        faults.Start();
        const auto start = std::chrono::steady_clock::now();
        if (!RecordIndexParser::Parse(copy, 0, param, {2024, 5, 3, 0, 0, 0}, {2024, 5, 3, 23, 59, 59}, data))
            state.SkipWithError("file refused");
        const double seconds = SecondsSince(start);
        faults.Stop();
        parseSeconds += seconds;
        state.SetIterationTime(seconds);
        items = data.Items.size();
        benchmark::DoNotOptimize(data.Items.data());
    }
    state.counters["items"] = double(items);
    state.counters["copy_ratio"] = parseSeconds / copySeconds;
    state.counters["faults"] = faults.PerIteration();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(ParseFullFileWithPhoneFilter)
    ->ArgNames({"distinct", "fresh"})
    ->Args({RecordIndexParser::MaxSlots, 0})
    ->Args({RecordIndexParser::MaxSlots, 1})
    ->Args({100, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
