#pragma once

#include <corekit/JString.h>

#include <nlohmann/json_fwd.hpp>

// One device that answered a discovery scan.
struct FoundDeviceInfo
{
    JString ID;
    JString Model;
    JString DisplayModel;
    JString Version;
    // The address the answer came from, whatever the answer itself said.
    JString Address;
    int Port = 0;
    int Channels = 0;
    bool SupportPlayBack = false;

    // Reads every key of a discovery answer; false when one is missing or of
    // the wrong kind (members read before it keep their new values).
    [[nodiscard]] bool Parse(const nlohmann::json& object);

    bool operator==(const FoundDeviceInfo&) const = default;
};
