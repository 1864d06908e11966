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

    static constexpr int MaxPort = 65535;

    // Reads every key of a discovery answer; false when one is missing or of
    // the wrong kind, or when the port or channel count is out of range
    // (members read before it keep their new values). Model, DisplayModel and
    // Version are cut to DeviceJson::MaxShortTextLength characters.
    [[nodiscard]] bool Parse(const nlohmann::json& object);
    // Port 1 to 65535 and 1 to MaxChannels channels.
    bool HasValidNumbers() const;

    bool operator==(const FoundDeviceInfo&) const = default;
};
