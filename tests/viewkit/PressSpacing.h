#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The presses a test sends with xdotool, held against the toolkit's rule: a
// second press of a button within a few pixels of the one before, within
// the double-click time, is a double-click, which makes no press and no
// click. The program stamps a press when it reads it, so the time between
// two sends says nothing: a fast machine reads them as quickly as the test
// sends them, a loaded one may read the first late. What does count is a
// sign from the program that it has taken a press (it reported it, or shows
// what the press did): the press was stamped before that, so a press sent
// the double-click time after the sign is a press of its own.
//
// So a single press within the radius of the one before must come after
// such a sign, and is then sent once the time is out; without one it fails
// the test. Two presses sent as one double-click ("click --repeat 2") are
// one. Elsewhere on the control, a press needs no wait.
class PressSpacing
{
public:
    using Clock = std::chrono::steady_clock;
    using Pointer = std::function<std::pair<int, int>()>;

    struct Verdict
    {
        // A message for each press too close to an untaken one; empty when none.
        std::string Refused;
        // When the presses may be sent; none for at once.
        std::optional<Clock::time_point> NotBefore;
    };

    // Follows the presses that xdotool's arguments make, in order; pointer
    // tells where the pointer is when a press comes before any move in them.
    Verdict Follow(const std::vector<std::string>& arguments, const Pointer& pointer);
    // The program has taken the last press, by now at the latest.
    void Taken(Clock::time_point now) { mTakenAt = now; }
    // A new display: no press came before.
    void Forget();

private:
    // Whether a press of the button there would complete a double-click
    // with the one before.
    bool Near(int button, std::pair<int, int> point) const;
    void Press(bool twice, int button, std::pair<int, int> point);

    // A press the next one could complete.
    bool mPending = false;
    int mButton = 0;
    std::pair<int, int> mPoint;
    std::optional<Clock::time_point> mTakenAt;
};
