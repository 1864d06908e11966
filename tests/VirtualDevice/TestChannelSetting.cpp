/*
 * Tests the channel setting. The tests cover how ChannelSettingData parses and writes its JSON,
 * with each slot's hours and minutes packed into one Span, and how ChannelSetting saves and emits
 * Changed. They also cover how auto-reply detection picks a file from the weekday, the time, the
 * ring count and the slots. The AutoReply fixture replaces the setting's clock with mNow, so each
 * case sets the time through Reply before detection runs.
 */
#include "SettingFiles.h"
#include "WeekTime.h"

#include <app/VirtualDevice/ChannelSetting.h>

#include <gtest/gtest.h>

#include <optional>

using namespace VirtualDevice;
using json = nlohmann::json;

namespace {

// Span holds the start minute in the upper 16 bits and the end minute in the lower 16. For
// example, start 510 (8:30) and end 720 (12:00) give 510 << 16 | 720 = 33424080.
void SetSlot(ReplyTimeSlotData& slot, int start, int end, int enable, const char* file)
{
    slot.Span = int32_t((uint32_t(start) << 16) | uint32_t(end));
    slot.Enable = enable;
    slot.FileName = file;
}

class AutoReply : public testing::Test
{
protected:
    // mNow is declared before mSetting and is read by the clock only when detection runs, so each
    // test sets it first.
    AutoReply() : mSetting(TestFolder().c_str(), 0)
    {
        mSetting.SetClock([this] { return mNow; });
    }

    // Stores the plan with auto reply on and the default ring count.
    void Plan(const std::function<void(ChannelSettingData&)>& change)
    {
        // Starting from the defaults keeps every key present, so Save accepts the plan and only
        // the fields the test changes differ.
        ChannelSettingData data = ChannelSettingData::Defaults();
        data.EnableAutoReply = 1;
        change(data);
        ASSERT_TRUE(mSetting.Save(data));
    }

    // Seven rings is the fewest that answer with the default ring count, as RingCountAndSwitch
    // shows. The result is nullopt when the callback never runs, so an empty file name stays
    // distinct from no reply.
    std::optional<std::string> Reply(DateTime now, int rings = 7)
    {
        mNow = now;
        std::optional<std::string> reply;
        mSetting.AutoReplyDetection(rings, [&](const JString& file) { reply = file.StdString(); });
        return reply;
    }

    DateTime mNow;
    ChannelSetting mSetting;
};

} // namespace

TEST(ChannelSettingData, SlotPacksAndUnpacks)
{
    ChannelSettingData data;
    json value;
    ChannelSettingData::Defaults().ToJson(value);
    // 8:30 becomes 8 * 60 + 30 = 510 minutes and 12:00 becomes 720; writing the data back must
    // give the same hours and minutes.
    value["AutoReply"][2]["ReplyTimeSlot"][1].update(
        {{"StartHour", 8}, {"StartMinute", 30}, {"EndHour", 12}, {"EndMinute", 0}});
    ASSERT_TRUE(data.Parse(value));
    const ReplyTimeSlotData& slot = data.AutoReply[2].ReplyTimeSlot[1];
    EXPECT_EQ(slot.Start(), 510);
    EXPECT_EQ(slot.End(), 720);
    json written;
    data.ToJson(written);
    EXPECT_EQ(written, value);
}

// Each key is read into its own field and written from it: every number, text
// and slot time gets a value of its own.
TEST(ChannelSettingData, EveryFieldKeepsItsOwnValue)
{
    // Member pointers let one loop set every number key and a second loop check that each value
    // landed in its own field.
    const std::pair<const char*, AtomicNumber ChannelSettingData::*> numbers[] = {
        {"EnableLostWarning", &ChannelSettingData::EnableLostWarning},
        {"EnableAnnouncement", &ChannelSettingData::EnableAnnouncement},
        {"EnableAutoReply", &ChannelSettingData::EnableAutoReply},
        {"SaveAnnouncementToRecord", &ChannelSettingData::SaveAnnouncementToRecord},
        {"SaveAutoReplyToRecord", &ChannelSettingData::SaveAutoReplyToRecord},
        {"RecordCondition", &ChannelSettingData::RecordCondition},
        {"AutoReplyRingCount", &ChannelSettingData::AutoReplyRingCount},
        {"LeaveMessageMaxTime", &ChannelSettingData::LeaveMessageMaxTime},
        {"LostVoltage", &ChannelSettingData::LostVoltage},
        {"OnHookVoltage", &ChannelSettingData::OnHookVoltage},
        {"OffHookVoltage", &ChannelSettingData::OffHookVoltage},
        {"RingVoltage", &ChannelSettingData::RingVoltage},
    };
    json value;
    ChannelSettingData::Defaults().ToJson(value);
    // The numbers 201 to 212 differ per key, so a key read into the wrong field shows up as a
    // mismatch naming that key.
    int number = 201;
    for (const auto& [key, field] : numbers)
        value[key] = number++;
    value["ChannelName"] = "name";
    value["AnnouncementFileName"] = "announcement.wav";
    // Slot values are derived from the day and slot so that none repeat. Day 2, slot 1, for
    // example, starts at 3:11 (191 minutes) and ends at 14:41 (881 minutes), with file name
    // "slot7".
    for (int day = 0; day < ChannelSettingData::DayCount; ++day) {
        json& plan = value["AutoReply"][day];
        plan["AllDayLongReply"] = day % 2;
        plan["FileName"] = "day" + std::to_string(day);
        for (int slot = 0; slot < AutoReplyData::SlotCount; ++slot)
            plan["ReplyTimeSlot"][slot] = {
                {"StartHour", day + 1},       {"StartMinute", 10 + slot},
                {"EndHour", 12 + day},        {"EndMinute", 40 + slot},
                {"Enable", (day + slot) % 2}, {"FileName", "slot" + std::to_string(day * 3 + slot)}};
    }
    ChannelSettingData data;
    ASSERT_TRUE(data.Parse(value));
    number = 201;
    for (const auto& [key, field] : numbers)
        EXPECT_EQ((data.*field).Get(), number++) << key;
    EXPECT_EQ(data.ChannelName, "name");
    EXPECT_EQ(data.AnnouncementFileName, "announcement.wav");
    for (int day = 0; day < ChannelSettingData::DayCount; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(data.AutoReply[day].AllDayLongReply.Get(), day % 2);
        EXPECT_EQ(data.AutoReply[day].FileName.StdString(), "day" + std::to_string(day));
        for (int slot = 0; slot < AutoReplyData::SlotCount; ++slot) {
            const ReplyTimeSlotData& read = data.AutoReply[day].ReplyTimeSlot[slot];
            EXPECT_EQ(read.Start(), (day + 1) * 60 + 10 + slot);
            EXPECT_EQ(read.End(), (12 + day) * 60 + 40 + slot);
            EXPECT_EQ(read.Enable.Get(), (day + slot) % 2);
            EXPECT_EQ(read.FileName.StdString(), "slot" + std::to_string(day * 3 + slot));
        }
    }
    json written;
    data.ToJson(written);
    EXPECT_EQ(written, value);
}

TEST(ChannelSettingData, OutOfRangeTimesPackAsGiven)
{
    struct Case
    {
        json startHour, startMinute, endHour, endMinute;
        uint32_t span;
    };
    // Times are not range-checked: a fractional number truncates and true counts as 1. An end
    // beyond 65535 minutes or below zero spills into the start's bits, since the halves are ORed
    // unmasked. For example, 1200 hours is 72000, and -1 hour is -60 as unsigned. In the last
    // case, 1.9 h and 30.5 m give 90, and true h and false m give 60.
    const Case cases[] = {
        {25, 75, 0, 0, uint32_t(25 * 60 + 75) << 16},
        {0, 0, 1200, 0, 72000u},                     // the end reaches into the upper half
        {0, 0, -1, 0, uint32_t(-60)},                // so does a negative end
        {1.9, 30.5, true, false, (90u << 16) | 60u}, // fractions and flags convert
    };
    for (const Case& item : cases) {
        json value;
        ChannelSettingData::Defaults().ToJson(value);
        value["AutoReply"][0]["ReplyTimeSlot"][0].update({{"StartHour", item.startHour},
                                                          {"StartMinute", item.startMinute},
                                                          {"EndHour", item.endHour},
                                                          {"EndMinute", item.endMinute}});
        ChannelSettingData data;
        ASSERT_TRUE(data.Parse(value));
        EXPECT_EQ(uint32_t(data.AutoReply[0].ReplyTimeSlot[0].Span.Get()), item.span);
    }
}

TEST(ChannelSettingData, IncompleteJsonFails)
{
    // Each change either removes one required part or gives it the wrong type, and Parse must
    // reject each one.
    const std::function<void(json&)> breaks[] = {
        [](json& value) { value["AutoReply"].erase(6); },
        [](json& value) { value["AutoReply"][4]["ReplyTimeSlot"][2].erase("EndMinute"); },
        [](json& value) { value["AutoReply"][1]["ReplyTimeSlot"].erase(2); },
        [](json& value) { value["AutoReply"][0]["FileName"] = 3; },
        [](json& value) { value["AutoReply"][3] = "day"; },
        [](json& value) { value.erase("RingVoltage"); },
        [](json& value) { value["ChannelName"] = nullptr; },
    };
    for (const auto& change : breaks) {
        json value;
        ChannelSettingData::Defaults().ToJson(value);
        change(value);
        ChannelSettingData data;
        EXPECT_FALSE(data.Parse(value)) << value.dump();
    }
    json value;
    ChannelSettingData::Defaults().ToJson(value);
    // An eighth day is accepted, so only a short plan fails.
    value["AutoReply"].push_back(value["AutoReply"][0]);
    EXPECT_TRUE(ChannelSettingData().Parse(value));
}

TEST(ChannelSetting, RejectedSaveOfAShortPlan)
{
    ChannelSetting setting(TestFolder().c_str(), 5);
    int emitted = -1;
    // With DirectConnection the handler runs inside Save, so emitted can be checked right after
    // each save. Changed carries the channel number passed to the constructor.
    setting.Changed.Connect([&](int channel) { emitted = channel; }, DirectConnection);
    json value;
    ChannelSettingData::Defaults().ToJson(value);
    value["AutoReply"].erase(0);
    bool rejected = false;
    // A rejected save leaves emitted at -1, so Changed fires only when a save succeeds.
    EXPECT_FALSE(setting.Save(value, rejected));
    EXPECT_TRUE(rejected);
    EXPECT_EQ(emitted, -1);
    ChannelSettingData::Defaults().ToJson(value);
    ASSERT_TRUE(setting.Save(value, rejected));
    EXPECT_EQ(emitted, 5);
}

TEST_F(AutoReply, SlotEndsAreInclusive)
{
    Plan([](ChannelSettingData& data) {
        SetSlot(data.AutoReply[1].ReplyTimeSlot[0], 510, 720, 1, "morning");
    });
    // The slot covers 510 to 720 minutes on day 1. At 12:00:59 it still answers, so seconds are
    // ignored and the end minute counts. 12:01, 8:29 and the same times on other days do not
    // answer.
    const std::pair<DateTime, bool> cases[] = {
        {At(1, 8, 30), true},  {At(1, 12, 0), true},  {At(1, 12, 0, 59), true}, {At(1, 10, 0), true},
        {At(1, 8, 29), false}, {At(1, 12, 1), false}, {At(2, 9, 0), false},     {At(0, 9, 0), false},
    };
    for (const auto& [time, answers] : cases) {
        EXPECT_EQ(Reply(time), answers ? std::optional<std::string>("morning") : std::nullopt)
            << time.tm_wday << " " << time.tm_hour << ":" << time.tm_min;
    }
}

TEST_F(AutoReply, SlotAcrossMidnightNeverAnswers)
{
    Plan([](ChannelSettingData& data) {
        // The start is 1320 and the end is 120, so no minute lies in the slot, not even at either
        // bound.
        SetSlot(data.AutoReply[3].ReplyTimeSlot[0], 22 * 60, 2 * 60, 1, "night");
    });
    for (DateTime time : {At(3, 23, 0), At(3, 1, 0), At(3, 22, 0), At(3, 2, 0)})
        EXPECT_EQ(Reply(time), std::nullopt);
}

TEST_F(AutoReply, RingCountAndSwitch)
{
    Plan([](ChannelSettingData& data) {
        data.AutoReply[4].AllDayLongReply = 1;
        data.AutoReply[4].FileName = "all day";
    });
    // Seven or more rings answer the all-day plan; six rings or a negative count do not.
    const std::pair<int, bool> rings[] = {{6, false}, {7, true}, {8, true}, {-1, false}};
    for (const auto& [count, answers] : rings)
        EXPECT_EQ(Reply(At(4, 3, 0), count).has_value(), answers) << count;

    // Record gives back the stored plan. Turning EnableAutoReply off stops every reply, even at
    // 100 rings.
    ChannelSettingData data = mSetting.Record();
    data.EnableAutoReply = 0;
    ASSERT_TRUE(mSetting.Save(data));
    EXPECT_EQ(Reply(At(4, 3, 0), 100), std::nullopt);
}

TEST_F(AutoReply, AllDayWithEmptyFileRepliesEmpty)
{
    Plan([](ChannelSettingData& data) {
        data.AutoReply[0].AllDayLongReply = 1;
        SetSlot(data.AutoReply[0].ReplyTimeSlot[0], 0, 1439, 1, "slot");
    });
    // Sunday is entry 0; the all-day plan comes before the slots.
    EXPECT_EQ(Reply(At(0, 12, 0)), std::optional<std::string>(""));
    // Day 6 keeps the default plan, which gives no reply.
    EXPECT_EQ(Reply(At(6, 12, 0)), std::nullopt);
}

TEST_F(AutoReply, FirstEnabledMatchingSlotAnswers)
{
    // Slots are tried in order and the disabled one is skipped. At 9:30 the second and third both
    // match and the second wins; at 11:30 and 8:00 only the third covers the time.
    Plan([](ChannelSettingData& data) {
        auto& slots = data.AutoReply[2].ReplyTimeSlot;
        SetSlot(slots[0], 9 * 60, 10 * 60, 0, "disabled");
        SetSlot(slots[1], 9 * 60, 11 * 60, 1, "second");
        SetSlot(slots[2], 8 * 60, 12 * 60, 1, "third");
    });
    const std::pair<DateTime, const char*> cases[] = {
        {At(2, 9, 30), "second"}, {At(2, 11, 30), "third"}, {At(2, 8, 0), "third"}};
    for (const auto& [time, file] : cases)
        EXPECT_EQ(Reply(time), std::optional<std::string>(file));
}

TEST_F(AutoReply, ReplyMayCallBackIntoTheSetting)
{
    Plan([](ChannelSettingData& data) { data.AutoReply[5].AllDayLongReply = 1; });
    mNow = At(5, 0, 0);
    int nested = 0;
    // The inner detection runs from inside the outer callback, so the test passes only if
    // detection neither blocks nor skips a call made from its own reply; the inner reply must
    // arrive exactly once.
    mSetting.AutoReplyDetection(
        7, [&](const JString&) { mSetting.AutoReplyDetection(7, [&](const JString&) { ++nested; }); });
    EXPECT_EQ(nested, 1);
}
