#pragma once

#include <corekit/JString.h>

#include <ctime>

// The time range texts of a record query, in local time.
namespace QueryTimeRange {

enum class Shortcut
{
    ThreeDays,
    OneWeek,
    OneMonth,
};

struct Texts
{
    JString Begin;
    JString End;
};

// From the first day the shortcut covers, 00:00:00, to today 23:59:59.
Texts ForShortcut(Shortcut shortcut, time_t now);
// "%04d-%02d-%02d %02d:%02d", without seconds.
JString Minute(int year, int month, int day, int hour, int minute);

} // namespace QueryTimeRange
