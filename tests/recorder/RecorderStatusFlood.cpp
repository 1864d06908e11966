/*
 * Builds and sends the status messages of a flood. Step turns a step count into a JSON channel
 * list, with every line in the same phase of a five-step cycle. Run does the sending on the thread
 * that Start creates, pushing one message per interval until Stop sets the flag under the mutex
 * and wakes it. The mutex guards the stop flag, the thread handle and the message count. Run
 * releases it around each push, so Stop, Running and Messages can take it while a push is under
 * way.
 */
#include "RecorderStatusFlood.h"

#include <nlohmann/json.hpp>

namespace {

struct FloodStep
{
    int State;
    int Ring;
    bool Numbered;
};

// Ringing (second ring), incoming, on hook, outgoing, on hook.
constexpr FloodStep Cycle[] = {{3, 2, true}, {4, 0, true}, {1, 0, false}, {5, 0, true}, {1, 0, false}};

} // namespace

std::string RecorderStatusFlood::Step(uint64_t step, int lines)
{
    // The phase repeats every five steps: step 7 gives Cycle[2], on hook with no number.
    const FloodStep& at = Cycle[step % std::size(Cycle)];
    // A new caller every cycle, different on every line.
    const uint64_t call = step / std::size(Cycle);
    nlohmann::json list = nlohmann::json::array();
    for (int line = 1; line <= lines; ++line) {
        const std::string number =
            at.Numbered ? "55" + std::to_string(100000 + (call * 64 + uint64_t(line)) % 900000) : "";
        list.push_back({{"Channel", line}, {"State", at.State}, {"Ring", at.Ring}, {"PhoneNumber", number}});
    }
    return nlohmann::json{{"ChannelList", list}}.dump();
}

void RecorderStatusFlood::Start(Push push, int lines, std::chrono::milliseconds interval)
{
    std::lock_guard lock(mMutex);
    // A second Start while the flood runs does nothing, and its push and arguments are dropped.
    if (mThread.joinable())
        return;
    // Clears the flag that an earlier Stop left set; otherwise the new thread would end at once.
    mStopping = false;
    mThread = std::thread(&RecorderStatusFlood::Run, this, std::move(push), lines, interval);
}

void RecorderStatusFlood::Stop()
{
    // The thread is moved out under the lock but joined outside it, because Run needs the lock to
    // see the flag and return; joining while holding the lock would deadlock.
    std::thread thread;
    {
        std::lock_guard lock(mMutex);
        mStopping = true;
        thread = std::move(mThread);
    }
    mWake.notify_all();
    if (thread.joinable())
        thread.join();
}

bool RecorderStatusFlood::Running()
{
    std::lock_guard lock(mMutex);
    return mThread.joinable();
}

uint64_t RecorderStatusFlood::Messages()
{
    std::lock_guard lock(mMutex);
    return mMessages;
}

void RecorderStatusFlood::Run(Push push, int lines, std::chrono::milliseconds interval)
{
    std::unique_lock lock(mMutex);
    // wait_for returns true once mStopping is set, which ends the loop; on a timeout it returns
    // false. So the first message goes out one interval after Start, not at once.
    for (uint64_t step = 0; !mWake.wait_for(lock, interval, [this] { return mStopping; }); ++step) {
        lock.unlock();
        push(Step(step, lines));
        lock.lock();
        ++mMessages;
    }
}
