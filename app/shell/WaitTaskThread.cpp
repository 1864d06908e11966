#include <app/shell/WaitTaskThread.h>

WaitTaskThread::~WaitTaskThread()
{
    Join();
}

void WaitTaskThread::Run()
{
    if (mJob) {
        // A job that throws has failed; the caller sees only that.
        try {
            mJob();
        } catch (...) {
        }
    }
    Finished();
}
