// TestRecorder FOLDER: serves a recorder's device API from FOLDER on 127.0.0.1
// until interrupted. A folder without a fixture gets a fresh one with a random
// administrator password. The first line printed is the port; for a fresh
// fixture the second names the user and password.
#include "RecorderDefaults.h"
#include "RecorderFixture.h"
#include "TestRecorder.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <pthread.h>
#include <random>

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: TestRecorder FOLDER\n");
        return 2;
    }
    std::string folder = argv[1];
    RecorderIdentity identity;
    bool fresh = !std::filesystem::exists(folder + "/" + RecorderFixture::DeviceFile);
    if (fresh) {
        identity.Password = RandomPassword();
        if (!WriteDefaultFixture(folder, identity)) {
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
    if (!recorder.Start(folder)) {
        std::fprintf(stderr, "TestRecorder: cannot serve %s\n", folder.c_str());
        return 1;
    }
    std::printf("%u\n", recorder.Port());
    if (fresh)
        std::printf("device %s user %s password %s\n", identity.ID.c_str(), identity.UserName.c_str(),
                    identity.Password.c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    recorder.Stop();
    return 0;
}
