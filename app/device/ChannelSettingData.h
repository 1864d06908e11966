#pragma once

#include <corekit/JString.h>

#include <nlohmann/json_fwd.hpp>

// One channel's settings with its weekly auto reply. Every field name is its
// key in the device API's JSON object; flags travel as 0 and 1. The readers
// store each key as it is read and stop with false at the first key that is
// missing, has the wrong kind or is an array shorter than the record's; what
// was stored before stays.

// One reply period; it holds the minutes from its start to its end, both included.
struct ReplyTimeSlotData
{
    JString FileName;
    int StartHour = 0;
    int StartMinute = 0;
    int EndHour = 0;
    int EndMinute = 0;
    bool Enable = false;

    [[nodiscard]] bool Read(const nlohmann::json& object);
    nlohmann::json ToJson() const;

    bool operator==(const ReplyTimeSlotData&) const = default;
};

// One weekday of a channel's auto reply.
struct AutoReplyData
{
    static constexpr int SlotCount = 3;

    JString FileName;
    bool AllDayLongReply = false;
    ReplyTimeSlotData ReplyTimeSlot[SlotCount];

    [[nodiscard]] bool Read(const nlohmann::json& object);
    nlohmann::json ToJson() const;

    bool operator==(const AutoReplyData&) const = default;
};

struct ChannelSettingData
{
    // One entry per weekday, Sunday first.
    static constexpr int DayCount = 7;

    JString ChannelName;
    JString AnnouncementFileName;
    int LostVoltage = 0;
    int OffHookVoltage = 0;
    int OnHookVoltage = 0;
    int RingVoltage = 0;
    // An index into the language array "RecordCondition".
    int RecordCondition = 0;
    int LeaveMessageMaxTime = 0;
    int AutoReplyRingCount = 0;
    bool EnableAnnouncement = false;
    bool EnableAutoReply = false;
    bool EnableLostWarning = false;
    bool SaveAnnouncementToRecord = false;
    bool SaveAutoReplyToRecord = false;
    AutoReplyData AutoReply[DayCount];

    [[nodiscard]] bool Read(const nlohmann::json& object);
    nlohmann::json ToJson() const;

    bool operator==(const ChannelSettingData&) const = default;
};
