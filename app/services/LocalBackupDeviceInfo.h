#pragma once

#include <app/device/MaxChannels.h>
#include <corekit/JString.h>

// One device folder found in the backup folder.
struct LocalBackupDeviceInfo
{
    // The folder's name, the device's ID.
    JString ID;
    // The registered device's name, else the ID.
    JString Name;
    // The registered device's channel count, else MaxChannels.
    int Channels = MaxChannels;
};
