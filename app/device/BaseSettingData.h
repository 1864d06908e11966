#pragma once

#include <corekit/JString.h>

#include <nlohmann/json_fwd.hpp>

// General recording settings of a device. Every field name is its key in the
// device API's JSON object; flags travel as 0 and 1.
struct BaseSettingData
{
    int MinimumRecordTime = 0;
    int MaximumRecordTime = 0;
    int TimeBetweenRing = 0;
    int PhoneNumberMinimum = 0;
    int DialWaitTime = 0;
    int VoiceSensitivity = 0;
    int ReserveSpace = 0;
    bool RecyclingSpace = false;
    bool SaveMissedCall = false;
    JString LeadingDigits;
    JString KeyRecordStart;
    JString KeyRecordStop;

    // Stores each key as it is read and stops with false at the first key
    // that is missing or has the wrong kind; what was stored before stays.
    [[nodiscard]] bool Read(const nlohmann::json& object);
    nlohmann::json ToJson() const;

    bool operator==(const BaseSettingData&) const = default;
};
