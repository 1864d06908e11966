/*
 * Checks an xdotool command line against the double-click rule before it is sent. Follow walks the
 * arguments in order and tracks the pointer from each mousemove. For each click or mousedown, it
 * asks Near whether that press would complete the one before, then records it with Press. Taken
 * stamps when the program was last seen to take a press, and Forget clears the record.
 */
#include "PressSpacing.h"

#include <viewkit/SdlDoubleClick.h>

#include <charconv>
#include <cstdlib>

namespace {

// Parses the whole string or nothing: "12" gives 12, while "12px" or "-" gives none.
std::optional<int> Number(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace

void PressSpacing::Forget()
{
    mPending = false;
    mTakenAt.reset();
}

bool PressSpacing::Near(int button, std::pair<int, int> point) const
{
    return mPending && button == mButton && std::abs(point.first - mPoint.first) <= SdlDoubleClick::Radius &&
           std::abs(point.second - mPoint.second) <= SdlDoubleClick::Radius;
}

void PressSpacing::Press(bool twice, int button, std::pair<int, int> point)
{
    // The press after a double-click starts afresh.
    mPending = !twice;
    mButton = button;
    mPoint = point;
    mTakenAt.reset();
}

PressSpacing::Verdict PressSpacing::Follow(const std::vector<std::string>& arguments, const Pointer& pointer)
{
    Verdict verdict;
    std::optional<std::pair<int, int>> at;
    bool first = true;
    for (size_t index = 0; index < arguments.size(); ++index) {
        const std::string& command = arguments[index];
        if (command == "mousemove") {
            // "mousemove [--sync] X Y"
            size_t next = index + 1;
            while (next < arguments.size() && arguments[next].starts_with("--"))
                ++next;
            if (next + 1 < arguments.size()) {
                const std::optional<int> x = Number(arguments[next]), y = Number(arguments[next + 1]);
                if (x && y)
                    at = std::pair{*x, *y};
            }
            continue;
        }
        if (command != "click" && command != "mousedown")
            continue;
        // "click [--repeat N] [--delay MS] BUTTON"
        int repeat = 1;
        size_t next = index + 1;
        while (next < arguments.size() && arguments[next].starts_with("--")) {
            if (arguments[next] == "--repeat" && next + 1 < arguments.size())
                repeat = Number(arguments[next + 1]).value_or(1);
            // --clearmodifiers takes no value and every other flag is taken to have one, so
            // "--repeat 2 --delay 50 1" ends on button 1.
            next += arguments[next] == "--clearmodifiers" ? 1 : 2;
        }
        const std::optional<int> button = next < arguments.size() ? Number(arguments[next]) : std::nullopt;
        if (!button)
            continue;
        // The pointer is asked only when no mousemove came earlier in these arguments; once known,
        // the position holds for every later press.
        if (!at)
            at = pointer();
        bool twice = Near(*button, *at);
        // Only the first press can be delayed, since NotBefore holds back the whole command; a
        // later close press is refused instead.
        if (twice && first && mTakenAt) {
            // Past the double-click time on the program's clock too.
            verdict.NotBefore = *mTakenAt + std::chrono::milliseconds(SdlDoubleClick::Interval()) +
                                std::chrono::milliseconds(10);
            twice = false;
        }
        if (twice)
            verdict.Refused += "a press of button " + std::to_string(*button) + " at " +
                               std::to_string(at->first) + "," + std::to_string(at->second) + " within " +
                               std::to_string(SdlDoubleClick::Radius) +
                               " pixels of the one before, with no sign that the program took that one, may "
                               "be a double-click to it: click elsewhere on the control, wait for what the "
                               "last press did and tell XvfbSession::PressTaken, or send a double-click as "
                               "one (\"click --repeat 2\")\n";
        Press(twice, *button, *at);
        // The presses of one --repeat go as one double-click: with --repeat 2 the second is Near
        // the first, so it is recorded as completing it and leaves nothing pending.
        for (int more = 1; more < repeat; ++more)
            Press(Near(*button, *at), *button, *at);
        first = false;
    }
    return verdict;
}
