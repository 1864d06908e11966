/*
 * Checks how DateTime starts, copies a tm, parses date text and formats itself, and how
 * Environment builds a virtual ID from a time. Every parse case first fills the time with Now(),
 * so a failed parse must visibly reset the fields rather than keep the current time.
 */
#include <app/VirtualDevice/DateTime.h>
#include <app/VirtualDevice/Environment.h>

#include <gtest/gtest.h>

#include <regex>

using namespace VirtualDevice;

TEST(DateTime, DefaultHasYearsZeroAndFormats)
{
    DateTime time;
    EXPECT_EQ(time.tm_year, 0);
    // The default fields are all zero, and ToString adds 1900 to the year and 1 to the month but
    // writes the day as stored, giving 1900-01-00.
    EXPECT_EQ(time.ToString(), "1900-01-00 00:00:00");
}

TEST(DateTime, CopiesTheNineFieldsOfTm)
{
    tm source{};
    source.tm_sec = 1, source.tm_min = 2, source.tm_hour = 3, source.tm_mday = 4, source.tm_mon = 5;
    source.tm_year = 126, source.tm_wday = 6, source.tm_yday = 7, source.tm_isdst = 1;
    DateTime time(source);
    // The year 126 becomes 2026 and the month 5 becomes June (06); the weekday, day of year and
    // DST flag are not in the text, so they are checked one by one.
    EXPECT_EQ(time.ToString(), "2026-06-04 03:02:01");
    EXPECT_EQ(time.tm_wday, 6);
    EXPECT_EQ(time.tm_yday, 7);
    EXPECT_EQ(time.tm_isdst, 1);
}

TEST(DateTime, Parses)
{
    struct Case
    {
        const char* text;
        int form; // 0 date, 1 date and time without seconds, 2 with seconds
        bool parses;
        const char* written;
    } cases[] = {
        {"2024-03-05", 0, true, "2024-03-05 00:00:00"},
        {"2024-03-05 and more text", 0, true, "2024-03-05 00:00:00"},
        {"2024/03/05", 0, false, nullptr},
        {"", 0, false, nullptr},
        {"2024-03-05 10:20", 1, true, "2024-03-05 10:20:00"},
        {"2024-03-05 10:20:33", 1, true, "2024-03-05 10:20:00"},
        {"2024-02-30 10:00", 1, true, "2024-02-30 10:00:00"},
        {"2024-03-05 10:20:33", 2, true, "2024-03-05 10:20:33"},
        {"2024-03-05 10:20", 2, false, nullptr},
        {"2024-03-05", 1, false, nullptr},
        {"2024-13-40 99:99:99", 2, true, "2024-13-40 99:99:99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime time;
        time.Now();
        // The cases show that no range check is made (2024-02-30 and 13-40 99:99:99 are kept),
        // that trailing text after a date is ignored, and that form 1 drops seconds while form 2
        // requires them.
        bool parsed = c.form == 0 ? time.ParseDate(c.text) : time.ParseDateTime(c.text, c.form == 2);
        EXPECT_EQ(parsed, c.parses);
        if (c.parses)
            EXPECT_EQ(time.ToString(), c.written);
        else
            EXPECT_EQ(time.tm_year, 0);
    }
}

TEST(DateTime, NeverSetsTheSystemTime)
{
    // SetSystemTime returns false even for the current time, so running the suite never changes
    // the clock.
    EXPECT_FALSE(DateTime::SetSystemTime(DateTime().Now()));
}

TEST(VirtualID, IsVirtualAndThirteenDigitsOfTheTime)
{
    struct Case
    {
        int year, month, day, hour, minute, second;
        const char* id;
    } cases[] = {
        {2026, 12, 13, 8, 37, 48, "VIRTUAL0261213083748"},
        {2000, 1, 2, 3, 4, 5, "VIRTUAL0000102030405"},
        {2100, 6, 30, 23, 59, 59, "VIRTUAL1000630235959"},
    };
    for (const Case& c : cases) {
        DateTime time;
        time.tm_year = c.year - 1900;
        time.tm_mon = c.month - 1;
        time.tm_mday = c.day;
        time.tm_hour = c.hour;
        time.tm_min = c.minute;
        time.tm_sec = c.second;
        // The ID is VIRTUAL followed by the year modulo 1000 as three digits and then MMDDhhmmss;
        // for example 2100-06-30 23:59:59 gives 100 and 0630235959, thirteen digits in all.
        EXPECT_EQ(Environment::GenerateVirtualID(time), c.id);
    }
    std::string now = Environment::GenerateVirtualID().StdString();
    // The overload without an argument uses the current time, so only the shape of its result can
    // be checked.
    EXPECT_TRUE(std::regex_match(now, std::regex("VIRTUAL[0-9]{13}"))) << now;
}
