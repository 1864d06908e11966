/*
 * Pins down DeviceJson's lenient readers, its bounded parser and its dumper. ToFlag and ToInt
 * convert one JSON value and leave the output untouched when they refuse it, and the keyed readers
 * look a key up only inside an object. ReadArray hands a required count of elements to a callback.
 * Parse enforces nesting depth, entries per array or object, text length and a total count of
 * values, reports which limit failed through a Refusal out-parameter and returns a discarded
 * value. Within its limits it must build what nlohmann::json::parse builds.
 */
#include <app/device/DeviceJson.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "support/JsonSameKinds.h"

using nlohmann::json;

namespace {

// One ToFlag case: the JSON text, whether ToFlag accepts it, and the bool it should write when it
// does.
struct FlagCase
{
    const char* value;
    bool accepted;
    bool result;
};

TEST(DeviceJson, FlagTakesNumbersAndBooleans)
{
    // Any number is accepted: zero, including 0.0 and -0.0, reads false and every other number
    // true, even beyond int or 64-bit ranges. Strings, null, arrays and objects are refused.
    const FlagCase cases[] = {
        {"0", true, false},      {"1", true, true},          {"2", true, true},
        {"-1", true, true},      {"true", true, true},       {"false", true, false},
        {"0.0", true, false},    {"0.5", true, true},        {"1e300", true, true},
        {"-0.0", true, false},   {"4294967296", true, true}, {"18446744073709551615", true, true},
        {"\"1\"", false, false}, {"null", false, false},     {"[]", false, false},
        {"{}", false, false},
    };
    for (auto& test : cases) {
        // Seeded with the opposite of the expected result, so an accepted case proves ToFlag wrote
        // the field and a refused case proves it left the field alone.
        bool result = !test.result;
        EXPECT_EQ(DeviceJson::ToFlag(json::parse(test.value), result), test.accepted) << test.value;
        if (test.accepted)
            EXPECT_EQ(result, test.result) << test.value;
        else
            EXPECT_EQ(result, !test.result) << test.value << " changed the field";
    }
}

struct IntCase
{
    const char* value;
    bool accepted;
    int result;
};

TEST(DeviceJson, IntTakesWholeNumbersThatFit)
{
    // Whole numbers within 32-bit int are taken even when written as floats, such as 3.0 or
    // -2.0e1. Fractions, anything outside -2147483648..2147483647, booleans, strings, null and
    // arrays are refused. -2147483647 - 1 spells the minimum without an out-of-range int literal.
    const IntCase cases[] = {
        {"0", true, 0},
        {"-7", true, -7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"3.0", true, 3},
        {"-2.0e1", true, -20},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"4294967296", false, 0},
        {"18446744073709551615", false, 0},
        {"1e300", false, 0},
        {"3.5", false, 0},
        {"2147483647.5", false, 0},
        {"true", false, 0},
        {"\"3\"", false, 0},
        {"null", false, 0},
        {"[1]", false, 0},
    };
    for (auto& test : cases) {
        // A sentinel: a refused value must leave 12345 in place.
        int result = 12345;
        EXPECT_EQ(DeviceJson::ToInt(json::parse(test.value), result), test.accepted) << test.value;
        EXPECT_EQ(result, test.accepted ? test.result : 12345) << test.value;
    }
}

TEST(DeviceJson, KeysAreFoundOnlyInObjects)
{
    int number = 0;
    JString text = "kept";
    bool flag = false;
    EXPECT_TRUE(DeviceJson::ReadInt(json::parse(R"({"N":5})"), "N", number));
    EXPECT_EQ(number, 5);
    // Lookup is case sensitive, and an array has no keys.
    EXPECT_FALSE(DeviceJson::ReadInt(json::parse(R"({"n":5})"), "N", number));
    EXPECT_FALSE(DeviceJson::ReadInt(json::parse(R"([5])"), "N", number));
    // A text key holding a number or null is refused without touching the output, so text still
    // reads "kept" afterwards.
    EXPECT_FALSE(DeviceJson::ReadText(json::parse(R"({"T":5})"), "T", text));
    EXPECT_FALSE(DeviceJson::ReadText(json::parse(R"({"T":null})"), "T", text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(DeviceJson::ReadText(json::parse(R"({"T":"电话"})"), "T", text));
    EXPECT_EQ(text, "电话");
    // A top-level null is not an object, so ReadFlag refuses it.
    EXPECT_FALSE(DeviceJson::ReadFlag(json::parse("null"), "F", flag));
}

TEST(DeviceJson, ArrayStopsAtItsEndOrAtARefusedElement)
{
    auto object = json::parse(R"({"A":[1,2,"x",4]})");
    std::vector<int> seen;
    auto read = [&seen](const json& element, int) {
        int value = 0;
        if (!DeviceJson::ToInt(element, value))
            return false;
        seen.push_back(value);
        return true;
    };
    // ReadArray reads exactly the count asked for. With 2 it stops before "x" and succeeds; with 4
    // the callback refuses "x" and the whole read fails, though 1 and 2 were already handed over.
    EXPECT_TRUE(DeviceJson::ReadArray(object, "A", 2, read));
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    seen.clear();
    EXPECT_FALSE(DeviceJson::ReadArray(object, "A", 4, read));
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    seen.clear();
    // An array shorter than the count fails after passing on what it has. An object under the key,
    // or a missing key, fails even for a count of zero.
    EXPECT_FALSE(DeviceJson::ReadArray(json::parse(R"({"A":[1,2]})"), "A", 3, read));
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_FALSE(DeviceJson::ReadArray(json::parse(R"({"A":{"0":1}})"), "A", 1, read));
    EXPECT_FALSE(DeviceJson::ReadArray(json::parse(R"({"B":[]})"), "A", 0, read));
}

// depth opening brackets followed by as many closing ones; Nested(2) is "[[]]", nesting depth 2.
std::string Nested(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

// Joins n copies of entry with commas between open and close; Entries('[', 3, "1", ']') is
// "[1,1,1]".
std::string Entries(char open, size_t n, const std::string& entry, char close)
{
    std::string text(1, open);
    for (size_t i = 0; i < n; ++i)
        text += (i == 0 ? "" : ",") + entry;
    return text + close;
}

// An answer is read up to the nesting and the entries of its limits, and
// refused one beyond; brackets and commas inside texts count for nothing.
// The limits are written here, not read from the parser: 64 levels, 4096
// entries an array or object.
TEST(DeviceJson, ParseTakesItsLimitsAndRefusesOneBeyond)
{
    using Refusal = DeviceJson::Refusal;
    const size_t most = 4096;
    const int depth = 64;
    struct Case
    {
        const char* name;
        std::string text;
        Refusal refusal;
    };
    // Objects count toward depth as arrays do: 64 brackets around {} make 65 levels. The
    // bracket-filled text also holds an escaped quote, so the parser must follow escapes to find
    // where the text ends.
    const Case cases[] = {
        {"nested to the limit", Nested(depth), Refusal::None},
        {"nested one deeper", Nested(depth + 1), Refusal::NotValid},
        {"objects nested one deeper", std::string(size_t(depth), '[') + "{}" + std::string(size_t(depth), ']'),
         Refusal::NotValid},
        {"brackets inside a text", "[\"" + std::string(200, '[') + "\\\"[\"]", Refusal::None},
        {"an array at the limit", Entries('[', most, "1", ']'), Refusal::None},
        {"an array one longer", Entries('[', most + 1, "1", ']'), Refusal::ListTooLong},
        {"an object one larger", Entries('{', most + 1, "\"k\":1", '}'), Refusal::ListTooLong},
        {"commas inside texts", Entries('[', 2, "\"" + std::string(most + 1, ',') + "\"", ']'),
         Refusal::None},
        {"an empty array", "[[],{}]", Refusal::None},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Refusal refusal = Refusal::None;
        // {} is the default Limits: the depth and entry limits above, with no bound on texts.
        const json value = DeviceJson::Parse(test.text, {}, &refusal);
        // A refusal returns a discarded value, so is_discarded separates refusal from success.
        EXPECT_EQ(value.is_discarded(), test.refusal != Refusal::None);
        EXPECT_EQ(refusal, test.refusal);
    }
    // A list's own limit applies to every array and object of its answer.
    Refusal refusal = Refusal::None;
    // {3} lowers the entry limit to 3: three elements parse, and a fourth makes the parse
    // ListTooLong.
    EXPECT_FALSE(DeviceJson::Parse(R"({"List":["a","b","c"]})", {3}, &refusal).is_discarded());
    EXPECT_TRUE(DeviceJson::Parse(R"({"List":["a","b","c","d"]})", {3}, &refusal).is_discarded());
    EXPECT_EQ(refusal, Refusal::ListTooLong);
}

// A list's texts are bounded too, and every answer by its values; a text
// that is not JSON is refused as such, never as too long, however many
// commas or entries come before what spoils it.
TEST(DeviceJson, ParseBoundsTextsAndValuesAndTellsWhatIsNotJson)
{
    using Refusal = DeviceJson::Refusal;
    auto zeros = [](size_t n) { return Entries('[', n, "0", ']'); };
    // An array of 15 arrays of 4095 zeros and one of last zeros: 65,536
    // values for 4094.
    auto values = [&](size_t last) {
        std::string text = "[";
        for (int array = 0; array < 15; ++array)
            text += zeros(4095) + ",";
        return text + zeros(last) + "]";
    };
    struct Case
    {
        const char* name;
        std::string text;
        DeviceJson::Limits limits;
        Refusal refusal;
    };
    const Case cases[] = {
        {"a text at the limit", R"({"List":["12345"]})", {8, 5}, Refusal::None},
        {"a text one byte longer", R"({"List":["123456"]})", {8, 5}, Refusal::ListTooLong},
        {"a key one byte longer", R"({"List":[],"123456":1})", {8, 5}, Refusal::ListTooLong},
        {"an escape counts as its character", R"({"List":["1234\u00e9"]})", {8, 6}, Refusal::None},
        {"texts of any length without a bound", R"(["1234567890"])", {}, Refusal::None},
        {"values at the limit", values(4094), {}, Refusal::None},
        {"one value more", values(4095), {}, Refusal::TooManyValues},
        {"commas in a comment",
         R"({"List":["a"]} /*)" + std::string(5000, ',') + "*/",
         {8},
         Refusal::NotValid},
        {"a long list, then no end", R"({"List":[1,1,1,1,1,1,1,1,1,1,,)", {8}, Refusal::NotValid},
        {"a long text, then a stray comma", R"({"List":["1234567",]})", {8, 5}, Refusal::NotValid},
        {"deep, then no end", std::string(100, '['), {}, Refusal::NotValid},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Refusal refusal = Refusal::None;
        const json value = DeviceJson::Parse(test.text, test.limits, &refusal);
        EXPECT_EQ(refusal, test.refusal);
        EXPECT_EQ(value.is_discarded(), test.refusal != Refusal::None);
    }
}

// Within its limits an answer is built as nlohmann's own parser builds it:
// every kind of value and number, escapes, white space, and a repeated key,
// whose last value is kept.
TEST(DeviceJson, ParseBuildsWhatThePlainParserBuilds)
{
    // Brackets inside texts, empty containers, top-level scalars, white space, a repeated key,
    // numbers at double and 64-bit extremes including one past the int64 maximum, and escapes
    // including a surrogate pair.
    const char* texts[] = {
        R"({"A":[1,2,[3,{"b":"]]]"}]],"C":{}})",
        R"([])",
        R"([[[]],[],[1]])",
        R"({"k":"\"[","l":[{},{}]})",
        R"("text")",
        R"(7)",
        "null",
        " \n\t{ \"a\" : [ true , false , null ] } \r\n",
        R"({"k":1,"j":{"k":3},"k":[2]})",
        R"([0,-0,0.5,-1e-300,1.7976931348623157e308,1.0,18446744073709551615,-9223372036854775808,
            9223372036854775807,9223372036854775808])",
        R"(["\u00e9\ud83d\ude00\n\t\"\\\/","中文",""])",
        R"({"ChannelList":[{"Channel":1,"State":7,"PhoneNumber":"13800138000"}],"StorageFree":"512.3G"})",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const json plain = json::parse(text);
        // Seeded with NotValid, so a Parse that never writes the refusal fails the check.
        DeviceJson::Refusal refusal = DeviceJson::Refusal::NotValid;
        const json bounded = DeviceJson::Parse(text, {}, &refusal);
        EXPECT_EQ(refusal, DeviceJson::Refusal::None);
        EXPECT_TRUE(JsonSameKinds(bounded, plain)) << bounded.dump() << " for " << plain.dump();
    }
}

// A byte that is not UTF-8 in a text spoils that text, not the answer: it
// is read as U+FFFD, and the limits count the text as read. Outside a text
// it is no JSON.
TEST(DeviceJson, ParseReadsBytesThatAreNotUtf8AsReplacements)
{
    using Refusal = DeviceJson::Refusal;
    // U+FFFD encoded in UTF-8, three bytes.
    const std::string replaced = "\xef\xbf\xbd";
    struct Case
    {
        const char* name;
        std::string text;
        DeviceJson::Limits limits;
        Refusal refusal;
        std::string read;
    };
    // The replacement counts as its three bytes: "ab" plus the replacement is 5 bytes and fits a
    // bound of 5, while "abc" plus it is 6 and is refused. A sequence cut short becomes a single
    // replacement, not one for each byte.
    const Case cases[] = {
        {"a bad byte in a text", "{\"Name\":\"ab\xff\"}", {}, Refusal::None, "ab" + replaced},
        {"a cut sequence in a text", "{\"Name\":\"\xe4\xb8\"}", {}, Refusal::None, replaced},
        {"a replaced text at its limit", "{\"Name\":\"ab\xff\"}", {8, 5}, Refusal::None, "ab" + replaced},
        {"a replaced text past its limit", "{\"Name\":\"abc\xff\"}", {8, 5}, Refusal::ListTooLong, ""},
        {"a bad byte outside a text", "{\"Name\":\"ab\"\xff}", {}, Refusal::NotValid, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Seeded with NotValid so a success must be written by Parse.
        Refusal refusal = Refusal::NotValid;
        const json value = DeviceJson::Parse(test.text, test.limits, &refusal);
        EXPECT_EQ(refusal, test.refusal);
        if (test.refusal == Refusal::None)
            EXPECT_EQ(value.value("Name", ""), test.read);
        else
            EXPECT_TRUE(value.is_discarded());
    }
}

TEST(DeviceJson, DumpIsCompactSortedRawUtf8)
{
    json object = json::object();
    object["b"] = 1;
    object["B"] = "通道";
    object["a"] = json::array({1, 2});
    object["\xc3\xa9"] = 0;
    EXPECT_EQ(DeviceJson::Dump(object), "{\"B\":\"通道\",\"a\":[1,2],\"b\":1,\"\xc3\xa9\":0}");
}

TEST(DeviceJson, DumpReplacesInvalidUtf8)
{
    json object = json::object();
    object["Name"] = std::string("ab\xff\xfe"
                                 "c");
    std::string text;
    EXPECT_NO_THROW(text = DeviceJson::Dump(object));
    // Each invalid byte becomes its own replacement and nothing throws, whereas nlohmann's dump
    // with its default error handler throws on invalid UTF-8.
    EXPECT_EQ(text, "{\"Name\":\"ab\xef\xbf\xbd\xef\xbf\xbd"
                    "c\"}");
}

} // namespace

// A refusal's texts come from its envelope's "Error" array, texts only; a
// body that is no such envelope, or longer than an answer may be, has none.
TEST(DeviceJson, ErrorTextsComeFromTheEnvelopeOnly)
{
    const std::string envelope = R"({"Error":["Permission denied","没有权限","沒有權限"]})";
    std::string atLimit = envelope;
    // Trailing spaces pad the envelope to exactly MaxAnswerBytes and it stays valid JSON; one byte
    // more makes the body too long and it yields no texts.
    atLimit.resize(DeviceJson::MaxAnswerBytes, ' ');
    // Elements of the array that are not texts are skipped without spoiling the rest. An "Error"
    // that is a text, a top-level array, a body that is not JSON and an empty body all give none.
    const struct
    {
        const char* what;
        std::string body;
        std::vector<std::string> texts;
    } cases[] = {
        {"an envelope", envelope, {"Permission denied", "没有权限", "沒有權限"}},
        {"other elements", R"({"Error":[1,"Refused",null]})", {"Refused"}},
        {"no error array", R"({"Error":"Refused"})", {}},
        {"no object", R"(["Refused"])", {}},
        {"no JSON", "Refused", {}},
        {"empty", "", {}},
        {"as long as an answer may be", atLimit, {"Permission denied", "没有权限", "沒有權限"}},
        {"one byte longer", atLimit + " ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> texts;
        for (const JString& text : DeviceJson::ErrorTexts(c.body))
            texts.push_back(text.StdString());
        EXPECT_EQ(texts, c.texts);
    }
}
