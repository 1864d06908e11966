#pragma once

#include <corekit/JSignal.h>
#include <corekit/JThread.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

// Closes call and record-note popups after their chosen time: one thread for
// every open popup, which sleeps until the earliest deadline. Each popup
// holds the shared timer and a number of its own; the timer is made with the
// first popup and stopped and joined when the last one goes.
class PopupCloseTimer : private JThread
{
public:
    // The timer the open popups share, made when none is left. GUI thread.
    static std::shared_ptr<PopupCloseTimer> Shared();
    ~PopupCloseTimer() override;

    // A number for a new popup.
    std::uint64_t NewId();
    // Times the popup out after the seconds; 0 or less: never. A later call
    // for the same popup replaces its deadline.
    void Start(std::uint64_t id, int seconds);
    void Stop(std::uint64_t id);
    // Deadlines not yet reached.
    size_t Pending() const;

    // Emitted on the timer's thread with the number of a popup whose time
    // is up, once per Start.
    JSignal<std::uint64_t> Timeout;

private:
    PopupCloseTimer();
    void Run() override;

    using Clock = std::chrono::steady_clock;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::map<std::uint64_t, Clock::time_point> mDeadlines;
    std::uint64_t mNextId = 1;
    bool mStopping = false;
};
