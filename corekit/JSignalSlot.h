#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JThread.h>

#include <functional>

// The process-wide queue of slot calls made from other threads. The GUI
// application registers its thread with SetThreadID and drains the queue with
// ExecAll on every tick.
class COREKIT_API JSignalSlot
{
public:
    JSignalSlot() = delete;

    // The thread whose automatic emissions are direct and which runs the
    // queued calls.
    static void SetThreadID(JThreadID id);
    static JThreadID ThreadID();

    // Any thread.
    static void Push(std::function<void()> function);

    // One queued call, if any.
    static void ExecOne();
    // Until the queue has been seen empty, including calls pushed meanwhile.
    static void ExecAll();

    // Blocking mode, for a thread that does nothing but run slot calls:
    // ExecOne and ExecAll wait for calls, and ExecAll returns only after Quit.
    static void SetBlocked(bool enable);
    static void Quit();
};
