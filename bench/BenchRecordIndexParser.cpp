#include "BenchContactBook.h"

#include <app/common/Language.h>
#include <app/device/RecordIndexParser.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr int Contacts = 10000;

// A full index file: all 4080 slots in use on 3 May 2024, every number
// starting with 138 and every other one a contact's.
std::string FullIndexFile()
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
        std::snprintf(slot + RecordIndexParser::PhoneNumberOffset, RecordIndexParser::PhoneNumberSize,
                      n % 2 ? "138%08d" : "13899%06d", n);
        std::snprintf(slot + RecordIndexParser::NotesOffset, RecordIndexParser::NotesSize,
                      "customer called about order %d", n);
    }
    return file;
}

// The baseline: copying the file's bytes once.
void CopyFileBaseline(benchmark::State& state)
{
    const std::string file = FullIndexFile();
    for (auto _ : state) {
        std::string copy = file;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(CopyFileBaseline);

void ParseFullFileWithPhoneFilter(benchmark::State& state)
{
    BenchContactBook(Contacts);
    Language::Instance()->SetLanguage(Language::SimplifiedChinese);
    const std::string file = FullIndexFile();
    QueryParam param;
    param.PhoneNumber = "138";
    size_t items = 0;
    for (auto _ : state) {
        RecordData data;
        if (!RecordIndexParser::Parse(file, 0, param, {2024, 5, 3, 0, 0, 0}, {2024, 5, 3, 23, 59, 59}, data))
            state.SkipWithError("file refused");
        items = data.Items.size();
        benchmark::DoNotOptimize(data.Items.data());
    }
    state.counters["items"] = double(items);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(ParseFullFileWithPhoneFilter)->Unit(benchmark::kMicrosecond);

} // namespace
