/*
 * Times JString's Replace, Mid and IndexOf on generated UTF-8 text. JStringReplace first checks
 * that the text holds the expected number of tokens and that Replace matches a std::string
 * baseline. It then times both on each iteration and reports Replace's time as the iteration time,
 * with page faults counted around it. Mid and IndexOf run on about 1 MiB of three-byte characters.
 */
#include "BenchPageFaults.h"

#include <corekit/JString.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <iterator>
#include <string>

namespace {

constexpr int KiB = 1024;
constexpr int OccurrencesPerMiB = 10000;
// The token is eight bytes long.
const char* const Token = "<\xE5\x8F\xB7\xE7\xA0\x81>"; // "<号码>"
// Longer than the token, and shorter: the text grows or shrinks.
const char* const Replacements[] = {"13800138000", "#"};

// Mixed Chinese and ASCII text of about `bytes` bytes that holds Token exactly
// `occurrences` times, spread evenly.
std::string MixedText(size_t bytes, int occurrences)
{
    // 电话, 录音, 通话
    const char* const words[] = {"\xE7\x94\xB5\xE8\xAF\x9D", "record ", "\xE5\xBD\x95\xE9\x9F\xB3", "line 7 ",
                                 "\xE9\x80\x9A\xE8\xAF\x9D", "ok, "};
    std::string text;
    text.reserve(bytes + 64);
    // At 256 KiB there are 2500 tokens and the gap is 104 bytes, so words are added until the text
    // is 96 bytes past the round's start, then the 8-byte token follows. A word may overshoot that
    // mark, and the next round starts from the actual size.
    const size_t gap = bytes / size_t(occurrences);
    size_t word = 0;
    for (int i = 0; i < occurrences; ++i) {
        const size_t end = text.size() + gap - std::char_traits<char>::length(Token);
        while (text.size() < end)
            text += words[word++ % std::size(words)];
        text += Token;
    }
    return text;
}

// 1 MiB-ish of Chinese text (three bytes per character).
std::string ChineseText(size_t bytes)
{
    const char* const characters[] = {"\xE4\xB8\xAD", "\xE6\x96\x87", "\xE5\xAD\x97", "\xE7\xAC\xA6",
                                      "\xE4\xB8\xB2", "\xE6\xB5\x8B", "\xE8\xAF\x95"};
    std::string text;
    text.reserve(bytes + 3);
    // The last character may pass the target: 1,048,576 bytes take 349,526 characters, or
    // 1,048,578 bytes, which the 3 extra reserved bytes cover.
    for (size_t i = 0; text.size() < bytes; ++i)
        text += characters[i % std::size(characters)];
    return text;
}

// The baseline: find-and-append over std::string.
std::string StdStringReplace(const std::string& text, const std::string& before, const std::string& after)
{
    std::string result;
    result.reserve(text.size());
    size_t offset = 0;
    // Each search restarts just past the previous match, so matches never overlap. The text after
    // the last match is appended once the loop ends.
    for (size_t found = text.find(before); found != std::string::npos; found = text.find(before, offset)) {
        result.append(text, offset, found - offset);
        result.append(after);
        offset = found + before.size();
    }
    result.append(text, offset, std::string::npos);
    return result;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration runs the baseline and JString::Replace on the same text, one
// after the other, so that the ratio does not depend on the machine's load
// drifting between two separate benchmarks. The reported time is JString's,
// with its page faults beside it.
void JStringReplace(benchmark::State& state)
{
    const size_t bytes = size_t(state.range(0)) * KiB;
    const char* const Replacement = Replacements[state.range(1)];
    // The count is 10,000 tokens per MiB, so 256, 1024 and 4096 KiB give 2500, 10,000 and 40,000.
    const int occurrences = int(state.range(0) * OccurrencesPerMiB / 1024);
    const std::string source = MixedText(bytes, occurrences);
    const JString sourceText(source);
    // A copy is replaced here so that sourceText keeps its tokens for every later iteration.
    if (sourceText.Statistics(Token) != occurrences ||
        JString(sourceText).Replace(Token, Replacement).StdString() !=
            StdStringReplace(source, Token, Replacement)) {
        state.SkipWithError("the text or the replacement is not what the benchmark expects");
        return;
    }
    double stdSeconds = 0;
    double jstringSeconds = 0;
    PageFaults faults;
    for (auto _ : state) {
        const auto stdStart = std::chrono::steady_clock::now();
        std::string replaced = StdStringReplace(source, Token, Replacement);
        stdSeconds += SecondsSince(stdStart);
        benchmark::DoNotOptimize(replaced.data());

        // The copy is made before faults.Start and before the clock starts, so neither the time
        // nor the fault count includes it.
        JString text = sourceText;
        faults.Start();
        const auto start = std::chrono::steady_clock::now();
        text.Replace(Token, Replacement);
        const double seconds = SecondsSince(start);
        faults.Stop();
        jstringSeconds += seconds;
        // Only the Replace call becomes the reported time; the baseline feeds only std_ms_per_MiB
        // and ratio_to_std.
        state.SetIterationTime(seconds);
        benchmark::DoNotOptimize(text.Data());
    }
    const double mebibytes = double(bytes) / (KiB * KiB) * double(state.iterations());
    // For 1024 KiB over 10 iterations, mebibytes is 10, so 0.05 s in total gives 5 ms per MiB.
    state.counters["ms_per_MiB"] = jstringSeconds * 1000 / mebibytes;
    state.counters["std_ms_per_MiB"] = stdSeconds * 1000 / mebibytes;
    state.counters["ratio_to_std"] = jstringSeconds / stdSeconds;
    state.counters["faults"] = faults.PerIteration();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void JStringMid(benchmark::State& state)
{
    const JString text(ChineseText(1024 * KiB));
    const int middle = text.Count() / 2;
    for (auto _ : state) {
        JString part = text.Mid(middle, 1000);
        benchmark::DoNotOptimize(part.Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.ByteCount() / 2);
}

void JStringIndexOf(benchmark::State& state)
{
    JString text(ChineseText(1024 * KiB));
    text.Append("\xE5\xBD\x95\xE9\x9F\xB3"); // the needle, at the very end
    const JString needle("\xE5\xBD\x95\xE9\x9F\xB3");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.IndexOf(needle));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.ByteCount());
}

} // namespace

// Runs six cases, three sizes times two replacements. Index 0 is the 11-byte replacement that
// grows the text, and index 1 is the single byte that shrinks it.
BENCHMARK(JStringReplace)
    ->ArgNames({"KiB", "shorter"})
    ->ArgsProduct({{256, 1024, 4096}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(JStringMid)->Unit(benchmark::kMicrosecond);
BENCHMARK(JStringIndexOf)->Unit(benchmark::kMicrosecond);
