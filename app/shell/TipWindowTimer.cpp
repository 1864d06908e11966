/*
 * A one-shot timer thread: StartTimer records the duration and starts Run, which waits until the
 * time passes or StopTimer clears mRunning; only a full wait emits Timeout.
 */
#include <app/shell/TipWindowTimer.h>

#include <chrono>

TipWindowTimer::~TipWindowTimer()
{
    StopTimer();
    Join();
}

bool TipWindowTimer::StartTimer(unsigned milliseconds)
{
    {
        std::lock_guard lock(mMutex);
        mDuration = milliseconds;
        mRunning = true;
    }
    if (Start())
        return true;
    StopTimer();
    return false;
}

void TipWindowTimer::StopTimer()
{
    {
        std::lock_guard lock(mMutex);
        mRunning = false;
    }
    mWake.notify_all();
}

void TipWindowTimer::Run()
{
    std::unique_lock lock(mMutex);
    if (mWake.wait_for(lock, std::chrono::milliseconds(mDuration), [this] { return !mRunning; }))
        return;
    mRunning = false;
    lock.unlock();
    Timeout();
}
