/*
 * Fills, parses and formats DateTime values. Now copies the local time from the C library, the
 * parsers read fixed number patterns with sscanf, and ToString writes the full date and time in
 * the form that ParseDateTime reads with seconds.
 */
#include <app/VirtualDevice/DateTime.h>

#include <cstdio>

namespace VirtualDevice {

DateTime::DateTime(const tm& time)
    : tm_sec(time.tm_sec), tm_min(time.tm_min), tm_hour(time.tm_hour), tm_mday(time.tm_mday),
      tm_mon(time.tm_mon), tm_year(time.tm_year), tm_wday(time.tm_wday), tm_yday(time.tm_yday),
      tm_isdst(time.tm_isdst)
{
}

DateTime& DateTime::Now()
{
    time_t now = std::time(nullptr);
    tm local {};
    // If localtime_r fails, the object is left unchanged.
    if (localtime_r(&now, &local))
        *this = DateTime(local);
    return *this;
}

bool DateTime::ParseDate(const char* text)
{
    // The time of day is cleared even when parsing fails; a failure also sets tm_year to 0, while
    // month and day keep their old values.
    tm_sec = tm_min = tm_hour = 0;
    int year = 0, month = 0, day = 0;
    if (!text || std::sscanf(text, "%04d-%02d-%02d", &year, &month, &day) != 3) {
        tm_year = 0;
        return false;
    }
    tm_year = year - 1900;
    tm_mon = month - 1;
    tm_mday = day;
    return true;
}

bool DateTime::ParseDateTime(const char* text, bool withSeconds)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    int read = 0;
    if (text && withSeconds)
        read = std::sscanf(text, "%04d-%02d-%02d %02d:%02d:%02d", &year, &month, &day, &hour, &minute, &second);
    else if (text)
        read = std::sscanf(text, "%04d-%02d-%02d %02d:%02d", &year, &month, &day, &hour, &minute);
    // sscanf returns the number of fields it read, so a text that is cut short fails; with a null
    // text, read stays 0.
    if (read != (withSeconds ? 6 : 5)) {
        tm_year = 0;
        return false;
    }
    tm_year = year - 1900;
    tm_mon = month - 1;
    tm_mday = day;
    tm_hour = hour;
    tm_min = minute;
    tm_sec = second;
    return true;
}

JString DateTime::ToString() const
{
    // Adding 1900 to tm_year and 1 to tm_mon undoes the offsets that the parsers store.
    return JString::Format("%04d-%02d-%02d %02d:%02d:%02d", tm_year + 1900, tm_mon + 1, tm_mday, tm_hour, tm_min,
                           tm_sec);
}

bool DateTime::SetSystemTime(const DateTime&)
{
    return false;
}

} // namespace VirtualDevice
