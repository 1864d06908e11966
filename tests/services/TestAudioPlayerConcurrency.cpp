/*
 * Drives the shared AudioPlayer from four threads at once for three seconds with random calls,
 * then checks that it still plays. Each thread picks its next call and a pause of 0 to 19 ms from
 * its own generator, seeded with the thread's index, so each thread repeats the same sequence on
 * every run. Handlers on PlayStateChanged and ReadPercentChanged record what the player reports.
 * After the threads join, a plain Play must still report playing, and at least one position report
 * must have come in.
 */
#include "ServicePeers.h"

#include <app/services/AudioPlayer.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <random>
#include <thread>

// Play, Stop, PauseResume, Seek, SetSpeed and volume writes from several
// threads at once while the worker fetches and SDL's audio thread plays.
// ThreadSanitizer runs this test too.
TEST(AudioPlayerConcurrency, CallsFromManyThreadsKeepThePlayerWorking)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string folder = MakeTestFolder("stress");
    std::ofstream(folder + "/a.al", std::ios::binary) << std::string(16000, '\xd5');
    std::ofstream(folder + "/b.al", std::ios::binary) << std::string(8000, '\x55');
    FolderHttpServer server(folder);
    ASSERT_FALSE(server.BaseUrl().empty());
    // Two local files, the first of them also over HTTP, plus an empty string and a path that does
    // not exist, so calls to Play that work and calls that fail are mixed together.
    std::vector<std::string> urls = {folder + "/a.al", folder + "/b.al", server.BaseUrl() + "a.al", "",
                                     folder + "/missing.al"};

    AudioPlayer* player = AudioPlayer::Instance();
    SignalLog<bool> states;
    // It is atomic because, with DirectConnection, the handler can run on threads other than the
    // test's own.
    std::atomic<int> positions = 0;
    auto stateConnection =
        player->PlayStateChanged.Connect([&](bool playing) { states.Add(playing); }, DirectConnection);
    auto positionConnection = player->ReadPercentChanged.Connect([&](int) { ++positions; }, DirectConnection);

    std::atomic<bool> go = true;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::mt19937 random{unsigned(t)};
            const float speeds[] = {2.0f, 1.5f, 1.25f, 1.0f, 0.75f, 0.5f};
            while (go) {
                switch (random() % 6) {
                case 0:
                    player->Play(JString(urls[random() % urls.size()].c_str()));
                    break;
                case 1:
                    player->Stop();
                    break;
                case 2:
                    player->PauseResume();
                    break;
                case 3:
                    // Percents run from -15 to 114, past both ends of the range.
                    player->Seek(int(random() % 130) - 15);
                    break;
                case 4:
                    player->SetSpeed(speeds[random() % 6]);
                    break;
                default:
                    // Volumes run from -50 to 249, so negative and large values are written as
                    // well.
                    player->Volume = int(random() % 300) - 50;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    go = false;
    for (auto& thread : threads)
        thread.join();

    // Drops the states logged during the stress phase, so only the Play below can satisfy
    // WaitForValue.
    states.Clear();
    player->SetSpeed(1.0f);
    player->Play(JString(urls[0].c_str()));
    EXPECT_TRUE(states.WaitForValue(true));
    // Both handlers are disconnected before Shutdown, and before states and positions go out of
    // scope, because the handlers capture them by reference.
    player->PlayStateChanged.Disconnect(stateConnection);
    player->ReadPercentChanged.Disconnect(positionConnection);
    player->Shutdown();
    EXPECT_GT(positions.load(), 0);
    player->Restart();
}
