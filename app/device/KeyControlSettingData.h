#pragma once

#include <corekit/JString.h>

#include <nlohmann/json_fwd.hpp>

// Keys pressed on the phone that start and stop a play-back. Every field name
// is its key in the device API's JSON object; flags travel as 0 and 1. The
// readers store each key as it is read and stop with false at the first key
// that is missing, has the wrong kind or is an array shorter than the
// record's; what was stored before stays.

struct StartKeyData
{
    bool Enable = false;
    JString Key;
    JString FileName;

    [[nodiscard]] bool Read(const nlohmann::json& object);
    nlohmann::json ToJson() const;

    bool operator==(const StartKeyData&) const = default;
};

struct KeyControlSettingData
{
    static constexpr int StartKeyCount = 10;

    JString StopKey;
    StartKeyData StartKey[StartKeyCount];

    [[nodiscard]] bool Read(const nlohmann::json& object);
    nlohmann::json ToJson() const;

    bool operator==(const KeyControlSettingData&) const = default;
};
