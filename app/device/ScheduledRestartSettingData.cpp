/*
 * Reads the weekly restart settings from the device's JSON object and writes them back, with flags
 * as 0 and 1 and the week as a seven-element array.
 */
#include <app/device/DeviceJson.h>
#include <app/device/ScheduledRestartSettingData.h>

#include <nlohmann/json.hpp>

using namespace DeviceJson;

bool ScheduledRestartSettingData::Read(const nlohmann::json& object)
{
    return ReadFlag(object, "Enable", Enable) && ReadInt(object, "RestarHour", RestarHour) &&
           ReadInt(object, "RestarMinute", RestarMinute) &&
           ReadArray(object, "Week", DayCount,
                     [this](auto& element, int day) { return ToFlag(element, Week[day]); });
}

nlohmann::json ScheduledRestartSettingData::ToJson() const
{
    nlohmann::json week = nlohmann::json::array();
    for (bool day : Week)
        week.push_back(int(day));
    nlohmann::json object = nlohmann::json::object();
    object["Enable"] = int(Enable);
    // The key order here does not matter to Read, which looks each key up by name.
    object["Week"] = std::move(week);
    object["RestarHour"] = RestarHour;
    object["RestarMinute"] = RestarMinute;
    return object;
}
