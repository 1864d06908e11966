#pragma once

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JObject.h>

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Ways for a test to act on the UI thread while the GUI loop runs, each under
// a generous watchdog instead of a time bound.
namespace UiLoop {

inline constexpr std::chrono::seconds WatchdogTime{60};

// From a worker thread: runs the function on the UI thread at its next tick
// and waits for it. False when the watchdog fired; the function then never
// runs.
inline bool RunOnUiThread(std::function<void()> function)
{
    struct State
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
    };
    auto state = std::make_shared<State>();
    JSignalSlot::Push([state, function = std::move(function)] {
        {
            std::lock_guard lock(state->mutex);
            if (state->abandoned)
                return;
        }
        function();
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->done.notify_all();
    });
    std::unique_lock lock(state->mutex);
    if (state->done.wait_for(lock, WatchdogTime, [&] { return state->finished; }))
        return true;
    state->abandoned = true;
    return false;
}

// On the UI thread: runs the GUI loop a few turns, each with its repaint, so
// that the relayouts posted and the paints they ask for are done.
inline void Settle()
{
    for (int round = 0; round < 3; ++round) {
        JObject target;
        JApplication::PostEvent(&target, new JEvent(JEvent::Quit));
        JApplication::Exec(&target);
        JApplication::RefreshAll();
    }
}

// On the UI thread: runs the GUI loop until the condition, checked on the UI
// thread between ticks, holds. False when the watchdog fired first.
inline bool RunUntil(const std::function<bool()>& condition)
{
    struct State
    {
        JObject target;
        bool active = true;
        bool met = false;
        std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + WatchdogTime;
    };
    auto state = std::make_shared<State>();
    std::mutex mutex;
    std::condition_variable stop;
    bool stopping = false;
    // Asks the UI thread every 10 ms.
    std::thread poller([&] {
        std::unique_lock lock(mutex);
        while (!stop.wait_for(lock, std::chrono::milliseconds(10), [&] { return stopping; })) {
            JSignalSlot::Push([state, &condition] {
                if (!state->active)
                    return;
                state->met = condition();
                if (state->met || std::chrono::steady_clock::now() > state->deadline) {
                    state->active = false;
                    JApplication::PostEvent(&state->target, new JEvent(JEvent::Quit));
                }
            });
        }
    });
    JApplication::Exec(&state->target);
    state->active = false;
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    stop.notify_all();
    poller.join();
    return state->met;
}

// Ends every GUI loop with the system quit when the test has not finished
// within the watchdog's time; the test then fails on Fired.
class Watchdog
{
public:
    Watchdog()
        : mThread([this] {
              std::unique_lock lock(mMutex);
              if (mDone.wait_for(lock, UiLoop::WatchdogTime, [this] { return mFinished; }))
                  return;
              mFired = true;
              SDL_Event quit{};
              quit.type = SDL_QUIT;
              SDL_PushEvent(&quit);
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mMutex);
            mFinished = true;
        }
        mDone.notify_all();
        mThread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    bool Fired()
    {
        std::lock_guard lock(mMutex);
        return mFired;
    }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mFinished = false;
    bool mFired = false;
    std::thread mThread;
};

} // namespace UiLoop
