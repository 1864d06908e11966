#pragma once

#include <app/VirtualDevice/AtomicNumber.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>

namespace VirtualDevice {

// One slot of the weekly timetable. Span holds four bytes, least significant
// first: StartHour, StartMinute, StopHour, StopMinute.
struct RecordTimeSlotData
{
    AtomicNumber Enable;
    AtomicNumber Span;

    // Minutes of the day in 16-bit unsigned arithmetic.
    uint16_t Start() const { return uint16_t(Byte(0) * 60 + Byte(1)); }
    uint16_t Stop() const { return uint16_t(Byte(2) * 60 + Byte(3)); }
    // Whether the slot is enabled and its span holds the minute, both ends
    // included.
    bool Covers(int minuteOfDay) const;

    uint32_t Byte(int index) const { return (uint32_t(Span.Get()) >> (8 * index)) & 0xFF; }
};

// Mode: 0 record only inside the enabled slots, 1 only outside them, 2 timed
// recording inside them. Slot k belongs to weekday k / 3, 0 Sunday.
struct RecordTimingSettingData
{
    static constexpr int SlotsPerDay = 3;
    static constexpr int SlotCount = 7 * SlotsPerDay;

    AtomicNumber Enable;
    AtomicNumber Mode;
    std::array<RecordTimeSlotData, SlotCount> TimeSlot;

    static RecordTimingSettingData Defaults();
    [[nodiscard]] bool Parse(const nlohmann::json& object);
    void ToJson(nlohmann::json& object) const;
    // Whether an enabled slot of the weekday covers the minute of the day; a
    // weekday outside 0 to 6 has none.
    bool Covers(int weekday, int minuteOfDay) const;
};

} // namespace VirtualDevice
