#pragma once

#include <app/VirtualDevice/DateTime.h>

// A moment of the week as the settings' time slots read it: the weekday
// (0 is Sunday) and the time of day.
inline ::VirtualDevice::DateTime At(int weekday, int hour, int minute, int second = 0)
{
    ::VirtualDevice::DateTime time;
    time.tm_wday = weekday;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}
