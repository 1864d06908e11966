#pragma once

#include <chrono>
#include <thread>

// Polls a condition until it holds or a generous watchdog runs out.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds watchdog = std::chrono::seconds(20))
{
    auto end = std::chrono::steady_clock::now() + watchdog;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
