/*
 * Reads the timed-recording settings from the device's JSON object and writes them back into one.
 * Reading goes through the DeviceJson readers, which stop with false at the first key that cannot
 * be read.
 */
#include <app/device/DeviceJson.h>
#include <app/device/RecordTimingSettingData.h>

#include <nlohmann/json.hpp>

using namespace DeviceJson;

bool TimeSlotData::Read(const nlohmann::json& object)
{
    return ReadFlag(object, "Enable", Enable) && ReadInt(object, "StartHour", StartHour) &&
           ReadInt(object, "StartMinute", StartMinute) && ReadInt(object, "StopHour", StopHour) &&
           ReadInt(object, "StopMinute", StopMinute);
}

nlohmann::json TimeSlotData::ToJson() const
{
    nlohmann::json object = nlohmann::json::object();
    // Flags are written as the numbers 0 and 1, not as JSON booleans.
    object["Enable"] = int(Enable);
    object["StartHour"] = StartHour;
    object["StartMinute"] = StartMinute;
    object["StopHour"] = StopHour;
    object["StopMinute"] = StopMinute;
    return object;
}

bool RecordTimingSettingData::Read(const nlohmann::json& object)
{
    return ReadFlag(object, "Enable", Enable) && ReadInt(object, "Mode", Mode) &&
           ReadArray(object, "TimeSlot", DayCount * SlotCount, [this](auto& element, int index) {
               // The flat index is split into day and slot. For example, element 7 fills slot 7 %
               // 3 = 1 of day 7 / 3 = 2, and DayCount * SlotCount = 21 elements are read.
               return TimeSlot[index / SlotCount][index % SlotCount].Read(element);
           });
}

nlohmann::json RecordTimingSettingData::ToJson() const
{
    nlohmann::json slots = nlohmann::json::array();
    // Writing day by day and slot by slot keeps the flat order that Read expects, so the result of
    // ToJson reads back into an equal record.
    for (auto& day : TimeSlot) {
        for (auto& slot : day)
            slots.push_back(slot.ToJson());
    }
    nlohmann::json object = nlohmann::json::object();
    object["Enable"] = int(Enable);
    object["Mode"] = Mode;
    object["TimeSlot"] = std::move(slots);
    return object;
}
