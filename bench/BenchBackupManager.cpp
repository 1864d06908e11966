// A whole-device backup from the test recorder on loopback (16 channels x 50
// recordings x 200 KiB), against the curl command-line tool fetching the same
// audio files over one kept-alive connection, and a second run that finds
// nothing new.
#include "BenchFolder.h"
#include "BenchProcess.h"
#include "InTurns.h"

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderRecordings.h>
#include <tests/recorder/TestRecorder.h>
#include <tests/support/ProgramEnvironment.h>

#include <app/common/SoftwareSettings.h>
#include <app/device/DeviceManager.h>
#include <app/device/WebDevice.h>
#include <app/services/BackupManager.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int Channels = 16;
constexpr int PerChannel = 50;
constexpr size_t AudioBytes = 200 * 1024;

struct Setup
{
    std::string Folder;
    std::string Backup;
    TestRecorder Recorder;
    std::shared_ptr<Device> Recorded;
    // The audio files a backup fetches (every type but 2), as URLs.
    std::vector<std::string> Urls;
    int64_t Bytes = 0;

    ~Setup()
    {
        Recorder.Stop();
        std::error_code ignored;
        fs::remove_all(Folder, ignored);
    }

    Setup()
    {
        Folder = MakeBenchFolder("BenchBackupManager");
        // The registry and settings live in the user's folders; keep them here.
        SetEnvironment(HomeVariables(Folder));
        Backup = Folder + "/Backup";
        std::string fixture = Folder + "/Recorder";
        fs::create_directories(fixture);
        RecorderIdentity identity;
        identity.ID = "E0000000000000000001";
        identity.Channels = Channels;
        identity.Password = "secret";
        RecordingPlan plan;
        plan.Days = {{2024, 1, 10}};
        plan.Channels = Channels;
        plan.PerChannel = PerChannel;
        plan.AudioBytes = AudioBytes;
        plan.Skip = 0;
        auto recordings = WriteRecordings(fixture, plan);
        if (!WriteDefaultFixture(fixture, identity) || !recordings || !Recorder.Start(fixture))
            std::abort();

        SoftwareSettings::Instance()->BackupPath = JString(Backup);
        auto& registry = DeviceManager::Instance();
        if (!registry.RegisterDevice("Bench", JString(identity.ID)))
            std::abort();
        Recorded = registry.FindDevice(JString(identity.ID));
        {
            std::lock_guard lock(Recorded->Mutex);
            Recorded->Address = "127.0.0.1";
            Recorded->Port = Recorder.Port();
            Recorded->Channels = Channels;
            Recorded->UserName = JString(identity.UserName);
            Recorded->Password = JString(identity.Password);
            Recorded->LoginImpl();
        }
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Recorded->ConnectState != Connected) {
            if (std::chrono::steady_clock::now() > end)
                std::abort();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::lock_guard lock(Recorded->Mutex);
        for (auto& recording : *recordings) {
            if (recording.Type == 2)
                continue;
            Urls.push_back("http://127.0.0.1:" + std::to_string(Recorder.Port()) + "/Device/" +
                           recording.AudioPath +
                           "?Token=" + static_cast<WebDevice*>(Recorded.get())->Token.StdString());
            Bytes += int64_t(AudioBytes);
        }
    }
};

Setup& Shared()
{
    static Setup setup;
    return setup;
}

bool RunBackup(Setup& setup)
{
    auto* manager = BackupManager::Instance();
    if (!manager->StartBackup(setup.Recorded.get()))
        return false;
    for (;;) {
        manager->Lock();
        DeviceBackupTask task = *manager->Task(setup.Recorded->ID);
        manager->Unlock();
        if (!task.Running)
            return task.Status == BackupFinished;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One curl process fetching every URL of the config over one connection;
// its seconds, negative when it failed.
double TimedCurl(const std::string& config, const std::string& target)
{
    fs::remove_all(target);
    fs::create_directories(target);
    const auto start = std::chrono::steady_clock::now();
    if (!RunProgram({"curl", "--silent", "--fail", "--noproxy", "*", "--config", config}))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A first backup into an empty folder; its seconds, negative when it failed.
double TimedFirstBackup(Setup& setup)
{
    fs::remove_all(setup.Backup);
    const auto start = std::chrono::steady_clock::now();
    if (!RunBackup(setup))
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The first backup (the reported time) against curl fetching the same audio
// files: both in every iteration, in turns, after one untimed run of each.
void FirstBackup(benchmark::State& state)
{
    auto& setup = Shared();
    const std::string target = setup.Folder + "/Curl";
    const std::string config = setup.Folder + "/curl.config";
    {
        std::ofstream out(config);
        for (size_t index = 0; index < setup.Urls.size(); ++index)
            out << "url = \"" << setup.Urls[index] << "\"\noutput = \"" << target << "/" << index
                << ".wav\"\n";
    }
    if (TimedCurl(config, target) < 0 || TimedFirstBackup(setup) < 0) {
        state.SkipWithError("curl or the backup failed");
        return;
    }
    const InTurnsSeconds seconds = TimeInTurns(
        state, [&] { return TimedCurl(config, target); }, [&] { return TimedFirstBackup(setup); });
    state.SetBytesProcessed(int64_t(state.iterations()) * setup.Bytes);
    // Above 1 is faster than curl.
    if (seconds.Measured > 0)
        state.counters["ratio_to_curl"] = seconds.Baseline / seconds.Measured;
}

void SecondBackupNothingNew(benchmark::State& state)
{
    auto& setup = Shared();
    if (!RunBackup(setup))
        state.SkipWithError("backup failed");
    for (auto _ : state) {
        if (!RunBackup(setup))
            state.SkipWithError("backup failed");
    }
}

} // namespace

BENCHMARK(FirstBackup)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(SecondBackupNothingNew)->Unit(benchmark::kMillisecond)->UseRealTime();
