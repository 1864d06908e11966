#pragma once

#include <corekit/JSignalSlot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>
#include <utility>

// Waiting in a test for what must happen, checked again and again under a
// generous watchdog so that a loaded machine under the sanitizers never
// trips it. Two ways, by who brings the condition about:
//   PollUntil: another thread or process; the test sleeps between checks.
//   PumpUntil: slot calls queued to the test's own thread; the test runs
//              them between checks.
// (UiLoop::RunUntil runs the whole GUI loop instead.) A check returns a bool
// or a testing::AssertionResult; a wait that times out reports the last
// check's message, so that a check made with Seen says what it last saw.

inline constexpr std::chrono::seconds Watchdog{60};

// A check that says what it saw: success when observed equals wanted.
// Whole numbers compare by value whatever their signs; an atomic by what it
// holds.
template <typename Observed, typename Wanted>
testing::AssertionResult Seen(const Observed& observed, const Wanted& wanted)
{
    bool equal = false;
    if constexpr (std::is_integral_v<Observed> && std::is_integral_v<Wanted> &&
                  !std::is_same_v<Observed, bool> && !std::is_same_v<Wanted, bool>)
        equal = std::cmp_equal(observed, wanted);
    else
        equal = observed == wanted;
    if (equal)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "saw " << testing::PrintToString(observed) << ", waiting for "
                                       << testing::PrintToString(wanted);
}

template <typename Observed, typename Wanted>
testing::AssertionResult Seen(const std::atomic<Observed>& observed, const Wanted& wanted)
{
    return Seen(observed.load(), wanted);
}

namespace WaitDetail {

template <typename Check, typename Between>
testing::AssertionResult Until(Check& check, Between between, std::chrono::milliseconds watchdog)
{
    const auto end = std::chrono::steady_clock::now() + watchdog;
    for (;;) {
        between();
        testing::AssertionResult seen(check());
        if (seen)
            return seen;
        if (std::chrono::steady_clock::now() > end) {
            const std::string last = seen.message();
            return testing::AssertionFailure()
                   << "not so within " << watchdog.count() << " ms; the last check "
                   << (last.empty() ? std::string("gave no detail (a Seen check names what it saw)")
                                    : "saw: " + last);
        }
    }
}

} // namespace WaitDetail

// Checks until the condition holds, sleeping between checks: at first a
// millisecond, longer as the wait goes on, at most 50 ms, so that a slow
// check (a screenshot, a child process) does not load the machine.
template <typename Condition>
testing::AssertionResult PollUntil(Condition condition, std::chrono::milliseconds watchdog = Watchdog)
{
    std::chrono::milliseconds pause{0};
    return WaitDetail::Until(
        condition,
        [&] {
            std::this_thread::sleep_for(pause);
            pause = std::clamp(pause * 2, std::chrono::milliseconds(1), std::chrono::milliseconds(50));
        },
        watchdog);
}

// Runs the slot calls queued to this thread before each check, until the
// condition holds.
template <typename Condition>
testing::AssertionResult PumpUntil(Condition condition, std::chrono::milliseconds watchdog = Watchdog)
{
    bool first = true;
    return WaitDetail::Until(
        condition,
        [&] {
            if (!first)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            first = false;
            JSignalSlot::ExecAll();
        },
        watchdog);
}
