#pragma once

#include <chrono>
#include <thread>

// How long a test waits for what must happen: generous, so that a loaded
// machine under the sanitizers never trips it.
inline constexpr std::chrono::seconds Watchdog{60};

// Polls a condition until it holds or the watchdog runs out.
template <typename Condition> bool WaitFor(Condition condition, std::chrono::milliseconds watchdog = Watchdog)
{
    auto end = std::chrono::steady_clock::now() + watchdog;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
