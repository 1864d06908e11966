#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A recorder whose lines never rest: every line rings (its second ring, an
// unknown caller), is answered, hangs up, dials out and hangs up again, one
// step every interval, over and over until stopped. Each hang-up finishes a
// recording, so a client following the status sees calls and recordings
// without pause. The messages go to whatever status monitors are open.
class RecorderStatusFlood
{
public:
    using Push = std::function<void(const std::string& message)>;

    RecorderStatusFlood() = default;
    ~RecorderStatusFlood() { Stop(); }
    RecorderStatusFlood(const RecorderStatusFlood&) = delete;
    RecorderStatusFlood& operator=(const RecorderStatusFlood&) = delete;

    // Starts the flood over the lines 1 to lines; nothing while it runs.
    void Start(Push push, int lines, std::chrono::milliseconds interval);
    void Stop();
    bool Running();
    // The status messages pushed since the start.
    uint64_t Messages();

    // The message of one step of the cycle: every line in the same state.
    static std::string Step(uint64_t step, int lines);

private:
    void Run(Push push, int lines, std::chrono::milliseconds interval);

    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStopping = false;
    uint64_t mMessages = 0;
    std::thread mThread;
};
