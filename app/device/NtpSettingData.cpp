/*
 * Converts the clock settings to and from JSON, mapping the zone text to its row of TimeZoneList
 * and back.
 */
#include <app/device/DeviceJson.h>
#include <app/device/NtpSettingData.h>

#include <nlohmann/json.hpp>

using namespace DeviceJson;

int NtpSettingData::TimeZoneIndex(const JString& text)
{
    for (int index = 0; index < TimeZoneCount; ++index) {
        if (text == TimeZoneList[index])
            return index;
    }
    return -1;
}

bool NtpSettingData::Read(const nlohmann::json& object)
{
    // The zone is read into a local first, so TimeZone and TimeZoneText change only after all four
    // keys have been read.
    JString zone;
    if (!ReadText(object, "NTP_Server1", NTP_Server1) || !ReadText(object, "NTP_Server2", NTP_Server2) ||
        !ReadFlag(object, "AutoSync", AutoSync) || !ReadText(object, "TimeZone", zone))
        return false;
    // "+05:45" gives row 21 and clears TimeZoneText; an unlisted "+13:00" gives -1 and is kept as
    // text.
    TimeZone = TimeZoneIndex(zone);
    TimeZoneText = TimeZone < 0 ? zone : JString();
    return true;
}

bool NtpSettingData::ToJson(nlohmann::json& object) const
{
    JString zone;
    if (TimeZone >= 0 && TimeZone < TimeZoneCount)
        zone = TimeZoneList[TimeZone];
    else if (TimeZone == -1)
        zone = TimeZoneText;
    else
        return false;
    // Reached only once the zone resolved, so a false return, as for TimeZone 33 or -2, leaves
    // object untouched.
    object = nlohmann::json::object();
    object["NTP_Server1"] = NTP_Server1.StdString();
    object["NTP_Server2"] = NTP_Server2.StdString();
    object["TimeZone"] = zone.StdString();
    object["AutoSync"] = int(AutoSync);
    return true;
}
