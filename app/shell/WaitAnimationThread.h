#pragma once

#include <corekit/JSignal.h>
#include <corekit/JThread.h>

#include <condition_variable>
#include <mutex>

// The wait window's clock: a frame signal every 100 ms while running. A stop
// wakes the thread at once, so joining it never waits out a frame.
class WaitAnimationThread : public JThread
{
public:
    static constexpr int FrameInterval = 100;

    WaitAnimationThread() = default;
    ~WaitAnimationThread() override;

    // False when the previous run has not been joined.
    [[nodiscard]] bool StartAnimation();
    void StopAnimation();

    // Emitted on this thread.
    JSignal<> FrameChanged;

protected:
    void Run() override;

private:
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mRunning = false;
};
