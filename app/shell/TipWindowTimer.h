#pragma once

#include <corekit/JSignal.h>
#include <corekit/JThread.h>

#include <condition_variable>
#include <mutex>

// Closes a tip after its time: one timeout signal, unless stopped first. A
// stop wakes the thread at once.
class TipWindowTimer : public JThread
{
public:
    TipWindowTimer() = default;
    ~TipWindowTimer() override;

    // False when the previous run has not been joined.
    [[nodiscard]] bool StartTimer(unsigned milliseconds);
    void StopTimer();

    // Emitted on this thread when the time is up.
    JSignal<> Timeout;

protected:
    void Run() override;

private:
    std::mutex mMutex;
    std::condition_variable mWake;
    unsigned mDuration = 0;
    bool mRunning = false;
};
