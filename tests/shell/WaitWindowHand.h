#pragma once

#include <app/shell/WaitWindow.h>

#include "shell/ShownWindows.h"
#include "support/UiLoop.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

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
