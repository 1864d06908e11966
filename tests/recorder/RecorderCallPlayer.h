#pragma once

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>

class TestRecorder;

// Plays a fixture's round of calls on a running recorder, over and over
// until stopped: {"Calls": [{"After": milliseconds, "Status": message}, ...]}
// pushes each message to the status monitors that long after the one before.
class RecorderCallPlayer
{
public:
    static constexpr const char* CallsFile = "Calls.json";

    RecorderCallPlayer() = default;
    ~RecorderCallPlayer() { Stop(); }
    RecorderCallPlayer(const RecorderCallPlayer&) = delete;
    RecorderCallPlayer& operator=(const RecorderCallPlayer&) = delete;

    // False when the calls are not a list of that shape.
    [[nodiscard]] bool Start(TestRecorder& recorder, const nlohmann::json& calls);
    void Stop();

private:
    void Run(TestRecorder& recorder, nlohmann::json calls);

    std::mutex mMutex;
    std::condition_variable mWake;
    bool mStopping = false;
    std::thread mThread;
};
