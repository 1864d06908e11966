/*
 * Runs the same typed tests over seven setting record types: golden-file round trips through
 * ToJson, DeviceJson::Dump and Read; refusal of missing, mistyped or non-object input; tolerance
 * of unknown keys and extra array elements; and empty defaults. Sample<T> supplies each type's
 * golden file name and a record with every field set. Further tests pin down flag reading, partial
 * reads that fail, the day-major time-slot layout and NtpSettingData's time-zone table.
 */
#include <app/device/BaseSettingData.h>
#include <app/device/ChannelSettingData.h>
#include <app/device/DeviceJson.h>
#include <app/device/KeyControlSettingData.h>
#include <app/device/NetworkSettingData.h>
#include <app/device/NtpSettingData.h>
#include <app/device/RecordTimingSettingData.h>
#include <app/device/ScheduledRestartSettingData.h>

#include "JsonFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <climits>

using nlohmann::json;

namespace {

// NtpSettingData's writer fills an out object and reports success, unlike the others, which return
// the object. This non-template overload is chosen for it before the template.
json ToJson(const NtpSettingData& record)
{
    json object;
    EXPECT_TRUE(record.ToJson(object));
    return object;
}

template <typename Record> json ToJson(const Record& record)
{
    return record.ToJson();
}

// Only the types specialised below have a sample, so any other type in SettingRecords fails to
// compile.
template <typename Record> struct Sample;

template <> struct Sample<BaseSettingData>
{
    static constexpr const char* File = "BaseSettingData.json";
    static BaseSettingData Make()
    {
        BaseSettingData record;
        record.MinimumRecordTime = 3;
        record.MaximumRecordTime = 7200;
        record.TimeBetweenRing = 6;
        // The extreme integers and the quote, backslash and Chinese text in the keys must all
        // survive the round trip.
        record.PhoneNumberMinimum = -1;
        record.DialWaitTime = INT_MAX;
        record.VoiceSensitivity = 4;
        record.ReserveSpace = INT_MIN;
        record.RecyclingSpace = true;
        record.LeadingDigits = "9,0";
        record.KeyRecordStart = "*1\"";
        record.KeyRecordStop = "#2\\录音";
        return record;
    }
};

template <> struct Sample<NtpSettingData>
{
    static constexpr const char* File = "NtpSettingData.json";
    static NtpSettingData Make()
    {
        NtpSettingData record;
        record.NTP_Server1 = "ntp.example";
        record.NTP_Server2 = "时间.example";
        // 25 is an index into TimeZoneList, which gives "+08:00" (see 957).
        record.TimeZone = 25;
        record.AutoSync = true;
        return record;
    }
};

template <> struct Sample<ChannelSettingData>
{
    static constexpr const char* File = "ChannelSettingData.json";
    static ChannelSettingData Make()
    {
        ChannelSettingData record;
        record.ChannelName = "前台 Reception";
        record.AnnouncementFileName = "welcome.wav";
        record.LostVoltage = 3;
        record.OffHookVoltage = 8;
        record.OnHookVoltage = 48;
        record.RingVoltage = 90;
        record.RecordCondition = 2;
        record.LeaveMessageMaxTime = 60;
        record.AutoReplyRingCount = 7;
        record.EnableAutoReply = true;
        record.SaveAnnouncementToRecord = true;
        // Every day and slot gets different values, so an entry read into the wrong place shows
        // up.
        for (int day = 0; day < ChannelSettingData::DayCount; ++day) {
            auto& reply = record.AutoReply[day];
            reply.FileName = JString::Format("day%d.wav", day);
            reply.AllDayLongReply = day % 2 == 1;
            for (int slot = 0; slot < AutoReplyData::SlotCount; ++slot) {
                auto& period = reply.ReplyTimeSlot[slot];
                period.FileName = JString::Format("回复%d-%d.wav", day, slot);
                period.StartHour = day + slot;
                period.StartMinute = 10 * slot;
                period.EndHour = 12 + day;
                period.EndMinute = 59 - slot;
                period.Enable = (day + slot) % 2 == 0;
            }
        }
        return record;
    }
};

template <> struct Sample<KeyControlSettingData>
{
    static constexpr const char* File = "KeyControlSettingData.json";
    static KeyControlSettingData Make()
    {
        KeyControlSettingData record;
        record.StopKey = "#";
        for (int index = 0; index < KeyControlSettingData::StartKeyCount; ++index) {
            record.StartKey[index].Enable = index % 3 == 0;
            record.StartKey[index].Key = JString::Format("*%d", index);
            record.StartKey[index].FileName = JString::Format("按键%d.wav", index);
        }
        return record;
    }
};

template <> struct Sample<NetworkSettingData>
{
    static constexpr const char* File = "NetworkSettingData.json";
    static NetworkSettingData Make()
    {
        NetworkSettingData record;
        record.IP = "192.168.1.20";
        record.Mask = "255.255.255.0";
        record.Gateway = "192.168.1.1";
        record.DNS = "192.168.1.2";
        record.MAC = "00:1A:2B:3C:4D:5E";
        record.Port = 8080;
        record.Mode = 1;
        record.EnableCloud = true;
        return record;
    }
};

template <> struct Sample<RecordTimingSettingData>
{
    static constexpr const char* File = "RecordTimingSettingData.json";
    static RecordTimingSettingData Make()
    {
        RecordTimingSettingData record;
        record.Enable = true;
        record.Mode = 2;
        for (int index = 0; index < 21; ++index) {
            // The 21 entries cover 7 days of 3 slots: index / 3 picks the day and index % 3 the
            // slot. For example, index 4 is TimeSlot[1][1].
            auto& slot = record.TimeSlot[index / 3][index % 3];
            slot.Enable = index % 2 == 0;
            slot.StartHour = index;
            slot.StartMinute = (index * 7) % 60;
            slot.StopHour = (index + 1) % 24;
            slot.StopMinute = (index * 11) % 60;
        }
        return record;
    }
};

template <> struct Sample<ScheduledRestartSettingData>
{
    static constexpr const char* File = "ScheduledRestartSettingData.json";
    static ScheduledRestartSettingData Make()
    {
        ScheduledRestartSettingData record;
        record.Enable = true;
        record.Week[0] = record.Week[2] = record.Week[5] = true;
        record.RestarHour = 3;
        record.RestarMinute = 30;
        return record;
    }
};

template <typename Record> class SettingRecord : public testing::Test
{
};

using SettingRecords =
    testing::Types<BaseSettingData, NtpSettingData, ChannelSettingData, KeyControlSettingData,
                   NetworkSettingData, RecordTimingSettingData, ScheduledRestartSettingData>;
TYPED_TEST_SUITE(SettingRecord, SettingRecords);

TYPED_TEST(SettingRecord, MatchesGoldenFileBothWays)
{
    auto path = std::string("tests/device/data/") + Sample<TypeParam>::File;
    auto golden = ReadTextFile(path);
    ASSERT_FALSE(golden.empty()) << path;
    // The golden text must equal RunJqCompactSorted's output for the same file, so Dump must
    // produce exactly that compact, key-sorted form.
    EXPECT_EQ(golden, RunJqCompactSorted(path));
    EXPECT_EQ(golden.find("\\u"), std::string::npos) << "text must travel as raw UTF-8";

    auto sample = Sample<TypeParam>::Make();
    // The checks run both ways: the sample writes the golden text, reading the golden text gives
    // the sample, and writing what was read gives the golden text again.
    EXPECT_EQ(DeviceJson::Dump(ToJson(sample)), golden);

    TypeParam read;
    ASSERT_TRUE(read.Read(json::parse(golden)));
    EXPECT_EQ(read, sample);
    EXPECT_EQ(DeviceJson::Dump(ToJson(read)), golden);
}

// Every value that the writer puts out is one the reader needs, with its kind.
TYPED_TEST(SettingRecord, RefusesAnyMissingOrMistypedValue)
{
    auto full = ToJson(Sample<TypeParam>::Make());
    // flatten gives one JSON pointer per leaf, such as "/TimeSlot/4/StartHour", and each one is
    // spoiled in two ways in turn.
    auto flat = full.flatten();
    for (auto& [path, leaf] : flat.items()) {
        json::json_pointer pointer(path);
        json mistyped = full;
        // Replacing the leaf with an empty object gives it the wrong kind.
        mistyped[pointer] = json::object();
        TypeParam record;
        EXPECT_FALSE(record.Read(mistyped)) << path << " as an object";

        json missing = full;
        auto& parent = missing[pointer.parent_pointer()];
        // An array element is removed by index, so an array one element short must be refused too.
        if (parent.is_object())
            parent.erase(pointer.back());
        else
            parent.erase(std::stoul(pointer.back()));
        EXPECT_FALSE(record.Read(missing)) << path << " removed";
    }
}

// Recursing first and appending afterwards gives every object an "Unknown" key and every non-empty
// array a copy of its last element, and the copy already carries those keys.
void AddUnknownKeysAndElements(json& value)
{
    if (value.is_object()) {
        for (auto& member : value)
            AddUnknownKeysAndElements(member);
        value["Unknown"] = "x";
    } else if (value.is_array() && !value.empty()) {
        for (auto& element : value)
            AddUnknownKeysAndElements(element);
        value.push_back(value.back());
    }
}

TYPED_TEST(SettingRecord, IgnoresUnknownKeysAndFurtherElements)
{
    auto sample = Sample<TypeParam>::Make();
    auto full = ToJson(sample);
    AddUnknownKeysAndElements(full);
    TypeParam record;
    ASSERT_TRUE(record.Read(full)) << full.dump();
    EXPECT_EQ(record, sample);
}

TYPED_TEST(SettingRecord, RefusesNonObjects)
{
    // Each top-level JSON kind other than an object must be refused.
    for (auto* text : {"null", "[]", "5", "\"text\"", "true"}) {
        TypeParam record;
        EXPECT_FALSE(record.Read(json::parse(text))) << text;
    }
}

TYPED_TEST(SettingRecord, NewRecordIsEmpty)
{
    auto flat = ToJson(TypeParam()).flatten();
    for (auto& [path, leaf] : flat.items()) {
        // TimeZone is written as text, and a new record's index 0 is "-12:00" in TimeZoneList.
        if (path == "/TimeZone")
            EXPECT_EQ(leaf, "-12:00");
        else
            EXPECT_TRUE(leaf == 0 || leaf == "") << path << " = " << leaf;
    }
}

TEST(SettingData, WriterNeverThrowsOnInvalidUtf8)
{
    ChannelSettingData record;
    // "line" ends in a cut UTF-8 lead byte, and \xff is never valid UTF-8. Dump must write U+FFFD
    // (EF BF BD) instead of throwing.
    record.ChannelName = JString(std::string("line\xc3"));
    record.AutoReply[6].ReplyTimeSlot[2].FileName = JString(std::string("\xff.wav"));
    std::string text;
    ASSERT_NO_THROW(text = DeviceJson::Dump(record.ToJson()));
    EXPECT_NE(text.find("\"ChannelName\":\"line\xef\xbf\xbd\""), std::string::npos);
    EXPECT_TRUE(json::accept(text));
}

struct FlagReadCase
{
    const char* value;
    bool stored;
};

TEST(SettingData, AnyNonZeroFlagIsTrueAndWrittenAsOne)
{
    // Any non-zero number or true reads as true and is written back as 1. 0 and false read as
    // false.
    const FlagReadCase cases[] = {{"2", true}, {"-1", true}, {"true", true}, {"0", false}, {"false", false}};
    for (auto& test : cases) {
        auto object = Sample<BaseSettingData>::Make().ToJson();
        object["RecyclingSpace"] = json::parse(test.value);
        BaseSettingData record;
        ASSERT_TRUE(record.Read(object)) << test.value;
        EXPECT_EQ(record.RecyclingSpace, test.stored) << test.value;
        EXPECT_EQ(record.ToJson()["RecyclingSpace"], test.stored ? 1 : 0) << test.value;
    }
}

// A record's flags cannot all differ in one sample: each is set alone, and
// travels under its own key alone, both ways.
TEST(SettingData, EachChannelFlagTravelsUnderItsOwnKey)
{
    // Member pointers pair each key with its field, so the loops can set one flag and check all
    // the others.
    const std::pair<const char*, bool ChannelSettingData::*> flags[] = {
        {"EnableAnnouncement", &ChannelSettingData::EnableAnnouncement},
        {"EnableAutoReply", &ChannelSettingData::EnableAutoReply},
        {"EnableLostWarning", &ChannelSettingData::EnableLostWarning},
        {"SaveAnnouncementToRecord", &ChannelSettingData::SaveAnnouncementToRecord},
        {"SaveAutoReplyToRecord", &ChannelSettingData::SaveAutoReplyToRecord},
    };
    for (const auto& [key, field] : flags) {
        SCOPED_TRACE(key);
        ChannelSettingData record;
        record.*field = true;
        const json written = record.ToJson();
        for (const auto& [other, unused] : flags)
            EXPECT_EQ(written[other], other == key ? 1 : 0) << other;
        ChannelSettingData read;
        ASSERT_TRUE(read.Read(written));
        for (const auto& [other, otherField] : flags)
            EXPECT_EQ(read.*otherField, other == key) << other;
    }
}

TEST(SettingData, FailedReadKeepsTheFieldsReadBefore)
{
    auto base = Sample<BaseSettingData>::Make().ToJson();
    // Read fails without VoiceSensitivity, but the record keeps every other sample value, and
    // VoiceSensitivity stays 0.
    base.erase("VoiceSensitivity");
    BaseSettingData baseRecord;
    EXPECT_FALSE(baseRecord.Read(base));
    auto expected = Sample<BaseSettingData>::Make();
    expected.VoiceSensitivity = 0;
    EXPECT_EQ(baseRecord, expected);

    auto ntp = ToJson(Sample<NtpSettingData>::Make());
    // A number where the zone's text belongs makes Read fail. AutoSync is already stored, and
    // TimeZone keeps its default of 0.
    ntp["TimeZone"] = 25;
    NtpSettingData ntpRecord;
    EXPECT_FALSE(ntpRecord.Read(ntp));
    EXPECT_TRUE(ntpRecord.AutoSync);
    EXPECT_EQ(ntpRecord.TimeZone, 0);

    auto restart = Sample<ScheduledRestartSettingData>::Make().ToJson();
    // A three-element Week stores all three, setting Week[1], which the sample left false, then
    // fails. Week[3] is untouched, and RestarMinute is still read.
    restart["Week"] = json::array({1, 1, 1});
    ScheduledRestartSettingData restartRecord;
    EXPECT_FALSE(restartRecord.Read(restart));
    EXPECT_EQ(restartRecord.RestarMinute, 30);
    EXPECT_TRUE(restartRecord.Week[0] && restartRecord.Week[1] && restartRecord.Week[2]);
    EXPECT_FALSE(restartRecord.Week[3]);
}

TEST(SettingData, NineStartKeysFailAfterStoringThem)
{
    auto object = Sample<KeyControlSettingData>::Make().ToJson();
    // Nine elements remain: keys 0 to 8 are stored before Read fails, and StartKey[9] keeps its
    // earlier value.
    object["StartKey"].erase(9);
    KeyControlSettingData record;
    record.StartKey[9].Key = "untouched";
    EXPECT_FALSE(record.Read(object));
    EXPECT_EQ(record.StopKey, "#");
    EXPECT_EQ(record.StartKey[8].FileName, "按键8.wav");
    EXPECT_EQ(record.StartKey[9].Key, "untouched");
}

TEST(SettingData, TimeSlotArrayIsDayMajor)
{
    auto object = RecordTimingSettingData().ToJson();
    // The flat index is day * 3 + slot: 4 is day 1, slot 1, and 20 is day 6, slot 2.
    object["TimeSlot"][4]["StartHour"] = 14;
    object["TimeSlot"][20]["StopMinute"] = 20;
    RecordTimingSettingData record;
    ASSERT_TRUE(record.Read(object));
    EXPECT_EQ(record.TimeSlot[1][1].StartHour, 14);
    EXPECT_EQ(record.TimeSlot[6][2].StopMinute, 20);
    EXPECT_EQ(record.ToJson(), object);
}

TEST(NtpSettingData, TableRows)
{
    EXPECT_STREQ(NtpSettingData::TimeZoneList[0], "-12:00");
    EXPECT_STREQ(NtpSettingData::TimeZoneList[12], "+00:00");
    EXPECT_STREQ(NtpSettingData::TimeZoneList[25], "+08:00");
    EXPECT_STREQ(NtpSettingData::TimeZoneList[32], "+12:00");
    // Each listed text must map back to its own index. The misses below show that matching is
    // exact: no leading zero can be dropped, no trailing space is allowed, and zones outside the
    // table give -1.
    for (int index = 0; index < NtpSettingData::TimeZoneCount; ++index)
        EXPECT_EQ(NtpSettingData::TimeZoneIndex(NtpSettingData::TimeZoneList[index]), index);
    for (auto* text : {"-03:30", "+8:00", "+08:00 ", "+13:00", "", "UTC"})
        EXPECT_EQ(NtpSettingData::TimeZoneIndex(text), -1) << text;
}

TEST(NtpSettingData, UnlistedZoneGoesBackUnchanged)
{
    // An empty zone, as some devices report, is an unlisted one too.
    for (const char* zone : {"", "-03:30"}) {
        auto object = ToJson(Sample<NtpSettingData>::Make());
        // An unlisted zone reads as index -1. Its text is kept in TimeZoneText and written back
        // unchanged.
        object["TimeZone"] = zone;
        NtpSettingData record;
        ASSERT_TRUE(record.Read(object)) << zone;
        EXPECT_EQ(record.TimeZone, -1) << zone;
        EXPECT_EQ(record.TimeZoneText, zone);
        EXPECT_EQ(ToJson(record), object) << zone;
    }
    auto object = ToJson(Sample<NtpSettingData>::Make());
    object["TimeZone"] = "-03:30";
    NtpSettingData record;
    ASSERT_TRUE(record.Read(object));

    // Once an index is set, it is written instead of the kept text.
    record.TimeZone = 12;
    EXPECT_EQ(ToJson(record)["TimeZone"], "+00:00");

    object["TimeZone"] = "+09:30";
    ASSERT_TRUE(record.Read(object));
    EXPECT_EQ(record.TimeZone, 28);
    // Reading a listed zone, "+09:30" at index 28, clears the text kept from the earlier read.
    EXPECT_EQ(record.TimeZoneText, "");
}

TEST(NtpSettingData, WriterRefusesIndexesOutsideTheTable)
{
    struct Case
    {
        int index;
        const char* kept;
    };
    // Index 32 is the last row, so 33 and beyond, -2 and INT_MIN are refused whether or not a kept
    // text is set. The writer then returns false and leaves the object as it was.
    const Case cases[] = {{33, ""}, {100, "-03:30"}, {-2, "-03:30"}, {INT_MIN, ""}};
    for (auto& test : cases) {
        auto record = Sample<NtpSettingData>::Make();
        record.TimeZone = test.index;
        record.TimeZoneText = test.kept;
        json object = "untouched";
        EXPECT_FALSE(record.ToJson(object)) << test.index;
        EXPECT_EQ(object, "untouched");
    }
}

} // namespace
