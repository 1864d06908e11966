#pragma once

#include <app/VirtualDevice/AtomicNumber.h>

#include <corekit/JString.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace VirtualDevice {

using json = nlohmann::json;

// The reading rules shared by every setting record. Each reader takes one key
// of an object; a missing key or a value of the wrong kind gives false.
namespace SettingJson {

// An integer as its low 32 bits, a fraction truncated toward zero, a boolean
// as 0 or 1.
std::optional<int32_t> Number(const json& value);
[[nodiscard]] bool ReadNumber(const json& object, const char* key, AtomicNumber& field);
[[nodiscard]] bool ReadNumber(const json& object, const char* key, int32_t& field);
[[nodiscard]] bool ReadText(const json& object, const char* key, JString& field);
// The key's array when it holds at least count entries, else null.
const json* ReadArray(const json& object, const char* key, size_t count);

} // namespace SettingJson

} // namespace VirtualDevice
