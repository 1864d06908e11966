#pragma once

#include <app/VirtualDevice/AtomicNumber.h>

#include <corekit/JString.h>

#include <nlohmann/json.hpp>

#include <array>

namespace VirtualDevice {

// Ten start keys, each with a flag, its key text and the file it plays, and
// one stop key.
struct KeyControlSettingData
{
    static constexpr int StartKeyCount = 10;

    std::array<AtomicNumber, StartKeyCount> Enable;
    std::array<JString, StartKeyCount> FileName;
    std::array<JString, StartKeyCount> Key;
    JString StopKey;

    static KeyControlSettingData Defaults();
    [[nodiscard]] bool Parse(const nlohmann::json& object);
    void ToJson(nlohmann::json& object) const;
};

} // namespace VirtualDevice
