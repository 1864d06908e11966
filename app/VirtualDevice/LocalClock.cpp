/*
 * Reads the system clock as broken-down local time through the reentrant localtime_r.
 */
#include <app/VirtualDevice/LocalClock.h>

namespace VirtualDevice {

std::tm SystemLocalTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    (void)localtime_r(&now, &local);
    return local;
}

} // namespace VirtualDevice
