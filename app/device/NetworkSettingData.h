#pragma once

#include <corekit/JString.h>

#include <nlohmann/json_fwd.hpp>

// The device's network interface. Every field name is its key in the device
// API's JSON object; flags travel as 0 and 1.
struct NetworkSettingData
{
    JString IP;
    JString Mask;
    JString Gateway;
    JString DNS;
    JString MAC;
    int Port = 0;
    // An index of the network page's mode list.
    int Mode = 0;
    bool EnableCloud = false;

    // Stores each key as it is read and stops with false at the first key
    // that is missing or has the wrong kind; what was stored before stays.
    [[nodiscard]] bool Read(const nlohmann::json& object);
    nlohmann::json ToJson() const;

    bool operator==(const NetworkSettingData&) const = default;
};
