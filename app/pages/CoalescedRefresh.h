#pragma once

#include <atomic>
#include <functional>
#include <memory>

// Runs a refresh once for any number of requests made before it runs: the
// first request queues one call for the GUI thread's next drain of queued
// calls, later ones find it queued. A page hands its grid's UpdateModel here
// so that a burst of service signals repaints once per tick. Request is safe
// from any thread; the refresh runs on the GUI thread, and never after the
// helper is destroyed.
class CoalescedRefresh
{
public:
    explicit CoalescedRefresh(std::function<void()> refresh);
    ~CoalescedRefresh();
    CoalescedRefresh(const CoalescedRefresh&) = delete;
    CoalescedRefresh& operator=(const CoalescedRefresh&) = delete;

    void Request();
    // A slot of the shape every parameterless signal calls.
    void operator()() { Request(); }

private:
    struct State
    {
        std::function<void()> refresh;
        std::atomic<bool> queued = false;
    };
    std::shared_ptr<State> mState;
};
