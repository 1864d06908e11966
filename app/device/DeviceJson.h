#pragma once

#include <corekit/JList.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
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

// Device JSON nests a few levels; a deeper answer is refused before it is
// parsed, so that a text of brackets costs no memory.
constexpr int MaxDepth = 64;
// The most entries of any array or object in a device's answer. The lists
// a device sends have tighter limits of their own (DeviceLists.h); its other
// arrays and objects hold a few dozen.
constexpr size_t MaxEntries = 4096;

// The nesting of a JSON text and the most entries of any of its arrays and
// objects, found without parsing it: texts are skipped, brackets and commas
// counted. Counting stops once the depth passes maxDepth or the entries
// pass maxEntries; the text need not be valid JSON.
struct Shape
{
    int Depth = 0;
    size_t MostEntries = 0;
};
Shape Measure(std::string_view text, int maxDepth = MaxDepth, size_t maxEntries = MaxEntries);

// Parses a device's answer without throwing: discarded when it is not JSON,
// nests deeper than MaxDepth or holds an array or object of more than
// maxEntries (tooManyEntries, when given, tells the last). Bytes that are not UTF-8
// become U+FFFD first, as Dump replaces them, so that one bad byte in a
// text does not make the whole answer unreadable.
nlohmann::json Parse(std::string_view text, size_t maxEntries = MaxEntries, bool* tooManyEntries = nullptr);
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

// The text elements of the array under key, in order; none when the value
// is no object or has no such array.
JVector<JString> TextElements(const nlohmann::json& object, const char* key);
// The texts of a refusal's body {"Error": [English, Simplified Chinese,
// Traditional Chinese]}, in its order; none when the body is no such
// envelope or is longer than MaxAnswerBytes.
JList<JString> ErrorTexts(std::string_view body);

// Compact text with keys in ascending byte order and raw UTF-8. Bytes that are
// not UTF-8 become U+FFFD instead of throwing.
std::string Dump(const nlohmann::json& value);

} // namespace DeviceJson
