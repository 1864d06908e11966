#pragma once

#include <corekit/JString.h>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The value rules of the device API's JSON. Readers look a key up in an object
// and store the value only when it has the field's kind: an int field takes a
// JSON number whose value is a whole number that fits 32 bits, a flag takes a
// JSON boolean or any JSON number (non-zero is true), a text takes a JSON
// string. Anything else, or a missing key, is a failure and leaves the field
// as it was.
namespace DeviceJson {

// The largest JSON answer taken from a device (or the firmware release
// server): settings, user lists, status and its pushed messages come to a
// few kilobytes, so this leaves a wide margin and still parses in moments.
constexpr uint64_t MaxAnswerBytes = uint64_t(4) << 20;
// Texts a device sends that name or number something (model, firmware
// version, phone number, address, storage size) are kept to this many
// characters, whatever it sends.
constexpr int MaxShortTextLength = 64;

// Parses a device's answer without throwing: discarded when it is not JSON.
// Bytes that are not UTF-8 become U+FFFD first, as Dump replaces them, so
// that one bad byte in a text does not make the whole answer unreadable.
nlohmann::json Parse(std::string_view text);
// The text with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);
// The text's first maxLength characters.
JString Shortened(JString text, int maxLength);

[[nodiscard]] bool ToInt(const nlohmann::json& value, int& result);
[[nodiscard]] bool ToFlag(const nlohmann::json& value, bool& result);

[[nodiscard]] bool ReadInt(const nlohmann::json& object, const char* key, int& result);
[[nodiscard]] bool ReadFlag(const nlohmann::json& object, const char* key, bool& result);
// An int field that also takes a JSON boolean, as 0 or 1.
[[nodiscard]] bool ReadIntOrFlag(const nlohmann::json& object, const char* key, int& result);
[[nodiscard]] bool ReadText(const nlohmann::json& object, const char* key, JString& result);
// The same, cut to its first maxLength characters.
[[nodiscard]] bool ReadText(const nlohmann::json& object, const char* key, JString& result, int maxLength);

// Hands elements 0 to count - 1 of the array under key to read, in order, and
// stops with false at the first element that is missing or that read refuses.
// Elements beyond count are ignored.
[[nodiscard]] bool ReadArray(const nlohmann::json& object, const char* key, int count,
                             const std::function<bool(const nlohmann::json& element, int index)>& read);

// Compact text with keys in ascending byte order and raw UTF-8. Bytes that are
// not UTF-8 become U+FFFD instead of throwing.
std::string Dump(const nlohmann::json& value);

} // namespace DeviceJson
