/*
 * Checks the key texts that start and stop recording and playback, and how BaseSettingData and
 * KeyControlSettingData read and write JSON. Settings objects are built on TestFolder(), changed
 * through Save with a full JSON value, and then queried with typed key sequences. The parse cases
 * pin down array length rules and how out-of-range JSON numbers are narrowed.
 */
#include "SettingFiles.h"

#include <app/VirtualDevice/BaseSetting.h>
#include <app/VirtualDevice/KeyControlSetting.h>

#include <gtest/gtest.h>

#include <optional>

using namespace VirtualDevice;
using json = nlohmann::json;

namespace {

// Entry i gets Enable i % 2, FileName "file" followed by i and Key "*" followed by i, so entries
// alternate between disabled and enabled and each key is unique.
json KeyControlJson(int entries)
{
    json keys = json::array();
    for (int i = 0; i < entries; ++i)
        keys.push_back(
            {{"Enable", i % 2}, {"FileName", "file" + std::to_string(i)}, {"Key", "*" + std::to_string(i)}});
    return {{"StartKey", keys}, {"StopKey", "#0#"}};
}

// Returns nullopt when the callback never ran; an empty string means it ran with an empty file
// name.
std::optional<std::string> Played(const KeyControlSetting& setting, const char* keys)
{
    std::optional<std::string> played;
    setting.PlayBackStartDetection(keys, [&](const JString& file) { played = file.StdString(); });
    return played;
}

} // namespace

TEST(KeyDetection, BaseDefaultsDetectTheKeyTexts)
{
    BaseSetting setting(TestFolder().c_str());
    struct Case
    {
        const char* keys;
        bool start;
        bool stop;
    };
    // With the defaults, the cases show ### starting and *** stopping anywhere in the text:
    // "12###3" starts, "1###***" does both, and "##" or "#*#*" does neither.
    const Case cases[] = {
        {"12###3", true, false}, {"##", false, false}, {"***", false, true},
        {"#*#*", false, false},  {"", false, false},   {"1###***", true, true},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(setting.KeyControlRecordStartDetection(item.keys), item.start) << item.keys;
        EXPECT_EQ(setting.KeyControlRecordStopDetection(item.keys), item.stop) << item.keys;
    }
}

TEST(KeyDetection, EmptyStartTextMatchesEveryInput)
{
    BaseSetting setting(TestFolder().c_str());
    json value;
    BaseSettingData::Defaults().ToJson(value);
    // Saving an empty start text makes it match every input, even an empty one.
    value["KeyRecordStart"] = "";
    bool rejected = true;
    ASSERT_TRUE(setting.Save(value, rejected));
    EXPECT_TRUE(setting.KeyControlRecordStartDetection(""));
    EXPECT_TRUE(setting.KeyControlRecordStartDetection("5"));
}

TEST(KeyDetection, KeyControlDefaults)
{
    const KeyControlSettingData data = KeyControlSettingData::Defaults();
    const char* keys[] = {"##1", "##2", "##3", "##4", "##5", "##6", "##7", "##8", "##9", "##0"};
    for (int i = 0; i < 10; ++i) {
        // The ten default keys are ##1 to ##9 and then ##0, all disabled and with no file, which
        // is why the default playback case below reports an empty file name.
        EXPECT_EQ(data.Key[i], keys[i]);
        EXPECT_EQ(data.Enable[i], 0);
        EXPECT_TRUE(data.FileName[i].IsEmpty());
    }
    EXPECT_EQ(data.StopKey, "#*#");
}

TEST(KeyDetection, PlayBackStartWithTheDefaults)
{
    KeyControlSetting setting(TestFolder().c_str());
    // ##10 holds ##1 (entry 0) before ##0 (entry 9) in entry order.
    EXPECT_EQ(Played(setting, "##10"), std::optional<std::string>(""));
    EXPECT_EQ(Played(setting, "123"), std::nullopt);
    EXPECT_EQ(Played(setting, "#*#"), std::nullopt);
}

TEST(KeyDetection, PlayBackStartTable)
{
    KeyControlSetting setting(TestFolder().c_str());
    bool rejected = true;
    ASSERT_TRUE(setting.Save(KeyControlJson(10), rejected));
    struct Case
    {
        const char* keys;
        std::optional<std::string> file;
    };
    const Case cases[] = {
        {"*0", "file0"},     // enabled 0
        {"x*1y", "file1"},   // Enable 1
        {"*9*3", "file3"},   // the lower entry wins, whatever comes first in the text
        {"*", std::nullopt}, // no whole key
        {"9*", std::nullopt},
    };
    for (const Case& item : cases)
        EXPECT_EQ(Played(setting, item.keys), item.file) << item.keys;
}

TEST(KeyDetection, PlayMayCallBackIntoTheSetting)
{
    KeyControlSetting setting(TestFolder().c_str());
    bool stop = false;
    // The callback calls back into the same setting during start detection; stop becoming true
    // shows that the nested call returns.
    setting.PlayBackStartDetection("##5#*#",
                                   [&](const JString&) { stop = setting.PlayBackStopDetection("#*#"); });
    EXPECT_TRUE(stop);
}

TEST(KeyDetection, PlayBackStopTable)
{
    KeyControlSetting setting(TestFolder().c_str());
    const std::pair<const char*, bool> cases[] = {
        {"#*#", true}, {"12#*#34", true}, {"#*", false}, {"*#*", false}};
    for (const auto& [keys, stop] : cases)
        EXPECT_EQ(setting.PlayBackStopDetection(keys), stop) << keys;
}

TEST(KeyDetection, StartKeyArrayLength)
{
    struct Case
    {
        int entries;
        bool accepted;
    };
    // StartKey needs at least ten entries; eleven are accepted, while nine or none are refused.
    const Case cases[] = {{9, false}, {10, true}, {11, true}, {0, false}};
    for (const Case& item : cases) {
        KeyControlSettingData data;
        EXPECT_EQ(data.Parse(KeyControlJson(item.entries)), item.accepted) << item.entries;
    }
    json notAnArray = KeyControlJson(10);
    notAnArray["StartKey"] = nullptr;
    KeyControlSettingData data;
    EXPECT_FALSE(data.Parse(notAnArray));
}

TEST(KeyDetection, RecordsRoundTrip)
{
    KeyControlSettingData keys;
    ASSERT_TRUE(keys.Parse(KeyControlJson(11)));
    json written;
    keys.ToJson(written);
    // Eleven entries are read, but only the first ten are written back.
    EXPECT_EQ(written, KeyControlJson(10));

    BaseSettingData base;
    // 4294967297 is 2^32 + 1 and keeps only its low 32 bits, giving 1; 3.99 is truncated to 3,
    // true becomes 1, and -1 stays signed.
    json value = {{"MinimumRecordTime", 2},     {"MaximumRecordTime", 4294967297u}, {"TimeBetweenRing", -1},
                  {"PhoneNumberMinimum", 3.99}, {"VoiceSensitivity", true},         {"DialWaitTime", 0},
                  {"ReserveSpace", 7},          {"RecyclingSpace", false},          {"SaveMissedCall", 1e20},
                  {"LeadingDigits", "0"},       {"KeyRecordStart", "*1"},           {"KeyRecordStop", "*2"}};
    ASSERT_TRUE(base.Parse(value));
    EXPECT_EQ(base.MaximumRecordTime, 1);
    EXPECT_EQ(base.TimeBetweenRing, -1);
    EXPECT_EQ(base.PhoneNumberMinimum, 3);
    EXPECT_EQ(base.VoiceSensitivity, 1);
    // The low 32 bits of 10^20, beyond the 64-bit range.
    EXPECT_EQ(base.SaveMissedCall, 1661992960);
    value["RecyclingSpace"] = nullptr;
    // A null value for a numeric field makes the whole parse fail.
    EXPECT_FALSE(BaseSettingData().Parse(value));
}

// Each key is read into its own field and written from it: every field gets
// a value of its own.
TEST(KeyDetection, BaseFieldsKeepTheirOwnValues)
{
    // Members are reached through pointers to members, so one loop can give each key a distinct
    // number (101 to 109) and show that no two keys share a field.
    const std::pair<const char*, AtomicNumber BaseSettingData::*> numbers[] = {
        {"MinimumRecordTime", &BaseSettingData::MinimumRecordTime},
        {"MaximumRecordTime", &BaseSettingData::MaximumRecordTime},
        {"TimeBetweenRing", &BaseSettingData::TimeBetweenRing},
        {"PhoneNumberMinimum", &BaseSettingData::PhoneNumberMinimum},
        {"VoiceSensitivity", &BaseSettingData::VoiceSensitivity},
        {"DialWaitTime", &BaseSettingData::DialWaitTime},
        {"ReserveSpace", &BaseSettingData::ReserveSpace},
        {"RecyclingSpace", &BaseSettingData::RecyclingSpace},
        {"SaveMissedCall", &BaseSettingData::SaveMissedCall},
    };
    const std::pair<const char*, JString BaseSettingData::*> texts[] = {
        {"LeadingDigits", &BaseSettingData::LeadingDigits},
        {"KeyRecordStart", &BaseSettingData::KeyRecordStart},
        {"KeyRecordStop", &BaseSettingData::KeyRecordStop},
    };
    json value = json::object();
    int number = 101;
    for (const auto& [key, field] : numbers)
        value[key] = number++;
    for (const auto& [key, field] : texts)
        value[key] = std::string("#") + key;
    BaseSettingData data;
    ASSERT_TRUE(data.Parse(value));
    number = 101;
    for (const auto& [key, field] : numbers)
        EXPECT_EQ((data.*field).Get(), number++) << key;
    for (const auto& [key, field] : texts)
        EXPECT_EQ((data.*field).StdString(), std::string("#") + key) << key;
    json written;
    data.ToJson(written);
    // The written JSON equals the input exactly, so each field is written under its own key.
    EXPECT_EQ(written, value);
}
