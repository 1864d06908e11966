#pragma once

#include "XvfbSession.h"
#include "support/ChildProcess.h"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>

// Reading the page host's report while driving it with real input.
// A host logs its devices in before it reports, which takes long on a busy
// machine: a generous watchdog per line.
constexpr int LineWatchdogMs = 180000;

// The host's lines as the test asks for them. The host acknowledges each
// released button or key once it has handled it ("handled N"): such lines
// are counted, not returned, and lines read while waiting for one are kept
// for the next question.
class HostLines
{
public:
    explicit HostLines(ChildProcess& host) : mHost(host) {}

    // The next line; empty after the watchdog.
    std::string Line()
    {
        if (!mKept.empty()) {
            std::string line = std::move(mKept.front());
            mKept.pop_front();
            return line;
        }
        for (std::string line = mHost.ReadLine(LineWatchdogMs); !line.empty();
             line = mHost.ReadLine(LineWatchdogMs)) {
            if (!line.starts_with("handled "))
                return line;
            mHandled = std::atoi(line.c_str() + 8);
        }
        return {};
    }
    // The next line that starts with the prefix, passing over others.
    std::string Next(const std::string& prefix)
    {
        for (std::string line = Line(); !line.empty(); line = Line()) {
            if (line.starts_with(prefix))
                return line;
        }
        return {};
    }
    // Waits until the host has handled that many more releases, and with
    // them the presses before (XvfbSession::PressTaken).
    [[nodiscard]] bool Handled(int releases)
    {
        mAwaited += releases;
        while (mHandled < mAwaited) {
            std::string line = mHost.ReadLine(LineWatchdogMs);
            if (line.empty())
                return false;
            if (line.starts_with("handled "))
                mHandled = std::atoi(line.c_str() + 8);
            else
                mKept.push_back(std::move(line));
        }
        XvfbSession::PressTaken();
        return true;
    }

private:
    ChildProcess& mHost;
    std::deque<std::string> mKept;
    int mHandled = 0;
    int mAwaited = 0;
};
