#include <app/device/DeviceJson.h>

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

namespace DeviceJson {

namespace {

using nlohmann::json;

// Builds an answer as the parser reads it and counts as it builds: the
// nesting, the entries of each array and object, the values and the length
// of every text, object keys included. Where a limit is first passed it drops
// what it built and builds and counts no more, but lets the parser read on,
// so that a text that is not JSON further on is told as such, never as too
// long.
class BoundedAnswer
{
public:
    explicit BoundedAnswer(const Limits& limits) : mLimits(limits) {}

    bool null() { return Add(nullptr); }
    bool boolean(bool value) { return Add(value); }
    bool number_integer(json::number_integer_t value) { return Add(value); }
    bool number_unsigned(json::number_unsigned_t value) { return Add(value); }
    bool number_float(json::number_float_t value, const json::string_t&) { return Add(value); }
    bool string(json::string_t& text) { return Fits(text) ? Add(text) : true; }
    bool binary(json::binary_t& value) { return Add(std::move(value)); }
    bool start_object(size_t) { return Open(json::value_t::object); }
    bool start_array(size_t) { return Open(json::value_t::array); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool key(json::string_t& text)
    {
        if (Fits(text) && Entry())
            mElement = &mOpen.back().value->get_ref<json::object_t&>()[text];
        return true;
    }

    Refusal Refused() const { return mRefused; }
    json Take() { return std::move(mRoot); }

private:
    bool Building() const { return mRefused == Refusal::None; }

    void Refuse(Refusal refusal)
    {
        mRefused = refusal;
        mOpen.clear();
        mRoot = json(json::value_t::discarded);
    }

    bool Fits(const json::string_t& text)
    {
        if (!Building())
            return false;
        if (text.size() <= mLimits.TextBytes)
            return true;
        Refuse(Refusal::ListTooLong);
        return false;
    }

    // An entry of the innermost array or object.
    bool Entry()
    {
        if (++mOpen.back().entries <= mLimits.Entries)
            return true;
        Refuse(Refusal::ListTooLong);
        return false;
    }

    // A value, and an entry of the array it lies in; an object's entries
    // are counted by their keys. Null once the answer is refused.
    template <typename Value>
    json* Place(Value&& value)
    {
        if (!Building())
            return nullptr;
        if (++mValues > MaxValues) {
            Refuse(Refusal::TooManyValues);
            return nullptr;
        }
        if (mOpen.empty()) {
            mRoot = json(std::forward<Value>(value));
            return &mRoot;
        }
        json& container = *mOpen.back().value;
        if (!container.is_array()) {
            *mElement = json(std::forward<Value>(value));
            return mElement;
        }
        if (!Entry())
            return nullptr;
        return &container.get_ref<json::array_t&>().emplace_back(std::forward<Value>(value));
    }

    // Every callback lets the parser go on: a refusal only stops the building.
    template <typename Value>
    bool Add(Value&& value)
    {
        Place(std::forward<Value>(value));
        return true;
    }

    bool Open(json::value_t kind)
    {
        json* container = Place(kind);
        if (!container)
            return true;
        if (mOpen.size() == size_t(MaxDepth))
            Refuse(Refusal::NotValid);
        else
            mOpen.push_back({container, 0});
        return true;
    }

    bool Close()
    {
        if (Building())
            mOpen.pop_back();
        return true;
    }

    struct Container
    {
        json* value;
        size_t entries;
    };

    const Limits& mLimits;
    Refusal mRefused = Refusal::None;
    size_t mValues = 0;
    json mRoot;
    // The arrays and objects open where the parser is, outermost first; the
    // value of the last key read.
    std::vector<Container> mOpen;
    json* mElement = nullptr;
};

// One pass over the text; false when it is not JSON.
bool Read(std::string_view text, const Limits& limits, json& value, Refusal& refusal)
{
    BoundedAnswer answer(limits);
    const bool parsed = json::sax_parse(text, &answer);
    refusal = parsed ? answer.Refused() : Refusal::NotValid;
    value = refusal == Refusal::None ? answer.Take() : json(json::value_t::discarded);
    return parsed;
}

} // namespace

json Parse(std::string_view text, const Limits& limits, Refusal* refusal)
{
    json value;
    Refusal refused = Refusal::None;
    // A text that is not JSON may be so only for bytes that are not UTF-8.
    if (!Read(text, limits, value, refused)) {
        const std::string valid = ValidUtf8(text);
        if (valid != text)
            Read(valid, limits, value, refused);
    }
    if (refusal)
        *refusal = refused;
    return value;
}

} // namespace DeviceJson
