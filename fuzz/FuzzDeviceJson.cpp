#include <app/device/DeviceJson.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>

// Input: a device's answer, read with the bounds of a short list of short
// names. What the parser takes stays within them; it refuses exactly what
// the measure refuses; a text that is not JSON, even with bytes that are
// not UTF-8 replaced, is refused as not valid, never as too long; and on
// valid JSON the parser never finds more than the measure (less only where
// a repeated key replaces a value).

using nlohmann::json;

namespace {

constexpr DeviceJson::Limits Bounds{8, 16};

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

DeviceJson::Shape Walk(const json& value)
{
    DeviceJson::Shape shape;
    const std::function<void(const json&, int)> walk = [&](const json& node, int level) {
        ++shape.Values;
        if (node.is_string())
            shape.LongestText = std::max(shape.LongestText, node.get_ref<const std::string&>().size());
        if (!node.is_array() && !node.is_object())
            return;
        shape.Depth = std::max(shape.Depth, level + 1);
        shape.MostEntries = std::max(shape.MostEntries, node.size());
        if (node.is_object())
            for (const auto& [key, child] : node.items())
                shape.LongestText = std::max(shape.LongestText, key.size());
        for (const json& child : node)
            walk(child, level + 1);
    };
    walk(value, 0);
    return shape;
}

bool Within(const DeviceJson::Shape& shape)
{
    return shape.Depth <= DeviceJson::MaxDepth && shape.MostEntries <= Bounds.Entries &&
           shape.LongestText <= Bounds.TextBytes && shape.Values <= DeviceJson::MaxValues;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    DeviceJson::Refusal refusal = DeviceJson::Refusal::None;
    const json value = DeviceJson::Parse(text, Bounds, &refusal);
    const std::string valid = DeviceJson::ValidUtf8(text);
    const DeviceJson::Shape measured = DeviceJson::Measure(valid, Bounds);
    Require(refusal == measured.Refused);
    Require(measured.Valid == json::accept(valid));
    if (!measured.Valid)
        Require(refusal == DeviceJson::Refusal::NotValid);
    Require(value.is_discarded() == (refusal != DeviceJson::Refusal::None));
    if (!value.is_discarded()) {
        Require(Within(measured));
        Require(Within(Walk(value)));
    }
    if (measured.Valid && measured.Refused == DeviceJson::Refusal::None) {
        const DeviceJson::Shape walked = Walk(json::parse(valid));
        Require(walked.Depth <= measured.Depth && walked.MostEntries <= measured.MostEntries &&
                walked.Values <= measured.Values && walked.LongestText <= measured.LongestText);
    }
    return 0;
}
