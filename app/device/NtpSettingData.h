#pragma once

#include <corekit/JString.h>

#include <nlohmann/json_fwd.hpp>

// Clock synchronisation of a device. The time zone travels as one of the
// texts of TimeZoneList and is held as its index.
//
// NOTE: a device may report a zone that the table lacks, even an empty one.
// The record then keeps that text in TimeZoneText with TimeZone -1, and the
// text goes back unchanged until a zone of the table is chosen, so that saving
// never turns an unknown zone into the first row.
struct NtpSettingData
{
    static constexpr int TimeZoneCount = 33;
    static constexpr const char* TimeZoneList[TimeZoneCount] = {
        "-12:00", "-11:00", "-10:00", "-09:00", "-08:00", "-07:00", "-06:00", "-05:00", "-04:00",
        "-03:00", "-02:00", "-01:00", "+00:00", "+01:00", "+02:00", "+03:00", "+03:30", "+04:00",
        "+04:30", "+05:00", "+05:30", "+05:45", "+06:00", "+06:30", "+07:00", "+08:00", "+08:45",
        "+09:00", "+09:30", "+10:00", "+10:30", "+11:00", "+12:00",
    };

    // The row of TimeZoneList equal to text, -1 when none is.
    static int TimeZoneIndex(const JString& text);

    JString NTP_Server1;
    JString NTP_Server2;
    int TimeZone = 0;
    // The reported zone when the table lacks it (TimeZone -1), else empty.
    JString TimeZoneText;
    bool AutoSync = false;

    // Stores each key as it is read and stops with false at the first key
    // that is missing or has the wrong kind; what was stored before stays.
    [[nodiscard]] bool Read(const nlohmann::json& object);
    // False, writing nothing, when TimeZone is neither a row of the table nor
    // -1, which sends TimeZoneText back as it is.
    [[nodiscard]] bool ToJson(nlohmann::json& object) const;

    bool operator==(const NtpSettingData&) const = default;
};
