#pragma once

#include <cstdint>

// Where a device's connection stands.
enum DeviceConnectState : std::uint8_t
{
    // Logged out: no attempt is made.
    Disconnected = 0,
    // Logging in, again every 3 seconds until it succeeds or the device refuses.
    Connecting = 1,
    // Logged in, settings read, status socket open.
    Connected = 2,
    // The device refused the login; its texts are in LoginMessages.
    LoginFailed = 3,
};
