/*
 * Run waits on the condition variable for one frame interval at a time and emits FrameChanged
 * after each timeout, until StopAnimation clears mRunning and wakes it.
 */
#include <app/shell/WaitAnimationThread.h>

#include <chrono>

WaitAnimationThread::~WaitAnimationThread()
{
    StopAnimation();
    Join();
}

bool WaitAnimationThread::StartAnimation()
{
    {
        std::lock_guard lock(mMutex);
        mRunning = true;
    }
    if (Start())
        return true;
    StopAnimation();
    return false;
}

void WaitAnimationThread::StopAnimation()
{
    {
        std::lock_guard lock(mMutex);
        mRunning = false;
    }
    mWake.notify_all();
}

void WaitAnimationThread::Run()
{
    std::unique_lock lock(mMutex);
    while (!mWake.wait_for(lock, std::chrono::milliseconds(FrameInterval), [this] { return !mRunning; })) {
        // The lock is released while emitting, so a slot may call StopAnimation without
        // deadlocking.
        lock.unlock();
        FrameChanged();
        lock.lock();
    }
}
