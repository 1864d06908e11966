#include <app/device/DeviceJson.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace DeviceJson {

namespace {

using nlohmann::json;

// Counts what the parser reads and builds nothing. Once a limit is passed
// it counts no more, but lets the parser go on, so that a text that is not
// JSON further on is told as such, never as too long.
class Measurer
{
public:
    explicit Measurer(const Limits& limits) : mLimits(limits) {}

    bool null() { return Value(); }
    bool boolean(bool) { return Value(); }
    bool number_integer(json::number_integer_t) { return Value(); }
    bool number_unsigned(json::number_unsigned_t) { return Value(); }
    bool number_float(json::number_float_t, const json::string_t&) { return Value(); }
    bool string(json::string_t& text) { return Text(text) && Value(); }
    bool binary(json::binary_t&) { return Value(); }
    bool start_object(size_t) { return Open(false); }
    bool key(json::string_t& text) { return Text(text) && Entry(); }
    bool end_object() { return Close(); }
    bool start_array(size_t) { return Open(true); }
    bool end_array() { return Close(); }
    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    Shape Result(bool parsed)
    {
        mShape.Valid = parsed;
        if (!parsed)
            mShape.Refused = Refusal::NotValid;
        return mShape;
    }

private:
    bool Counting() const { return mShape.Refused == Refusal::None; }

    // Every callback goes on: a refusal only stops the counting.
    bool Refuse(Refusal refusal)
    {
        mShape.Refused = refusal;
        return true;
    }

    // A value, and an entry of the array it lies in; an object's entries are
    // counted by their keys.
    bool Value()
    {
        if (!Counting())
            return true;
        if (++mShape.Values > MaxValues)
            return Refuse(Refusal::TooManyValues);
        return mOpen.empty() || !mOpen.back().array || Entry();
    }

    bool Entry()
    {
        if (!Counting())
            return true;
        const size_t entries = ++mOpen.back().entries;
        mShape.MostEntries = std::max(mShape.MostEntries, entries);
        return entries <= mLimits.Entries || Refuse(Refusal::ListTooLong);
    }

    bool Text(const json::string_t& text)
    {
        if (!Counting())
            return true;
        mShape.LongestText = std::max(mShape.LongestText, text.size());
        return text.size() <= mLimits.TextBytes || Refuse(Refusal::ListTooLong);
    }

    bool Open(bool array)
    {
        Value();
        if (!Counting())
            return true;
        mOpen.push_back({array, 0});
        mShape.Depth = std::max(mShape.Depth, int(mOpen.size()));
        return mShape.Depth <= MaxDepth || Refuse(Refusal::NotValid);
    }

    bool Close()
    {
        if (Counting())
            mOpen.pop_back();
        return true;
    }

    struct Container
    {
        bool array;
        size_t entries;
    };

    const Limits& mLimits;
    Shape mShape;
    std::vector<Container> mOpen;
};

} // namespace

Shape Measure(std::string_view text, const Limits& limits)
{
    Measurer measurer(limits);
    const bool parsed = json::sax_parse(text, &measurer);
    return measurer.Result(parsed);
}

} // namespace DeviceJson
