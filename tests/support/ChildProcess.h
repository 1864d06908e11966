#pragma once

#include <string>
#include <vector>

// A helper program started by a test (an independent peer such as a python3
// server). It is killed and reaped when the object goes.
class ChildProcess
{
public:
    explicit ChildProcess(const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool IsRunning() const { return mPid > 0; }
    int Pid() const { return mPid; }
    // One line of the child's standard output, without its line break; empty
    // when the child closes its output or says nothing within the time-out.
    std::string ReadLine(int timeoutMs = 30000);
    // Waits for the child to end and gives what it wrote that ReadLine has not
    // returned. Its exit status; -1 when it did not exit by itself.
    int Wait(std::string& output);

private:
    int mPid = -1;
    int mOutput = -1;
    std::string mBuffered;
};
