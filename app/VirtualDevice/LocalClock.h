#pragma once

#include <app/VirtualDevice/DateTime.h>

#include <functional>

namespace VirtualDevice {

// Where a setting reads the local time now: the system's clock unless a test
// puts another one in its place.
using LocalClock = std::function<DateTime()>;

inline DateTime SystemLocalTime()
{
    return DateTime().Now();
}

} // namespace VirtualDevice
