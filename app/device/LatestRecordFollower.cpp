#include <app/device/LatestRecordFollower.h>

LatestRecordFollower::LatestRecordFollower(std::function<void(int line)> lookUp) : mLookUp(std::move(lookUp))
{
}

LatestRecordFollower::~LatestRecordFollower()
{
    Stop();
}

void LatestRecordFollower::Request(int line)
{
    if (line < 0 || line >= MaxLines)
        return;
    {
        std::lock_guard lock(mMutex);
        if (mStopping)
            return;
        mWaiting.set(size_t(line));
        // A thread that cannot start leaves the lines waiting for the next
        // request's try.
        if (!mStarted)
            mStarted = Start();
    }
    mWake.notify_one();
}

void LatestRecordFollower::Stop()
{
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
        mWaiting.reset();
    }
    mWake.notify_all();
    Join();
}

size_t LatestRecordFollower::Pending() const
{
    std::lock_guard lock(mMutex);
    return mWaiting.count() + (mRunning ? 1 : 0);
}

void LatestRecordFollower::Run()
{
    // Lines take turns from where the last lookup left off, so that one
    // busy line cannot keep the others waiting.
    size_t next = 0;
    std::unique_lock lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStopping || mWaiting.any(); });
        if (mStopping)
            return;
        while (!mWaiting.test(next))
            next = (next + 1) % MaxLines;
        const int line = int(next);
        mWaiting.reset(next);
        next = (next + 1) % MaxLines;
        mRunning = true;
        lock.unlock();
        mLookUp(line);
        lock.lock();
        mRunning = false;
    }
}
