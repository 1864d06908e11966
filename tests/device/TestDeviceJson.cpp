#include <app/device/DeviceJson.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <string>

using nlohmann::json;

namespace {

struct FlagCase
{
    const char* value;
    bool accepted;
    bool result;
};

TEST(DeviceJson, FlagTakesNumbersAndBooleans)
{
    const FlagCase cases[] = {
        {"0", true, false},      {"1", true, true},          {"2", true, true},
        {"-1", true, true},      {"true", true, true},       {"false", true, false},
        {"0.0", true, false},    {"0.5", true, true},        {"1e300", true, true},
        {"-0.0", true, false},   {"4294967296", true, true}, {"18446744073709551615", true, true},
        {"\"1\"", false, false}, {"null", false, false},     {"[]", false, false},
        {"{}", false, false},
    };
    for (auto& test : cases) {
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
    EXPECT_FALSE(DeviceJson::ReadInt(json::parse(R"({"n":5})"), "N", number));
    EXPECT_FALSE(DeviceJson::ReadInt(json::parse(R"([5])"), "N", number));
    EXPECT_FALSE(DeviceJson::ReadText(json::parse(R"({"T":5})"), "T", text));
    EXPECT_FALSE(DeviceJson::ReadText(json::parse(R"({"T":null})"), "T", text));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(DeviceJson::ReadText(json::parse(R"({"T":"电话"})"), "T", text));
    EXPECT_EQ(text, "电话");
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
    EXPECT_TRUE(DeviceJson::ReadArray(object, "A", 2, read));
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    seen.clear();
    EXPECT_FALSE(DeviceJson::ReadArray(object, "A", 4, read));
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    seen.clear();
    EXPECT_FALSE(DeviceJson::ReadArray(json::parse(R"({"A":[1,2]})"), "A", 3, read));
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_FALSE(DeviceJson::ReadArray(json::parse(R"({"A":{"0":1}})"), "A", 1, read));
    EXPECT_FALSE(DeviceJson::ReadArray(json::parse(R"({"B":[]})"), "A", 0, read));
}

std::string Nested(int depth)
{
    return std::string(size_t(depth), '[') + std::string(size_t(depth), ']');
}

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
    const size_t most = 4096;
    const int depth = 64;
    struct Case
    {
        const char* name;
        std::string text;
        bool taken;
        bool tooManyEntries;
    };
    const Case cases[] = {
        {"nested to the limit", Nested(depth), true, false},
        {"nested one deeper", Nested(depth + 1), false, false},
        {"objects nested one deeper",
         std::string(size_t(depth), '[') + "{}" + std::string(size_t(depth), ']'), false, false},
        {"brackets inside a text", "[\"" + std::string(200, '[') + "\\\"[\"]", true, false},
        {"an array at the limit", Entries('[', most, "1", ']'), true, false},
        {"an array one longer", Entries('[', most + 1, "1", ']'), false, true},
        {"an object one larger", Entries('{', most + 1, "\"k\":1", '}'), false, true},
        {"commas inside texts", Entries('[', 2, "\"" + std::string(most + 1, ',') + "\"", ']'), true, false},
        {"an empty array", "[[],{}]", true, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        bool tooMany = !test.tooManyEntries;
        const json value = DeviceJson::Parse(test.text, most, &tooMany);
        EXPECT_EQ(!value.is_discarded(), test.taken);
        EXPECT_EQ(tooMany, test.tooManyEntries);
    }
    // A list's own limit applies to every array and object of its answer.
    bool tooMany = false;
    EXPECT_FALSE(DeviceJson::Parse(R"({"List":["a","b","c"]})", 3, &tooMany).is_discarded());
    EXPECT_TRUE(DeviceJson::Parse(R"({"List":["a","b","c","d"]})", 3, &tooMany).is_discarded());
    EXPECT_TRUE(tooMany);
}

// Measuring agrees with the parser on the depth and the largest container.
TEST(DeviceJson, MeasureAgreesWithTheParser)
{
    const char* texts[] = {
        R"({"A":[1,2,[3,{"b":"]]]"}]],"C":{}})",
        R"([])",
        R"([[[]],[],[1]])",
        R"({"k":"\"[","l":[{},{}]})",
        R"("text")",
        R"(7)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const json value = json::parse(text);
        int depth = 0;
        size_t entries = 0;
        const std::function<void(const json&, int)> walk = [&](const json& node, int level) {
            if (!node.is_array() && !node.is_object())
                return;
            depth = std::max(depth, level + 1);
            entries = std::max(entries, node.size());
            for (const json& child : node)
                walk(child, level + 1);
        };
        walk(value, 0);
        const DeviceJson::Shape shape = DeviceJson::Measure(text);
        EXPECT_EQ(shape.Depth, depth);
        EXPECT_EQ(shape.MostEntries, entries);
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
    EXPECT_EQ(text, "{\"Name\":\"ab\xef\xbf\xbd\xef\xbf\xbd"
                    "c\"}");
}

} // namespace
