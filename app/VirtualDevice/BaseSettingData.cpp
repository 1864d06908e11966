/*
 * Defaults, JSON reading and JSON writing of the base settings; ToJson writes the same twelve keys
 * that Parse reads, so its output parses back.
 */
#include <app/VirtualDevice/BaseSettingData.h>
#include <app/VirtualDevice/SettingJson.h>

namespace VirtualDevice {

BaseSettingData BaseSettingData::Defaults()
{
    // Numbers not set here stay 0, and LeadingDigits keeps its default-constructed value.
    BaseSettingData data;
    data.MinimumRecordTime = 1;
    data.MaximumRecordTime = 60;
    data.TimeBetweenRing = 8;
    data.PhoneNumberMinimum = 1;
    data.VoiceSensitivity = 0;
    data.DialWaitTime = 10;
    data.ReserveSpace = 10;
    data.RecyclingSpace = 1;
    data.SaveMissedCall = 1;
    data.KeyRecordStart = "###";
    data.KeyRecordStop = "***";
    return data;
}

bool BaseSettingData::Parse(const json& object)
{
    using namespace SettingJson;
    // Stops at the first key that ReadNumber or ReadText rejects; fields read before it already
    // hold their new values, so a failed parse leaves the record partly changed.
    return object.is_object() && ReadNumber(object, "MinimumRecordTime", MinimumRecordTime) &&
           ReadNumber(object, "MaximumRecordTime", MaximumRecordTime) &&
           ReadNumber(object, "TimeBetweenRing", TimeBetweenRing) &&
           ReadNumber(object, "PhoneNumberMinimum", PhoneNumberMinimum) &&
           ReadNumber(object, "VoiceSensitivity", VoiceSensitivity) &&
           ReadNumber(object, "DialWaitTime", DialWaitTime) &&
           ReadNumber(object, "ReserveSpace", ReserveSpace) &&
           ReadNumber(object, "RecyclingSpace", RecyclingSpace) &&
           ReadNumber(object, "SaveMissedCall", SaveMissedCall) &&
           ReadText(object, "LeadingDigits", LeadingDigits) &&
           ReadText(object, "KeyRecordStart", KeyRecordStart) &&
           ReadText(object, "KeyRecordStop", KeyRecordStop);
}

// Keys are set on the given object without clearing it, so keys already there that are not among
// these twelve remain.
void BaseSettingData::ToJson(json& object) const
{
    object["MinimumRecordTime"] = MinimumRecordTime.Get();
    object["MaximumRecordTime"] = MaximumRecordTime.Get();
    object["TimeBetweenRing"] = TimeBetweenRing.Get();
    object["PhoneNumberMinimum"] = PhoneNumberMinimum.Get();
    object["VoiceSensitivity"] = VoiceSensitivity.Get();
    object["DialWaitTime"] = DialWaitTime.Get();
    object["ReserveSpace"] = ReserveSpace.Get();
    object["RecyclingSpace"] = RecyclingSpace.Get();
    object["SaveMissedCall"] = SaveMissedCall.Get();
    object["LeadingDigits"] = LeadingDigits.StdString();
    object["KeyRecordStart"] = KeyRecordStart.StdString();
    object["KeyRecordStop"] = KeyRecordStop.StdString();
}

} // namespace VirtualDevice
