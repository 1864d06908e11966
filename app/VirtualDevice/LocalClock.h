#pragma once

#include <ctime>
#include <functional>

namespace VirtualDevice {

// Where a setting reads the local time now: the system's clock unless a test
// puts another one in its place.
using LocalClock = std::function<std::tm()>;

std::tm SystemLocalTime();

} // namespace VirtualDevice
