/*
 * Writes an hour of 8000-byte seconds into a temporary folder, starts playback and waits up to 60
 * s for PlayStateChanged to report true, then pauses, sets the speed and drives
 * AudioOutputCallBack by hand until ReadPercentChanged reports 100. Only the benchmark thread's
 * CPU time is counted, so time the player spends on other threads is not.
 */
#include "BenchFolder.h"

#include <app/services/AudioPlayer.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>

// One hour of A-law audio decoded and sped up to 2.0x through the player's
// fill path, on the benchmark's thread while the output device is paused.
// Reported: CPU time as a share of the audio's duration.
namespace {

constexpr int Seconds = 3600;

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void FillOneHourAtDoubleSpeed(benchmark::State& state)
{
    // Set before the player is first touched, so playback needs no sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string folder = MakeBenchFolder("BenchAudioPlayer");
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string path = folder + "/hour.al";
    {
        std::string second(8000, '\0');
        for (size_t i = 0; i < second.size(); ++i)
            second[i] = char(0xD5 ^ (i * 37 % 128));
        std::ofstream file(path, std::ios::binary);
        for (int s = 0; s < Seconds; ++s)
            file << second;
    }

    AudioPlayer* player = AudioPlayer::Instance();
    std::mutex mutex;
    std::condition_variable changed;
    bool playing = false;
    std::atomic<int> percent = 0;
    auto stateConnection = player->PlayStateChanged.Connect(
        [&](bool value) {
            std::lock_guard lock(mutex);
            playing = value;
            changed.notify_all();
        },
        DirectConnection);
    auto percentConnection =
        player->ReadPercentChanged.Connect([&](int value) { percent = value; }, DirectConnection);
    player->Play(JString(path.c_str()));
    {
        std::unique_lock lock(mutex);
        // The predicate covers a notify that came before the wait began.
        if (!changed.wait_for(lock, std::chrono::seconds(60), [&] { return playing; })) {
            state.SkipWithError("playback did not start");
            return;
        }
    }
    player->PauseResume();
    player->SetSpeed(2.0f);

    unsigned char buffer[AudioPlayer::BufferSamples * 2];
    double cpu = 0;
    for (auto _ : state) {
        // Rewinding and clearing percent each iteration makes every iteration decode the whole
        // hour; without the reset the loop below would end at once.
        player->Seek(0);
        percent = 0;
        double start = ThreadCpuSeconds();
        while (percent < 100)
            AudioPlayer::AudioOutputCallBack(player, buffer, int(sizeof buffer));
        cpu += ThreadCpuSeconds() - start;
        benchmark::DoNotOptimize(buffer);
    }
    // For example, 36 s of CPU per iteration gives 36 / 3600 * 100 = 1%.
    state.counters["cpu_share_of_audio_%"] = cpu / double(state.iterations()) / Seconds * 100;
    player->PlayStateChanged.Disconnect(stateConnection);
    player->ReadPercentChanged.Disconnect(percentConnection);
    player->Stop();
    std::remove(path.c_str());
    std::remove(folder.c_str());
}
BENCHMARK(FillOneHourAtDoubleSpeed)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
