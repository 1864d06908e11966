#include <app/device/DeviceJson.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string_view>

// Input: a device's answer, read with the bounds of a short list. What the
// parser takes stays within them, the refusal for entries is told exactly
// when the measure passes them, and on valid JSON the parser never finds
// more than the measure (less only where a repeated key replaces a value).

using nlohmann::json;

namespace {

constexpr size_t Entries = 8;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

DeviceJson::Shape Walk(const json& value)
{
    DeviceJson::Shape shape;
    const std::function<void(const json&, int)> walk = [&](const json& node, int level) {
        if (!node.is_array() && !node.is_object())
            return;
        shape.Depth = std::max(shape.Depth, level + 1);
        shape.MostEntries = std::max(shape.MostEntries, node.size());
        for (const json& child : node)
            walk(child, level + 1);
    };
    walk(value, 0);
    return shape;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    bool tooMany = false;
    const json value = DeviceJson::Parse(text, Entries, &tooMany);
    const DeviceJson::Shape measured = DeviceJson::Measure(text, DeviceJson::MaxDepth, Entries);
    Require(tooMany == (measured.MostEntries > Entries));
    const bool within = measured.Depth <= DeviceJson::MaxDepth && measured.MostEntries <= Entries;
    if (!value.is_discarded()) {
        Require(within);
        const DeviceJson::Shape walked = Walk(value);
        Require(walked.Depth <= DeviceJson::MaxDepth && walked.MostEntries <= Entries);
    }
    if (within) {
        const json plain = json::parse(text, nullptr, false);
        if (!plain.is_discarded()) {
            const DeviceJson::Shape walked = Walk(plain);
            Require(walked.Depth <= measured.Depth && walked.MostEntries <= measured.MostEntries);
        }
    }
    return 0;
}
