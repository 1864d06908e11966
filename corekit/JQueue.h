#pragma once

#include <corekit/CoreKitExport.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>

// Queues that hand work from one thread to another. JQueue is for one thread
// only (the GUI loop), JQueueSafe locks every operation and never waits, and
// JQueueBlock lets a worker sleep in Pop until work arrives or it is told to
// quit.
template <typename T> class JQueueInterface
{
public:
    virtual void Push(const T& item) = 0;
    [[nodiscard]] virtual bool Pop(T& item) = 0;
    virtual void Clear() = 0;
    virtual int Size() = 0;
    virtual bool Empty() = 0;
    virtual void Push(T&& item) = 0;

    int Length() { return Size(); }
    int Count() { return Size(); }

protected:
    // No queue is deleted through the interface.
    ~JQueueInterface() = default;
};

template <typename T> class JQueue : public JQueueInterface<T>
{
public:
    void Push(const T& item) override { std_queue.push(item); }
    void Push(T&& item) override { std_queue.push(std::move(item)); }
    [[nodiscard]] bool Pop(T& item) override
    {
        if (std_queue.empty())
            return false;
        item = std::move(std_queue.front());
        std_queue.pop();
        return true;
    }
    void Clear() override { std_queue = {}; }
    int Size() override { return int(std_queue.size()); }
    bool Empty() override { return std_queue.empty(); }

private:
    std::queue<T> std_queue;
};

template <typename T> class JQueueSafe : public JQueueInterface<T>
{
public:
    void Push(const T& item) override
    {
        std::lock_guard lock(mMutex);
        std_queue.push(item);
    }
    void Push(T&& item) override
    {
        std::lock_guard lock(mMutex);
        std_queue.push(std::move(item));
    }
    [[nodiscard]] bool Pop(T& item) override
    {
        std::lock_guard lock(mMutex);
        if (std_queue.empty())
            return false;
        item = std::move(std_queue.front());
        std_queue.pop();
        return true;
    }
    void Clear() override
    {
        std::lock_guard lock(mMutex);
        std_queue = {};
    }
    int Size() override
    {
        std::lock_guard lock(mMutex);
        return int(std_queue.size());
    }
    bool Empty() override
    {
        std::lock_guard lock(mMutex);
        return std_queue.empty();
    }

private:
    std::mutex mMutex;
    std::queue<T> std_queue;
};

template <typename T> class JQueueBlock : public JQueueInterface<T>
{
public:
    void Push(const T& item) override
    {
        std::lock_guard lock(mMutex);
        std_queue.push(item);
        mWait.notify_one();
    }
    void Push(T&& item) override
    {
        std::lock_guard lock(mMutex);
        std_queue.push(std::move(item));
        mWait.notify_one();
    }

    // For good: every later Pop fails, even with elements still queued.
    void Quit()
    {
        std::lock_guard lock(mMutex);
        mQuit = true;
        mWait.notify_all();
    }

    // Empty, and open again after Quit, for a worker that starts anew.
    void Reopen()
    {
        std::lock_guard lock(mMutex);
        std_queue = {};
        mQuit = false;
    }

    [[nodiscard]] bool Pop(T& item) override { return Pop(item, 0); }

    // Waits for an element when the queue is empty: without limit when ms is
    // below 1, else at most ms milliseconds per wait. A wait that runs out
    // fails at once; one that is woken starts over with a full ms.
    [[nodiscard]] bool Pop(T& item, int ms)
    {
        std::unique_lock lock(mMutex);
        for (;;) {
            if (mQuit)
                return false;
            if (!std_queue.empty()) {
                item = std::move(std_queue.front());
                std_queue.pop();
                return true;
            }
            if (ms < 1)
                mWait.wait(lock);
            else if (mWait.wait_for(lock, std::chrono::milliseconds(ms)) == std::cv_status::timeout)
                return false;
        }
    }

    void Clear() override
    {
        std::lock_guard lock(mMutex);
        std_queue = {};
    }
    int Size() override
    {
        std::lock_guard lock(mMutex);
        return int(std_queue.size());
    }
    bool Empty() override
    {
        std::lock_guard lock(mMutex);
        return std_queue.empty();
    }

private:
    std::atomic<bool> mQuit = false;
    std::mutex mMutex;
    std::condition_variable mWait;
    std::queue<T> std_queue;
};

// The instances that carry queued signal calls live in libcorekit.
extern template class COREKIT_API JQueueInterface<std::function<void()>>;
extern template class COREKIT_API JQueueSafe<std::function<void()>>;
extern template class COREKIT_API JQueueBlock<std::function<void()>>;
