#pragma once

#include <app/device/FoundDeviceInfo.h>

// One discovery answer in the registry's found list.
struct FoundDevice
{
    FoundDeviceInfo Info;
    // A registered device has the same ID.
    bool Registered = false;
};
