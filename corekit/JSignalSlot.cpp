/*
 * Keeps the process-wide queue of slot calls behind a static facade. Push and both Exec methods go
 * to whichever queue gQueue points at when they are called, so calls pushed before SetBlocked
 * changes the queue stay in the queue that is no longer selected. The thread ID is stored here for
 * callers to read.
 */
#include <corekit/JSignalSlot.h>

#include <corekit/JQueue.h>

#include <atomic>

// Explicit instantiations compile the queue templates for slot calls in this file.
template class JQueueInterface<std::function<void()>>;
template class JQueueSafe<std::function<void()>>;
template class JQueueBlock<std::function<void()>>;

namespace {

using SlotCall = std::function<void()>;

// Written at start-up and read by every emitting thread.
std::atomic<JThreadID> gThreadID;
JQueueSafe<SlotCall> gSlotQueue;
JQueueBlock<SlotCall> gSlotBlockQueue;
// Starts in non-blocking mode.
std::atomic<JQueueInterface<SlotCall>*> gQueue = &gSlotQueue;

} // namespace

void JSignalSlot::SetThreadID(JThreadID id)
{
    gThreadID.store(id);
}

JThreadID JSignalSlot::ThreadID()
{
    return gThreadID.load();
}

void JSignalSlot::Push(std::function<void()> function)
{
    gQueue.load()->Push(std::move(function));
}

void JSignalSlot::ExecOne()
{
    SlotCall call;
    if (gQueue.load()->Pop(call))
        call();
}

void JSignalSlot::ExecAll()
{
    SlotCall call;
    while (gQueue.load()->Pop(call))
        call();
}

void JSignalSlot::SetBlocked(bool enable)
{
    if (enable)
        gQueue.store(&gSlotBlockQueue);
    else
        gQueue.store(&gSlotQueue);
}

void JSignalSlot::Quit()
{
    // Quit has an effect only while blocking mode is selected.
    if (gQueue.load() == &gSlotBlockQueue)
        gSlotBlockQueue.Quit();
}
