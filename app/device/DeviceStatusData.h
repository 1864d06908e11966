#pragma once

#include <app/device/MaxChannels.h>
#include <corekit/JString.h>

#include <cstdint>
#include <mutex>

// The live state of one telephone line.
struct ChannelStatusData
{
    // The 0-based channel index.
    int Channel = 0;
    int Ring = 0;
    // Seconds.
    int TalkTime = 0;
    bool PlayBack = false;
    // 0 Lost, 1 OnHook, 2 OffHook, 3 Ringing, 4 InComing, 5 Outgoing,
    // 6 AutoAnswer, 7 VoiceActive, 8 VoiceInactive, 9 NotSupport;
    // -1 until the device first reports the channel.
    std::int8_t State = -1;
    // The record condition as the device reports it: an index into the
    // language's list "RecordCondition", named when shown so that it follows
    // the language of the moment; -1 until reported.
    int RecordCondition = -1;
    JString PhoneNumber;
};

// The live storage and line status of one device. Mutex guards every other
// member.
struct DeviceStatusData
{
    mutable std::mutex Mutex;
    // 1 normal, 0 abnormal; other values show nothing.
    std::uint8_t StorageStatus = 0;
    JString StorageCapacity;
    JString StorageFree;
    // A copy of the device's Name, for readers that hold only the status.
    JString DeviceName;
    JString IPaddress;
    // Indexed by 0-based channel.
    ChannelStatusData ChannelStatus[MaxChannels];
};
