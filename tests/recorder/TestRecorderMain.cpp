// TestRecorder [--demo] [--port PORT] [--discovery PORT] [--round-trip MS]
// [--fault OPERATION=MODES]... FOLDER: serves a recorder's device API from
// FOLDER on 127.0.0.1 (on a free port unless --port names one) until
// interrupted, holding every answer back MS milliseconds as a device far away
// would, and misbehaving as each --fault says (RecorderFaults.h). A folder without a fixture
// gets a fresh one with a random administrator password: the demonstration
// recorder with --demo, else the default one. The first line printed is the
// port; for a fresh fixture the next names the device, user and password;
// with --discovery, the next "discovery" and the UDP port it answers on (0
// takes a free one). A fixture with a round of calls plays them.
#include "RecorderCallPlayer.h"
#include "RecorderDefaults.h"
#include "RecorderDemo.h"
#include "RecorderFixture.h"
#include "TestRecorder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <pthread.h>
#include <random>
#include <string>
#include <vector>

namespace {

std::string RandomPassword()
{
    static constexpr char letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, sizeof letters - 2);
    std::string password;
    for (int i = 0; i < 12; ++i)
        password += letters[pick(random)];
    return password;
}

int Usage()
{
    std::fprintf(stderr, "usage: TestRecorder [--demo] [--port PORT] [--discovery PORT] [--round-trip MS] "
                         "[--fault OPERATION=MODES]... FOLDER\n");
    return 2;
}

// A port number, 0 to 65535; -1 for anything else.
int ReadPort(const char* text)
{
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    return *text != '\0' && *end == '\0' && port >= 0 && port <= 65535 ? int(port) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    bool demo = false;
    int discoveryPort = -1;
    int port = 0;
    long roundTrip = 0;
    std::string folder;
    std::vector<std::string> faults;
    for (int at = 1; at < argc; ++at) {
        const std::string argument = argv[at];
        if (argument == "--demo") {
            demo = true;
        } else if (argument == "--discovery" && at + 1 < argc) {
            if ((discoveryPort = ReadPort(argv[++at])) < 0)
                return Usage();
        } else if (argument == "--port" && at + 1 < argc) {
            if ((port = ReadPort(argv[++at])) < 0)
                return Usage();
        } else if (argument == "--round-trip" && at + 1 < argc) {
            char* end = nullptr;
            const char* text = argv[++at];
            roundTrip = std::strtol(text, &end, 10);
            if (*text == '\0' || *end != '\0' || roundTrip < 0 || roundTrip > 60000)
                return Usage();
        } else if (argument == "--fault" && at + 1 < argc) {
            faults.push_back(argv[++at]);
        } else if (folder.empty() && !argument.starts_with("--")) {
            folder = argument;
        } else {
            return Usage();
        }
    }
    if (folder.empty())
        return Usage();
    RecorderIdentity identity = demo ? DemoIdentity() : RecorderIdentity();
    bool fresh = !std::filesystem::exists(folder + "/" + RecorderFixture::DeviceFile);
    if (fresh) {
        identity.Password = RandomPassword();
        if (!(demo ? WriteDemoFixture(folder, identity) : WriteDefaultFixture(folder, identity))) {
            std::fprintf(stderr, "TestRecorder: cannot write a fixture into %s\n", folder.c_str());
            return 1;
        }
    }

    // Blocked before any thread starts, so that only sigwait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    TestRecorder recorder;
    if (!recorder.Start(folder, uint16_t(port))) {
        std::fprintf(stderr, "TestRecorder: cannot serve %s on port %d\n", folder.c_str(), port);
        return 1;
    }
    recorder.SetRoundTrip(std::chrono::milliseconds(roundTrip));
    for (const std::string& fault : faults) {
        std::string error;
        if (!recorder.AddFault(fault, error)) {
            std::fprintf(stderr, "TestRecorder: %s\n", error.c_str());
            return Usage();
        }
    }
    std::printf("%u\n", recorder.Port());
    if (fresh)
        std::printf("device %s user %s password %s\n", identity.ID.c_str(), identity.UserName.c_str(),
                    identity.Password.c_str());
    if (discoveryPort >= 0) {
        if (!recorder.StartDiscovery(uint16_t(discoveryPort))) {
            std::fprintf(stderr, "TestRecorder: cannot answer discovery on UDP port %d\n", discoveryPort);
            return 1;
        }
        std::printf("discovery %u\n", recorder.Discovery().Port());
    }
    std::fflush(stdout);
    RecorderCallPlayer calls;
    if (auto script = RecorderFixture(folder).Read(RecorderCallPlayer::CallsFile);
        script && !calls.Start(recorder, *script))
        std::fprintf(stderr, "TestRecorder: %s holds no round of calls; none are played\n",
                     RecorderCallPlayer::CallsFile);

    int received = 0;
    sigwait(&stopSignals, &received);
    calls.Stop();
    recorder.Stop();
    return 0;
}
