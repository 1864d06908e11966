#pragma once

#include <nlohmann/json_fwd.hpp>

// Timed recording: three time slots for each weekday. Every field name is its
// key in the device API's JSON object; flags travel as 0 and 1. The 21 slots
// travel as one flat "TimeSlot" array, day by day from Sunday, so element i
// is slot i % 3 of day i / 3. The readers store each key as it is read and
// stop with false at the first key that is missing, has the wrong kind or is
// an array shorter than the record's; what was stored before stays.

struct TimeSlotData
{
    bool Enable = false;
    int StartHour = 0;
    int StartMinute = 0;
    int StopHour = 0;
    int StopMinute = 0;

    [[nodiscard]] bool Read(const nlohmann::json& object);
    nlohmann::json ToJson() const;

    bool operator==(const TimeSlotData&) const = default;
};

struct RecordTimingSettingData
{
    static constexpr int DayCount = 7;
    static constexpr int SlotCount = 3;

    bool Enable = false;
    // With Enable set the device records only inside the enabled slots of the
    // day (0), only outside them (1), or starts timed recording inside them (2).
    int Mode = 0;
    TimeSlotData TimeSlot[DayCount][SlotCount];

    [[nodiscard]] bool Read(const nlohmann::json& object);
    nlohmann::json ToJson() const;

    bool operator==(const RecordTimingSettingData&) const = default;
};
