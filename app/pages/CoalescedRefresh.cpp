/*
 * Coalesces requests with an atomic flag: only the request that flips it from false queues a call.
 * That call holds only a weak reference, so it does nothing once the helper is gone.
 */
#include <app/pages/CoalescedRefresh.h>

#include <corekit/JSignalSlot.h>

CoalescedRefresh::CoalescedRefresh(std::function<void()> refresh) : mState(std::make_shared<State>())
{
    mState->refresh = std::move(refresh);
}

CoalescedRefresh::~CoalescedRefresh() = default;

void CoalescedRefresh::Request()
{
    if (mState->queued.exchange(true, std::memory_order_acq_rel))
        return;
    JSignalSlot::Push([weak = std::weak_ptr<State>(mState)] {
        std::shared_ptr<State> state = weak.lock();
        if (!state)
            return;
        // Cleared first: a request made by the refresh itself queues anew.
        state->queued.store(false, std::memory_order_release);
        state->refresh();
    });
}
