/*
 * Feeds PressSpacing sequences of xdotool argument lists and checks whether each list is sent,
 * refused or told to wait. Each case runs its commands in order on a fresh PressSpacing, marking
 * Taken first where a command says the program took the earlier presses. The test follows the
 * pointer itself by reading each mousemove in the arguments, and hands that position to Follow for
 * commands that press before moving.
 */
#include "PressSpacing.h"

#include <viewkit/SdlDoubleClick.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The check behind every press a test sends with xdotool: a single press
// within 4 pixels of the one before fails, unless the program was seen to
// take that one; then it waits until the double-click time is out.
TEST(PressSpacing, ASecondPressWithinFourPixelsWaitsForTheFirstToBeTaken)
{
    using Arguments = std::vector<std::string>;
    // One xdotool invocation as its argument list, plus whether the program was seen to take the
    // earlier presses.
    struct Command
    {
        Arguments arguments;
        // The program was seen to take the presses before this command.
        bool taken = false;
    };
    // The three results read from a Verdict: a non-empty Refused list, a NotBefore time, or
    // neither.
    enum Outcome
    {
        Sent,
        Refused,
        Waits,
    };
    struct Case
    {
        const char* name;
        std::vector<Command> commands;
        std::vector<Outcome> outcomes;
    };
    // The 4-pixel limit is per axis: (100,50) then (104,46) is refused though the points are over
    // 5 apart in straight line, while (105,50) is sent. The last case shows the check compares
    // against the last press, not where the pointer was left: (100,51) is refused after a move to
    // (5,795).
    const Case cases[] = {
        {"the same place twice",
         {{{"mousemove", "--sync", "100", "50", "click", "1"}}, {{"click", "1"}}},
         {Sent, Refused}},
        {"4 pixels apart",
         {{{"mousemove", "100", "50", "click", "1"}}, {{"mousemove", "104", "46", "click", "1"}}},
         {Sent, Refused}},
        {"5 pixels apart",
         {{{"mousemove", "100", "50", "click", "1"}}, {{"mousemove", "105", "50", "click", "1"}}},
         {Sent, Sent}},
        {"a press elsewhere between",
         {{{"mousemove", "100", "50", "click", "1"}},
          {{"mousemove", "300", "50", "click", "1"}},
          {{"mousemove", "100", "50", "click", "1"}}},
         {Sent, Sent, Sent}},
        {"another button", {{{"mousemove", "100", "50", "click", "1"}}, {{"click", "3"}}}, {Sent, Sent}},
        {"taken, then the same place",
         {{{"mousemove", "100", "50", "click", "1"}}, {{"click", "1"}, true}},
         {Sent, Waits}},
        {"taken, then twice there in one command",
         {{{"mousemove", "100", "50", "click", "1"}}, {{"click", "1", "click", "1"}, true}},
         {Sent, Refused}},
        {"a double-click sent as one, then a press beside it",
         {{{"mousemove", "100", "50", "click", "--repeat", "2", "--delay", "80", "1"}},
          {{"mousemove", "102", "50", "click", "1"}}},
         {Sent, Sent}},
        {"a double-click on the place of the press before",
         {{{"mousemove", "100", "50", "click", "1"}}, {{"click", "--repeat", "2", "1"}}},
         {Sent, Refused}},
        {"a press held, then a click there",
         {{{"mousemove", "100", "50", "mousedown", "1"}}, {{"mouseup", "1", "click", "1"}}},
         {Sent, Refused}},
        {"a move away after the click",
         {{{"mousemove", "100", "50", "click", "1", "mousemove", "5", "795"}},
          {{"mousemove", "100", "51", "click", "1"}}},
         {Sent, Refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh PressSpacing per case, so no press from an earlier case counts.
        PressSpacing presses;
        // Where the pointer was left: only asked when a command presses
        // before it moves.
        std::pair<int, int> pointer{-1, -1};
        std::vector<Outcome> outcomes;
        for (const Command& command : c.commands) {
            // One instant per command, shared by Taken and Follow, so the wait is measured from
            // the same time.
            const auto now = PressSpacing::Clock::now();
            if (command.taken)
                presses.Taken(now);
            const PressSpacing::Verdict verdict = presses.Follow(command.arguments, [&] { return pointer; });
            if (!verdict.Refused.empty())
                outcomes.push_back(Refused);
            else if (verdict.NotBefore) {
                outcomes.push_back(Waits);
                // The wait must run past the whole double-click interval after now.
                EXPECT_GT(*verdict.NotBefore - now, std::chrono::milliseconds(SdlDoubleClick::Interval()));
            } else
                outcomes.push_back(Sent);
            const Arguments& arguments = command.arguments;
            // i + 2 < size keeps the two coordinates in range; the last mousemove of a command
            // sets where the pointer was left.
            for (size_t i = 0; i + 2 < arguments.size(); ++i) {
                if (arguments[i] != "mousemove")
                    continue;
                // Steps over --sync to reach the x coordinate.
                const size_t x = arguments[i + 1] == "--sync" ? i + 2 : i + 1;
                pointer = {std::stoi(arguments[x]), std::stoi(arguments[x + 1])};
            }
        }
        EXPECT_EQ(outcomes, c.outcomes);
    }
}
