/*
 * Runs a JThread's Run on a std::thread, and offers sleeps rounded down to whole milliseconds.
 */
#include <corekit/JThread.h>

#include <chrono>
#include <cstdint>

namespace {

void SleepMilliseconds(uint64_t msecs)
{
    if (msecs == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(msecs));
}

} // namespace

JThread::~JThread()
{
    Join();
}

bool JThread::Start()
{
    // A run that has ended but was not joined still counts, so Start fails until Join.
    if (mThread.joinable())
        return false;
    mThread = std::thread([this] { Run(); });
    return true;
}

void JThread::Join()
{
    if (mThread.joinable())
        mThread.join();
}

void JThread::Sleep(unsigned secs)
{
    SleepMilliseconds(uint64_t(secs) * 1000);
}

void JThread::mSleep(unsigned msecs)
{
    if (msecs > 0)
        SleepMilliseconds(msecs);
}

void JThread::uSleep(unsigned usecs)
{
    // Under 1000 microseconds this yields instead of sleeping.
    if (usecs > 0)
        SleepMilliseconds(usecs / 1000);
}
