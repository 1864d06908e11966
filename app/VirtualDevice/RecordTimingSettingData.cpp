/*
 * Converts the weekly recording timetable to and from JSON and tests whether a minute falls in an
 * enabled slot. Each slot's four time fields are packed into one Span number, one byte each.
 * Parsing and writing both walk TimeKeys, in the same order as the byte index.
 */
#include <app/VirtualDevice/RecordTimingSettingData.h>
#include <app/VirtualDevice/SettingJson.h>

namespace VirtualDevice {

namespace {

const char* const TimeKeys[4] = {"StartHour", "StartMinute", "StopHour", "StopMinute"};

bool ParseSlot(const json& object, RecordTimeSlotData& slot)
{
    if (!SettingJson::ReadNumber(object, "Enable", slot.Enable))
        return false;
    uint32_t span = 0;
    for (int i = 0; i < 4; ++i) {
        int32_t number = 0;
        if (!SettingJson::ReadNumber(object, TimeKeys[i], number))
            return false;
        // Only the low byte of each number is kept. StartHour 8, StartMinute 30, StopHour 17 and
        // StopMinute 0 give Span 0x00111E08, and a value of 300 keeps 44.
        span |= (uint32_t(number) & 0xFF) << (8 * i);
    }
    slot.Span = int32_t(span);
    return true;
}

} // namespace

bool RecordTimeSlotData::Covers(int minuteOfDay) const
{
    // With start 8:30 (minute 510) and stop 17:00 (minute 1020), minutes 510 through 1020 match. A
    // stop before the start matches nothing.
    return Enable.Get() != 0 && Start() <= minuteOfDay && minuteOfDay <= Stop();
}

RecordTimingSettingData RecordTimingSettingData::Defaults()
{
    return {};
}

bool RecordTimingSettingData::Parse(const json& object)
{
    using namespace SettingJson;
    // Fewer than SlotCount (21) entries fails; extra entries are ignored.
    const json* slots = object.is_object() ? ReadArray(object, "TimeSlot", SlotCount) : nullptr;
    if (!slots)
        return false;
    for (int k = 0; k < SlotCount; ++k) {
        if (!ParseSlot((*slots)[k], TimeSlot[k]))
            return false;
    }
    // Slots are written into this record before these reads, so a failure here leaves it partly
    // updated; SettingObject parses into a fresh copy.
    return ReadNumber(object, "Enable", Enable) && ReadNumber(object, "Mode", Mode);
}

void RecordTimingSettingData::ToJson(json& object) const
{
    json slots = json::array();
    for (const RecordTimeSlotData& slot : TimeSlot) {
        json entry = {{"Enable", slot.Enable.Get()}};
        for (int i = 0; i < 4; ++i)
            entry[TimeKeys[i]] = slot.Byte(i);
        slots.push_back(std::move(entry));
    }
    object["TimeSlot"] = std::move(slots);
    object["Enable"] = Enable.Get();
    object["Mode"] = Mode.Get();
}

bool RecordTimingSettingData::Covers(int weekday, int minuteOfDay) const
{
    if (weekday < 0 || weekday >= 7)
        return false;
    for (int i = 0; i < SlotsPerDay; ++i) {
        // Weekday 2, Tuesday, uses slots 6, 7 and 8.
        if (TimeSlot[weekday * SlotsPerDay + i].Covers(minuteOfDay))
            return true;
    }
    return false;
}

} // namespace VirtualDevice
