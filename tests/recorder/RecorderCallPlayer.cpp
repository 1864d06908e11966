/*
 * Replays a validated list of timed status messages to a recorder on a background thread, looping
 * over the list until stopped. Start checks every entry and stops any earlier run before launching
 * Run. Run sleeps each entry's delay on the condition variable while holding the mutex, so Stop's
 * flag, set under that mutex, ends any pending delay at once before the thread is joined.
 */
#include "RecorderCallPlayer.h"

#include "TestRecorder.h"

#include <chrono>

bool RecorderCallPlayer::Start(TestRecorder& recorder, const nlohmann::json& calls)
{
    auto list = calls.find("Calls");
    if (list == calls.end() || !list->is_array() || list->empty())
        return false;
    for (const auto& call : *list)
        if (!call.is_object() || !call.contains("After") || !call["After"].is_number_integer() ||
            call["After"].get<int64_t>() < 0 ||
            !call.contains("Status") || !call["Status"].is_object())
            return false;
    Stop();
    mStopping = false;
    // The list is copied into the thread, so the caller's json may go; the recorder is held by
    // reference and must outlive the thread.
    mThread = std::thread(&RecorderCallPlayer::Run, this, std::ref(recorder), *list);
    return true;
}

void RecorderCallPlayer::Stop()
{
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

void RecorderCallPlayer::Run(TestRecorder& recorder, nlohmann::json calls)
{
    std::unique_lock lock(mMutex);
    for (;;) {
        for (const auto& call : calls) {
            if (mWake.wait_for(lock, std::chrono::milliseconds(call["After"].get<uint64_t>()),
                               [this] { return mStopping; }))
                return;
            recorder.PushStatus(call["Status"].dump());
        }
    }
}
