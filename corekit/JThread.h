#pragma once

#include <corekit/CoreKitExport.h>

#include <thread>

// Identifies a thread; the default value means no thread.
using JThreadID = std::thread::id;

// Base of every worker: Start runs the subclass's Run on a new thread. The
// base keeps no stop flag; each subclass keeps its own and must stop and join
// its thread in its own destructor, because this destructor runs after the
// subclass is already gone.
class COREKIT_API JThread
{
public:
    JThread() = default;
    JThread(const JThread&) = delete;
    JThread& operator=(const JThread&) = delete;
    virtual ~JThread();

    // False while the previous run has not been joined.
    [[nodiscard]] bool Start();
    void Join();
    JThreadID ThreadID() const { return mThread.get_id(); }

    static JThreadID CurrentThreadID() { return std::this_thread::get_id(); }

    // Millisecond resolution: uSleep drops the fraction of a millisecond, and
    // below one millisecond only gives up the time slice.
    static void Sleep(unsigned secs);
    static void mSleep(unsigned msecs);
    static void uSleep(unsigned usecs);

protected:
    virtual void Run() = 0;

private:
    std::thread mThread;
};
