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
// kept, so that a text of brackets costs no memory.
constexpr int MaxDepth = 64;
// The most entries of any array or object in a device's answer. The lists
// a device sends have tighter limits of their own (DeviceLists.h); its other
// arrays and objects hold a few dozen.
constexpr size_t MaxEntries = 4096;
// The most values (texts, numbers, flags, nulls, arrays and objects) in one
// answer. The largest a device sends, its full list of 256 accounts, holds
// about 19,000; a status message of 64 lines about 500. Each value costs the
// parsed answer a block of memory, so that 4 MiB of empty objects would
// otherwise cost a hundred megabytes.
constexpr size_t MaxValues = 65536;

// What an answer may hold. A list's answer bounds the entries of its arrays
// and objects by the list's own limit, and each of its texts, as a name.
struct Limits
{
    size_t Entries = MaxEntries;
    size_t TextBytes = SIZE_MAX;
};

// Why an answer was refused.
enum class Refusal
{
    None,
    // Not JSON (a comment, a missing bracket, a stray comma), or nested
    // deeper than MaxDepth.
    NotValid,
    // An array or object of more entries than allowed, or a text longer.
    ListTooLong,
    // More than MaxValues values.
    TooManyValues,
};

// Parses a device's answer without throwing: discarded, with the reason in
// refusal when given, when it is not JSON or passes a limit. The answer is
// bounded in the one pass that builds it: where a limit is first passed the
// rest is only read, to tell whether it is JSON at all, and nothing more is
// kept. Bytes that are not UTF-8 become U+FFFD, as Dump replaces them, so
// that one bad byte in a text does not make the whole answer unreadable.
nlohmann::json Parse(std::string_view text, const Limits& limits = {}, Refusal* refusal = nullptr);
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
// is no object or has no such array. The update server's release files, the
// firmware's and the program's own, give their change lists so.
JVector<JString> TextElements(const nlohmann::json& object, const char* key);
// The texts of a refusal's body {"Error": [English, Simplified Chinese,
// Traditional Chinese]}, in its order; none when the body is no such
// envelope or is longer than MaxAnswerBytes.
JList<JString> ErrorTexts(std::string_view body);

// Compact text with keys in ascending byte order and raw UTF-8. Bytes that are
// not UTF-8 become U+FFFD instead of throwing.
std::string Dump(const nlohmann::json& value);

} // namespace DeviceJson
