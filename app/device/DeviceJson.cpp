/*
 * Holds the value rules device answers are read with: key lookups, kind-checked conversions to
 * int, flag and text, fixed-count array reads, and the compact dump used for device files. Each
 * Read* writes its result only on success, so callers chain reads with || and stop at the first
 * failure.
 */
#include <app/device/DeviceJson.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace DeviceJson {

using nlohmann::json;

std::string ValidUtf8(std::string_view text)
{
    // The text as one JSON string, dumped with the replacing handler and read back.
    const json value = json::parse(Dump(json(std::string(text))), nullptr, false);
    // A failed round trip gives an empty string, never the raw bytes.
    return value.is_string() ? value.get<std::string>() : std::string();
}

JString Shortened(JString text, int maxLength)
{
    // A 70-character text shortened to 64 keeps its first 64 characters; a shorter text comes back
    // unchanged.
    return text.Length() > maxLength ? text.Left(maxLength) : text;
}

bool ToInt(const json& value, int& result)
{
    constexpr auto minimum = std::numeric_limits<int>::min();
    constexpr auto maximum = std::numeric_limits<int>::max();
    // The unsigned case comes first because nlohmann also reports unsigned numbers as integer, and
    // a value above the int64 range would wrap if fetched as int64. Here 3000000000 fails instead
    // of turning into a negative int.
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(maximum))
            return false;
        result = int(number);
        return true;
    }
    if (value.is_number_integer()) {
        auto number = value.get<std::int64_t>();
        if (number < minimum || number > maximum)
            return false;
        result = int(number);
        return true;
    }
    if (value.is_number_float()) {
        auto number = value.get<double>();
        // The negated form also refuses NaN, for which both comparisons are false; 7.0 gives 7,
        // while 7.5 and 1e10 fail.
        if (!(number >= minimum && number <= maximum) || std::trunc(number) != number)
            return false;
        result = int(number);
        return true;
    }
    return false;
}

bool ToFlag(const json& value, bool& result)
{
    // The number cases keep ToInt's order; 0.5 counts as true, and a string such as "1" is
    // refused.
    if (value.is_boolean())
        result = value.get<bool>();
    else if (value.is_number_unsigned())
        result = value.get<std::uint64_t>() != 0;
    else if (value.is_number_integer())
        result = value.get<std::int64_t>() != 0;
    else if (value.is_number_float())
        result = value.get<double>() != 0.0;
    else
        return false;
    return true;
}

static const json* Find(const json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool ReadInt(const json& object, const char* key, int& result)
{
    auto* value = Find(object, key);
    return value && ToInt(*value, result);
}

bool ReadFlag(const json& object, const char* key, bool& result)
{
    auto* value = Find(object, key);
    return value && ToFlag(*value, result);
}

bool ReadIntOrFlag(const json& object, const char* key, int& result)
{
    auto* value = Find(object, key);
    // The boolean is taken before ToInt, which refuses it: true gives 1, false gives 0.
    if (value && value->is_boolean()) {
        result = value->get<bool>() ? 1 : 0;
        return true;
    }
    return value && ToInt(*value, result);
}

bool ReadText(const json& object, const char* key, JString& result)
{
    auto* value = Find(object, key);
    if (!value || !value->is_string())
        return false;
    result = JString(value->get_ref<const std::string&>());
    return true;
}

bool ReadText(const json& object, const char* key, JString& result, int maxLength)
{
    JString text;
    if (!ReadText(object, key, text))
        return false;
    // result is assigned only after the read succeeds, so a failed read leaves the field as it
    // was.
    result = Shortened(std::move(text), maxLength);
    return true;
}

bool ReadArray(const json& object, const char* key, int count,
               const std::function<bool(const json& element, int index)>& read)
{
    auto* value = Find(object, key);
    if (!value || !value->is_array())
        return false;
    for (int index = 0; index < count; ++index) {
        // When the array is shorter than count, the read fails at the first missing index after
        // read has already seen the earlier elements; a count of zero or less only needs the array
        // to exist.
        if (size_t(index) >= value->size() || !read((*value)[size_t(index)], index))
            return false;
    }
    return true;
}

JVector<JString> TextElements(const json& object, const char* key)
{
    JVector<JString> texts;
    if (!object.is_object())
        return texts;
    auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return texts;
    for (const json& element : *found) {
        // Non-text elements are skipped, not refused: ["a", 1, "b"] gives a and b.
        if (element.is_string())
            texts.Append(JString(element.get<std::string>()));
    }
    return texts;
}

JList<JString> ErrorTexts(std::string_view body)
{
    JList<JString> texts;
    // The size is checked before parsing, so an oversized body costs no parse.
    if (body.size() > MaxAnswerBytes)
        return texts;
    for (const JString& text : TextElements(Parse(body), "Error"))
        texts.Append(text);
    return texts;
}

std::string Dump(const json& value)
{
    // Indent -1 gives compact text, false keeps UTF-8 unescaped, and the replace handler puts
    // U+FFFD in place of invalid bytes instead of throwing.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace DeviceJson
