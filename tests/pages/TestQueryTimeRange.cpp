/*
 * Checks QueryTimeRange against date(1) run in the same time zone. For each case, ScopedTimeZone
 * sets the process zone and EpochOf turns the local time into seconds. ForShortcut is given those
 * seconds, and DateOf works out the expected first and last days. A range runs from midnight of
 * its first day to 23:59:59 of today, while Minute formats custom times without seconds. The tests
 * need a shell that has date and zone data.
 */
#include <app/pages/QueryTimeRange.h>

#include "device/ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The date of a moment as date(1) gives it in that zone.
std::string DateOf(const char* zone, const std::string& when)
{
    // TZ applies only to the child command; the argument may be a local time, or "@" and seconds
    // since the epoch.
    const std::string command = std::string("TZ=") + zone + " date -d '" + when + "' +%Y-%m-%d";
    FILE* pipe = popen(command.c_str(), "r");
    char text[64] = {};
    // If the command fails or prints nothing, the result is an empty string, which fails the
    // comparison that uses it.
    if (pipe == nullptr || fgets(text, sizeof text, pipe) == nullptr)
        text[0] = '\0';
    if (pipe)
        pclose(pipe);
    std::string date = text;
    while (!date.empty() && date.back() == '\n')
        date.pop_back();
    return date;
}

time_t EpochOf(const char* zone, const char* local)
{
    // %s prints the epoch seconds of the given local time read in that zone.
    const std::string command = std::string("TZ=") + zone + " date -d '" + local + "' +%s";
    FILE* pipe = popen(command.c_str(), "r");
    char text[64] = {};
    if (pipe == nullptr || fgets(text, sizeof text, pipe) == nullptr)
        text[0] = '\0';
    if (pipe)
        pclose(pipe);
    return time_t(std::stoll(text));
}

TEST(QueryTimeRange, ShortcutsAgreeWithDate)
{
    using QueryTimeRange::Shortcut;
    struct Case
    {
        const char* zone;
        const char* now;
        Shortcut shortcut;
        const char* begin;
    };
    // The begin day as date(1) works it out; the end is always today.
    const Case cases[] = {
        {"Asia/Shanghai", "2024-03-01 10:00", Shortcut::ThreeDays, "2 days ago"},
        {"Asia/Shanghai", "2024-03-01 00:30", Shortcut::ThreeDays, "2 days ago"},
        {"Europe/Berlin", "2024-03-31 12:00", Shortcut::OneWeek, "7 days ago"},
        {"America/New_York", "2024-03-15 23:59", Shortcut::OneMonth, "first day"},
        {"America/New_York", "2024-11-03 03:00", Shortcut::OneMonth, "first day"},
        {"UTC", "2023-01-02 00:00", Shortcut::OneWeek, "7 days ago"},
    };
    for (const Case& c : cases) {
        // The process zone, which ForShortcut works in, is set to the same zone that date is
        // given.
        ScopedTimeZone zone(c.zone);
        const time_t now = EpochOf(c.zone, c.now);
        QueryTimeRange::Texts texts = QueryTimeRange::ForShortcut(c.shortcut, now);
        const std::string today = DateOf(c.zone, c.now);
        std::string first;
        // "first day" takes the month's first day from today's text: "2024-03-15".substr(0, 8) is
        // "2024-03-", giving "2024-03-01".
        if (std::string(c.begin) == "first day")
            first = today.substr(0, 8) + "01";
        else if (std::string(c.begin) == "2 days ago")
            first = DateOf(c.zone, "@" + std::to_string(now - 172800));
        else
            first = DateOf(c.zone, "@" + std::to_string(now - 604800));
        EXPECT_EQ(texts.Begin, JString(first + " 00:00:00")) << c.zone << " " << c.now;
        EXPECT_EQ(texts.End, JString(today + " 23:59:59")) << c.zone << " " << c.now;
    }
}

TEST(QueryTimeRange, ThreeDaysAcrossALeapDay)
{
    ScopedTimeZone zone("Asia/Shanghai");
    QueryTimeRange::Texts texts =
        QueryTimeRange::ForShortcut(QueryTimeRange::Shortcut::ThreeDays, EpochOf("Asia/Shanghai", "2024-03-01 10:00"));
    // 2024 is a leap year, so three days ending on March 1 are Feb 28, Feb 29 and Mar 1.
    EXPECT_EQ(texts.Begin, "2024-02-28 00:00:00");
    EXPECT_EQ(texts.End, "2024-03-01 23:59:59");
}

TEST(QueryTimeRange, CustomRangeHasNoSeconds)
{
    EXPECT_EQ(QueryTimeRange::Minute(2024, 3, 1, 8, 5), "2024-03-01 08:05");
    EXPECT_EQ(QueryTimeRange::Minute(2024, 3, 2, 17, 30), "2024-03-02 17:30");
}

} // namespace
