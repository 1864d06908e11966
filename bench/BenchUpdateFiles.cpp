/*
 * Times the updater's SHA256File and DecompressGzip against sha256sum and gzip on the same 200 MiB
 * file. Samples writes the file and its gzip package once, when Files is first called, in a
 * temporary folder named after the process; that folder is removed at exit. Each benchmark then
 * runs our routine and the tool in every iteration through Compare, which sums both wall-clock
 * times and turns them into throughput.
 */
#include <app/shell/UpdateFiles.h>

#include <corekit/JFilePath.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

namespace {

// 200 << 20 = 209 715 200 bytes, or 200 MiB; the speeds divide by 1e6, so they are decimal MB per
// second.
constexpr size_t FileBytes = size_t(200) << 20;

// A 200 MB release file (log-like text with binary runs, so gzip packs it
// about as well as it packs a program) and its gzip package, made once.
struct Samples
{
    Samples()
    {
        // The process id keeps runs that happen at the same time from sharing a folder.
        folder =
            (std::filesystem::temp_directory_path() / ("parlon-bench-update-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(folder);
        file = folder + "/release.bin";
        package = folder + "/release.bin.gz";
        // The fixed seed makes the file identical in every run.
        std::mt19937_64 random(11);
        std::string block;
        std::ofstream out(file, std::ios::binary);
        for (size_t written = 0; written < FileBytes; written += block.size()) {
            block.clear();
            // Each block grows to at least 64 KiB, mixing a text entry with 8 random bytes each
            // time.
            while (block.size() < 65536) {
                block += "entry " + std::to_string(random() % 100000) + " state ok\n";
                const uint64_t noise = random();
                block.append(reinterpret_cast<const char*>(&noise), sizeof noise);
            }
            // The last block is cut short so the file ends at exactly FileBytes.
            block.resize(std::min(block.size(), FileBytes - written));
            out.write(block.data(), std::streamsize(block.size()));
        }
        out.close();
        // gzip -c writes to the redirected output and leaves the original file in place for the
        // hash benchmark.
        if (std::system(("gzip -c '" + file + "' > '" + package + "'").c_str()) != 0)
            std::abort();
    }
    ~Samples() { std::filesystem::remove_all(folder); }

    std::string folder, file, package;
};

const Samples& Files()
{
    static Samples samples;
    return samples;
}

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs ours and the command-line tool on the same file in each iteration and
// reports both speeds and their ratio (above 1: ours is faster).
void Compare(benchmark::State& state, const std::function<void()>& ours, const std::string& tool)
{
    double oursSeconds = 0, toolSeconds = 0;
    for (auto _ : state) {
        oursSeconds += Seconds(ours);
        toolSeconds += Seconds([&] {
            if (std::system(tool.c_str()) != 0)
                state.SkipWithError("the tool failed");
        });
    }
    // For example, 3 iterations move 629.1 MB; if ours summed 1.5 s, that is about 419 MB/s.
    const double megabytes = double(FileBytes) / 1e6 * double(state.iterations());
    state.counters["ours_MB_per_s"] = megabytes / oursSeconds;
    state.counters["tool_MB_per_s"] = megabytes / toolSeconds;
    // Tool time divided by ours, so 2 means ours took half as long.
    state.counters["ratio"] = toolSeconds / oursSeconds;
}

void SHA256FileVsSha256sum(benchmark::State& state)
{
    const Samples& files = Files();
    Compare(
        state, [&] { benchmark::DoNotOptimize(SHA256File(files.file.c_str())); },
        "sha256sum '" + files.file + "' > /dev/null");
}

void DecompressGzipVsGzip(benchmark::State& state)
{
    const Samples& files = Files();
    const std::string ours = files.folder + "/ours.bin", theirs = files.folder + "/theirs.bin";
    Compare(
        state,
        [&] {
            // The third argument is FileBytes, the size the package unpacks to.
            if (!DecompressGzip(files.package.c_str(), ours.c_str(), FileBytes))
                state.SkipWithError("inflation failed");
        },
        "gzip -dc '" + files.package + "' > '" + theirs + "'");
}

BENCHMARK(SHA256FileVsSha256sum)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DecompressGzipVsGzip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
