#pragma once

#include <app/shell/WaitAnimationThread.h>
#include <app/shell/WaitWindow.h>

#include "shell/ShownWindows.h"
#include "support/UiLoop.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

// From a thread beside the UI thread: waits until the wait window under the
// owner has shown more frames than Cancel waits for, counting its frames as
// they change (a loaded machine only makes it wait longer). False when the
// UI thread did not answer.
inline bool WaitPastCancelDelay(JWidget* owner)
{
    const int enough = WaitWindow::CancelDelay / WaitAnimationThread::FrameInterval + 3;
    int seen = 0, last = -1;
    while (seen < enough) {
        const bool asked = UiLoop::RunOnUiThread([&] {
            const std::vector<WaitWindow*> shown = Shown<WaitWindow>(owner);
            if (!shown.empty() && shown.front()->FrameIndex() != last) {
                last = shown.front()->FrameIndex();
                ++seen;
            }
        });
        if (!asked)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// An operator's hand beside the UI thread: once a wait window under the
// owner offers Cancel, it acts on that window, once, on the UI thread, and
// notes when.
class WaitWindowHand
{
public:
    WaitWindowHand(JWidget* owner, std::function<void(WaitWindow*)> act)
        : mThread([this, owner, act = std::move(act)] {
              const auto deadline = std::chrono::steady_clock::now() + UiLoop::WatchdogTime;
              while (!mActed && !mStop && std::chrono::steady_clock::now() < deadline) {
                  (void)UiLoop::RunOnUiThread([&] {
                      const std::vector<WaitWindow*> shown = Shown<WaitWindow>(owner);
                      WaitWindow* window = shown.empty() ? nullptr : shown.front();
                      if (window == nullptr || !window->CancelOffered())
                          return;
                      mOffered = window->Geometry();
                      mActedAt = std::chrono::steady_clock::now();
                      mActed = true;
                      act(window);
                  });
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }

    ~WaitWindowHand()
    {
        mStop = true;
        mThread.join();
    }

    WaitWindowHand(const WaitWindowHand&) = delete;
    WaitWindowHand& operator=(const WaitWindowHand&) = delete;

    // Read once the job has ended.
    bool Acted() const { return mActed; }
    std::chrono::steady_clock::time_point ActedAt() const { return mActedAt; }
    // The wait window's place as it offered Cancel.
    JRect Offered() const { return mOffered; }

private:
    std::atomic<bool> mActed = false;
    std::atomic<bool> mStop = false;
    std::chrono::steady_clock::time_point mActedAt;
    JRect mOffered;
    std::thread mThread;
};
