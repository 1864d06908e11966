#pragma once

#include <app/device/MaxChannels.h>
#include <corekit/JString.h>

#include <algorithm>
#include <iterator>

// What the record page asks a query for.
struct QueryParam
{
    QueryParam() { std::fill(std::begin(ChannelFlags), std::end(ChannelFlags), 1); }

    // "yyyy-mm-dd hh:mm", optionally with ":ss"; an empty BeginTime asks for
    // the device's latest record day.
    JString BeginTime;
    JString EndTime;
    // Filters: the slot's text must contain these bytes; empty means none.
    JString PhoneNumber;
    JString Notes;
    // Talk-time bounds in seconds; they filter only when MinTalkTime < MaxTalkTime.
    int MinTalkTime = 0;
    int MaxTalkTime = 0;
    // -1 for any type, 0 to 8 for that type only.
    int RecordType = -1;
    // Per 0-based channel, non-zero when the channel is asked for.
    int ChannelFlags[MaxChannels];
};
