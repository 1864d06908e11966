#pragma once

#include <corekit/JString.h>

#include <ctime>

namespace VirtualDevice {

// A broken-down local time with the nine fields of the C library's tm, in
// the same order. Parsing fills only what the text names and checks no range.
struct DateTime
{
    int tm_sec = 0;
    int tm_min = 0;
    int tm_hour = 0;
    int tm_mday = 0;
    int tm_mon = 0;
    int tm_year = 0;
    int tm_wday = 0;
    int tm_yday = 0;
    int tm_isdst = 0;

    DateTime() = default;
    explicit DateTime(const tm& time);

    DateTime& Now();
    // "YYYY-MM-DD"; the time of day becomes 00:00:00.
    [[nodiscard]] bool ParseDate(const char* text);
    // "YYYY-MM-DD hh:mm:ss" or, without seconds, "YYYY-MM-DD hh:mm" with
    // seconds 0 (a text that has seconds anyway is accepted).
    [[nodiscard]] bool ParseDateTime(const char* text, bool withSeconds);
    JString ToString() const;

    // The service never changes the machine's clock.
    [[nodiscard]] static bool SetSystemTime(const DateTime& time);
};

} // namespace VirtualDevice
