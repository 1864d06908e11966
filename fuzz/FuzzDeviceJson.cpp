#include <app/device/DeviceJson.h>
#include <tests/support/JsonSameKinds.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Input: a device's answer, read with the bounds of a short list of short
// names. The bounded parse is checked against nlohmann's own parser: it
// refuses what that parser does not accept (bytes that are not UTF-8
// replaced first) as not valid, never as too long; on what it accepts, it
// refuses for the first limit that a count over the parser's callbacks
// passes, in reading order; and what it takes is what the plain parser
// builds, down to the kind of every number, within the bounds.

using nlohmann::json;
using Refusal = DeviceJson::Refusal;

namespace {

constexpr DeviceJson::Limits Bounds{8, 16};

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The first limit the text passes, counted from the plain parser's
// callbacks: a value counts, and is an entry of the array it lies in; a key
// is an entry of its object; texts and keys are bounded in bytes.
Refusal FirstLimitPassed(const std::string& text)
{
    Refusal first = Refusal::None;
    size_t values = 0;
    // Per open array or object: whether it is an array, and its entries.
    std::vector<std::pair<bool, size_t>> open;
    auto pass = [&first](Refusal refusal) {
        first = refusal;
        return true;
    };
    auto entry = [&] { return ++open.back().second > Bounds.Entries && pass(Refusal::ListTooLong); };
    auto value = [&] {
        if (++values > DeviceJson::MaxValues)
            return pass(Refusal::TooManyValues);
        return !open.empty() && open.back().first && entry();
    };
    auto tooLong = [&](const json& text) {
        return text.get_ref<const std::string&>().size() > Bounds.TextBytes && pass(Refusal::ListTooLong);
    };
    (void)json::parse(text, [&](int depth, json::parse_event_t event, json& parsed) {
        if (first != Refusal::None)
            return true;
        switch (event) {
        case json::parse_event_t::object_start:
        case json::parse_event_t::array_start:
            if (!value()) {
                if (depth + 1 > DeviceJson::MaxDepth)
                    pass(Refusal::NotValid);
                open.push_back({event == json::parse_event_t::array_start, 0});
            }
            break;
        case json::parse_event_t::object_end:
        case json::parse_event_t::array_end:
            open.pop_back();
            break;
        case json::parse_event_t::key:
            (void)(tooLong(parsed) || entry());
            break;
        case json::parse_event_t::value:
            (void)((parsed.is_string() && tooLong(parsed)) || value());
            break;
        }
        return true;
    });
    return first;
}

// Whether a built value stays within the bounds.
bool Within(const json& value)
{
    size_t values = 0;
    bool within = true;
    const std::function<void(const json&, int)> walk = [&](const json& node, int level) {
        ++values;
        if (node.is_string())
            within = within && node.get_ref<const std::string&>().size() <= Bounds.TextBytes;
        if (!node.is_array() && !node.is_object())
            return;
        within = within && level < DeviceJson::MaxDepth && node.size() <= Bounds.Entries;
        if (node.is_object())
            for (const auto& item : node.items())
                within = within && item.key().size() <= Bounds.TextBytes;
        for (const json& child : node)
            walk(child, level + 1);
    };
    walk(value, 0);
    return within && values <= DeviceJson::MaxValues;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    Refusal refusal = Refusal::None;
    const json value = DeviceJson::Parse(text, Bounds, &refusal);
    Require(value.is_discarded() == (refusal != Refusal::None));

    const std::string valid = DeviceJson::ValidUtf8(text);
    if (!json::accept(valid)) {
        Require(refusal == Refusal::NotValid);
        return 0;
    }
    Require(refusal == FirstLimitPassed(valid));
    if (refusal == Refusal::None) {
        Require(JsonSameKinds(value, json::parse(valid)));
        Require(Within(value));
    }
    return 0;
}
