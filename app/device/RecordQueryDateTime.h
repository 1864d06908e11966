#pragma once

#include <cstdint>

// A bound of a record query window.
struct RecordQueryDateTime
{
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;

    // yyyymmddhhmmss as one number, so that windows compare as numbers.
    int64_t Value() const;
};

// A date and time of the years 2000 to 2255 that exists in the Gregorian calendar.
bool IsValidDateTime(const RecordQueryDateTime& time);
