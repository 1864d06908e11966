#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// The program ParlonApp as an operator starts it: from its own folder, where
// the build put Resources/. The environment adds to this process's own; the
// error output goes to a file, read back with ErrorOutput. The program is
// killed, if still running, when the object goes.
class ParlonAppProcess
{
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    ParlonAppProcess(const std::string& program, const Environment& environment,
                     const std::string& errorFile);
    ~ParlonAppProcess();
    ParlonAppProcess(const ParlonAppProcess&) = delete;
    ParlonAppProcess& operator=(const ParlonAppProcess&) = delete;

    bool IsRunning() const;
    pid_t Pid() const { return mPid; }
    void Signal(int signal) const;
    // The exit status once it exits within the time-out; -1 when it was ended
    // by a signal or did not start, -2 while it still runs.
    int WaitForExit(int timeoutMs);
    std::string ErrorOutput() const;
    // For a wait that timed out: whether the program still works (processor
    // time used meanwhile and the state of each thread) or waits, and its
    // error output so far.
    std::string Diagnosis() const;

private:
    double ProcessorSeconds() const;

    pid_t mPid = -1;
    mutable bool mExited = false;
    mutable int mStatus = -1;
    std::string mErrorFile;
};
