/*
 * Builds the begin and end texts of a record query in local time as "yyyy-mm-dd hh:mm:ss",
 * starting from a shortcut and the current time.
 */
#include <app/pages/QueryTimeRange.h>

namespace QueryTimeRange {

namespace {

JString Day(time_t when, const char* time)
{
    tm local{};
    localtime_r(&when, &local);
    char text[16];
    // The date text is ten characters, so it fits the 16-byte buffer with its terminator; the time
    // of day is appended as the caller gives it.
    strftime(text, sizeof text, "%Y-%m-%d", &local);
    return JString(text) + time;
}

} // namespace

Texts ForShortcut(Shortcut shortcut, time_t now)
{
    time_t first = now;
    switch (shortcut) {
    case Shortcut::ThreeDays:
        // Two days back: since Begin starts at that day's midnight, the range spans today and the
        // two days before it.
        first = now - 172800;
        break;
    case Shortcut::OneWeek:
        first = now - 604800;
        break;
    case Shortcut::OneMonth: {
        tm local{};
        localtime_r(&now, &local);
        local.tm_mday = 1;
        local.tm_hour = 0;
        local.tm_min = 0;
        local.tm_sec = 0;
        // Lets mktime decide daylight saving for the first of the month instead of keeping today's
        // flag.
        local.tm_isdst = -1;
        first = mktime(&local);
        break;
    }
    }
    return {Day(first, " 00:00:00"), Day(now, " 23:59:59")};
}

JString Minute(int year, int month, int day, int hour, int minute)
{
    return JString::Format("%04d-%02d-%02d %02d:%02d", year, month, day, hour, minute);
}

} // namespace QueryTimeRange
