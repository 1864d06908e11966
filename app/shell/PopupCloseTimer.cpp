/*
 * Keeps one timer alive only while some popup holds it, through a weak_ptr. Its thread sleeps
 * until the earliest deadline, removes every deadline that has passed, and emits Timeout for each
 * one outside the lock. All state is guarded by one mutex and condition variable.
 */
#include <app/shell/PopupCloseTimer.h>

#include <algorithm>
#include <vector>

std::shared_ptr<PopupCloseTimer> PopupCloseTimer::Shared()
{
    // A weak_ptr lets the last popup's release destroy the timer; the next call then makes a fresh
    // one.
    static std::weak_ptr<PopupCloseTimer> current;
    std::shared_ptr<PopupCloseTimer> timer = current.lock();
    if (!timer) {
        // The constructor is private, so make_shared cannot reach it.
        timer.reset(new PopupCloseTimer());
        current = timer;
    }
    return timer;
}

PopupCloseTimer::PopupCloseTimer()
{
    // A timer that cannot start leaves the popups to the operator.
    (void)JThread::Start();
}

PopupCloseTimer::~PopupCloseTimer()
{
    {
        std::lock_guard lock(mMutex);
        // The flag is set under the mutex, so the thread cannot miss the wake between its check
        // and its wait.
        mStopping = true;
    }
    mWake.notify_all();
    Join();
}

std::uint64_t PopupCloseTimer::NewId()
{
    std::lock_guard lock(mMutex);
    return mNextId++;
}

void PopupCloseTimer::Start(std::uint64_t id, int seconds)
{
    if (seconds <= 0) {
        Stop(id);
        return;
    }
    {
        std::lock_guard lock(mMutex);
        mDeadlines[id] = Clock::now() + std::chrono::seconds(seconds);
    }
    // This wakes the thread so it recomputes the earliest deadline when the new one is sooner.
    mWake.notify_all();
}

void PopupCloseTimer::Stop(std::uint64_t id)
{
    std::lock_guard lock(mMutex);
    mDeadlines.erase(id);
}

size_t PopupCloseTimer::Pending() const
{
    std::lock_guard lock(mMutex);
    return mDeadlines.size();
}

void PopupCloseTimer::Run()
{
    std::unique_lock lock(mMutex);
    while (!mStopping) {
        if (mDeadlines.empty()) {
            mWake.wait(lock);
            continue;
        }
        // The map is ordered by id, not by time, so the earliest deadline takes a linear scan.
        const auto earliest =
            std::min_element(mDeadlines.begin(), mDeadlines.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->second;
        if (Clock::now() < earliest) {
            // An early or spurious wake simply loops and recomputes.
            mWake.wait_until(lock, earliest);
            continue;
        }
        std::vector<std::uint64_t> due;
        const Clock::time_point now = Clock::now();
        for (auto entry = mDeadlines.begin(); entry != mDeadlines.end();) {
            if (entry->second <= now) {
                due.push_back(entry->first);
                entry = mDeadlines.erase(entry);
            } else {
                ++entry;
            }
        }
        // The lock is released while emitting, so slots may call Start or Stop without
        // deadlocking.
        lock.unlock();
        for (std::uint64_t id : due)
            Timeout(id);
        lock.lock();
    }
}
