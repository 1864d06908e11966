/*
 * Converts a device's general recording settings to and from the device API's JSON object, using
 * the DeviceJson readers for each key.
 */
#include <app/device/BaseSettingData.h>
#include <app/device/DeviceJson.h>

#include <nlohmann/json.hpp>

using namespace DeviceJson;

// The && chain stops at the first failing key. A reply lacking "DialWaitTime" has already stored
// the four values before it and leaves ReserveSpace through VoiceSensitivity unchanged.
bool BaseSettingData::Read(const nlohmann::json& object)
{
    // NOTE: the order decides what a reply that fails part-way has already
    // changed; VoiceSensitivity comes last.
    return ReadInt(object, "MinimumRecordTime", MinimumRecordTime) &&
           ReadInt(object, "MaximumRecordTime", MaximumRecordTime) &&
           ReadInt(object, "TimeBetweenRing", TimeBetweenRing) &&
           ReadInt(object, "PhoneNumberMinimum", PhoneNumberMinimum) &&
           ReadInt(object, "DialWaitTime", DialWaitTime) && ReadInt(object, "ReserveSpace", ReserveSpace) &&
           ReadFlag(object, "RecyclingSpace", RecyclingSpace) &&
           ReadFlag(object, "SaveMissedCall", SaveMissedCall) &&
           ReadText(object, "LeadingDigits", LeadingDigits) &&
           ReadText(object, "KeyRecordStart", KeyRecordStart) &&
           ReadText(object, "KeyRecordStop", KeyRecordStop) &&
           ReadInt(object, "VoiceSensitivity", VoiceSensitivity);
}

nlohmann::json BaseSettingData::ToJson() const
{
    nlohmann::json object = nlohmann::json::object();
    object["MinimumRecordTime"] = MinimumRecordTime;
    object["MaximumRecordTime"] = MaximumRecordTime;
    object["TimeBetweenRing"] = TimeBetweenRing;
    object["PhoneNumberMinimum"] = PhoneNumberMinimum;
    object["DialWaitTime"] = DialWaitTime;
    // nlohmann::json keeps an object's keys sorted, so the order of these writes does not reach
    // the output.
    object["VoiceSensitivity"] = VoiceSensitivity;
    object["ReserveSpace"] = ReserveSpace;
    // Flags are written as the integers 0 and 1, not as JSON booleans, matching how the device API
    // carries them.
    object["RecyclingSpace"] = int(RecyclingSpace);
    object["SaveMissedCall"] = int(SaveMissedCall);
    object["LeadingDigits"] = LeadingDigits.StdString();
    object["KeyRecordStart"] = KeyRecordStart.StdString();
    object["KeyRecordStop"] = KeyRecordStop.StdString();
    return object;
}
