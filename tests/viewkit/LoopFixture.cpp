/*
 * Runs each loop test's application either on the fake platform or on SDL's offscreen driver, and
 * bounds JApplication::Exec. On SDL, a thread waits up to 60 seconds for the loop to end and then
 * pushes a system quit; the fake platform reports its own watchdog instead.
 */
#include "LoopFixture.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

void LoopTest::SetUp()
{
    if (GetParam() == Backend::Fake)
        mFake = std::make_unique<FakePlatform>();
    else
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    mApplication = std::make_unique<JApplication>();
}

void LoopTest::TearDown()
{
    // The application goes before the fake platform it was made on.
    mApplication.reset();
    mFake.reset();
}

bool LoopTest::Exec(JObject* target)
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> fired = false;
    std::thread watchdog;
    if (GetParam() == Backend::Sdl) {
        watchdog = std::thread([&] {
            std::unique_lock lock(mutex);
            if (!done.wait_for(lock, std::chrono::seconds(60), [&] { return finished; })) {
                fired = true;
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        });
    }
    JApplication::Exec(target);
    {
        // Set under the mutex so the watchdog's wait predicate cannot miss it.
        std::lock_guard lock(mutex);
        finished = true;
    }
    done.notify_all();
    if (watchdog.joinable())
        watchdog.join();
    return !fired && !(mFake && mFake->mWatchdogFired);
}

void LoopTest::PostSystemQuit()
{
    if (mFake) {
        mFake->PostQuit();
        return;
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void LoopTest::PostQuit(JObject* receiver)
{
    JApplication::PostEvent(receiver, new JEvent(JEvent::Quit));
}

std::string BackendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::Fake ? "Fake" : "SdlOffscreen";
}
