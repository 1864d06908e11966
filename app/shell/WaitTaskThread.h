#pragma once

#include <corekit/JSignal.h>
#include <corekit/JThread.h>

#include <functional>

// Runs the wait window's one job off the UI thread and tells when it is done.
class WaitTaskThread : public JThread
{
public:
    WaitTaskThread() = default;
    ~WaitTaskThread() override;

    // Before Start; replaces an earlier job.
    void SetJob(const std::function<void()>& job) { mJob = job; }

    // Emitted on this thread once the job has returned or thrown.
    JSignal<> Finished;

protected:
    void Run() override;

private:
    std::function<void()> mJob;
};
