#pragma once

#include <app/device/MaxChannels.h>

#include <corekit/JThread.h>

#include <bitset>
#include <condition_variable>
#include <functional>
#include <mutex>

// Looks up the latest record of lines that have just finished a recording,
// away from the thread that reads the status socket, which must never wait on
// a request. Lines are asked for by number and coalesce: a line asked for
// again before its lookup has started is looked up once, and one asked for
// while its lookup runs is looked up once more afterwards, so that the newest
// recording wins and a flood of status messages leaves at most one lookup per
// line waiting. One lookup runs at a time, on a thread started with the first
// request.
class LatestRecordFollower : private JThread
{
public:
    static constexpr int MaxLines = MaxChannels;

    // lookUp runs on the follower's thread, for one 0-based line at a time.
    explicit LatestRecordFollower(std::function<void(int line)> lookUp);
    ~LatestRecordFollower() override;

    // Queues the line's lookup unless it is already waiting; nothing once
    // stopped, or for a line outside 0 to MaxLines - 1.
    void Request(int line);
    // Drops the waiting lookups and joins the thread; the lookup running
    // ends as its request does (the caller aborts it).
    void Stop();
    // Lookups waiting or running.
    size_t Pending() const;

private:
    void Run() override;

    const std::function<void(int)> mLookUp;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    std::bitset<MaxLines> mWaiting;
    bool mRunning = false;
    bool mStarted = false;
    bool mStopping = false;
};
