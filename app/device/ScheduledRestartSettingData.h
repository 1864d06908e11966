#pragma once

#include <nlohmann/json_fwd.hpp>

// A weekly restart of the device. Every field name is its key in the device
// API's JSON object, including the spelling "RestarHour" and "RestarMinute";
// flags travel as 0 and 1, "Week" as seven of them from Sunday.
struct ScheduledRestartSettingData
{
    static constexpr int DayCount = 7;

    bool Enable = false;
    bool Week[DayCount] = {};
    int RestarHour = 0;
    int RestarMinute = 0;

    // Stores each key as it is read and stops with false at the first key
    // that is missing, has the wrong kind or is an array shorter than seven;
    // what was stored before stays. Week is read last.
    [[nodiscard]] bool Read(const nlohmann::json& object);
    nlohmann::json ToJson() const;

    bool operator==(const ScheduledRestartSettingData&) const = default;
};
