#pragma once

#include <app/VirtualDevice/AtomicNumber.h>

#include <corekit/JString.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>

namespace VirtualDevice {

// One reply slot of a day: Span holds the start minute of the day in its
// upper 16 bits and the end minute in its lower 16 bits.
struct ReplyTimeSlotData
{
    AtomicNumber Span;
    AtomicNumber Enable;
    JString FileName;

    uint16_t Start() const { return uint16_t(uint32_t(Span.Get()) >> 16); }
    uint16_t End() const { return uint16_t(uint32_t(Span.Get()) & 0xFFFF); }
};

// One day's auto-reply plan: the whole day, or up to three time slots.
struct AutoReplyData
{
    static constexpr int SlotCount = 3;

    AtomicNumber AllDayLongReply;
    JString FileName;
    std::array<ReplyTimeSlotData, SlotCount> ReplyTimeSlot;
};

// The settings of one telephone channel; AutoReply is indexed by weekday,
// 0 Sunday to 6 Saturday.
struct ChannelSettingData
{
    static constexpr int DayCount = 7;

    AtomicNumber EnableLostWarning;
    AtomicNumber EnableAnnouncement;
    AtomicNumber EnableAutoReply;
    AtomicNumber SaveAnnouncementToRecord;
    AtomicNumber SaveAutoReplyToRecord;
    AtomicNumber RecordCondition;
    AtomicNumber AutoReplyRingCount;
    AtomicNumber LeaveMessageMaxTime;
    AtomicNumber LostVoltage;
    AtomicNumber OnHookVoltage;
    AtomicNumber OffHookVoltage;
    AtomicNumber RingVoltage;
    JString ChannelName;
    JString AnnouncementFileName;
    std::array<AutoReplyData, DayCount> AutoReply;

    static ChannelSettingData Defaults();
    [[nodiscard]] bool Parse(const nlohmann::json& object);
    void ToJson(nlohmann::json& object) const;
};

} // namespace VirtualDevice
