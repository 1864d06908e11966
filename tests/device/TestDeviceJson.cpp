#include <app/device/DeviceJson.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
