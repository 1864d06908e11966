/*
 * Checks the recording timetable: 21 time slots, an enable flag and a mode decide whether
 * recording is allowed at a given DateTime and whether a timed recording is due. The fixture gives
 * the setting a clock that returns mNow, so TimedRecordingHit sees a chosen moment while
 * AllowRecording takes the moment as an argument. The cases are consistent with three slots per
 * weekday, so Monday starts at slot 3 and weekday 6 ends at slot 20.
 */
#include "SettingFiles.h"
#include "WeekTime.h"

#include <app/VirtualDevice/RecordTimingSetting.h>

#include <gtest/gtest.h>

using namespace VirtualDevice;
using json = nlohmann::json;

namespace {

// Weekdays are tm_wday values, with Sunday as 0.
constexpr int Sunday = 0;
constexpr int Monday = 1;

// Taking json values lets cases pass booleans, fractions and numbers above 255.
json SlotJson(int enable, json startHour, json startMinute, json stopHour, json stopMinute)
{
    return {{"Enable", enable},
            {"StartHour", startHour},
            {"StartMinute", startMinute},
            {"StopHour", stopHour},
            {"StopMinute", stopMinute}};
}

// The timetable with one slot set and every other slot disabled at 00:00.
json TimetableJson(int enable, int mode, int slot, const json& slotJson)
{
    json value;
    RecordTimingSettingData::Defaults().ToJson(value);
    value["Enable"] = enable;
    value["Mode"] = mode;
    value["TimeSlot"][slot] = slotJson;
    return value;
}

class RecordTiming : public testing::Test
{
protected:
    RecordTiming() : mSetting(TestFolder().c_str())
    {
        // The clock is injected so that TimedRecordingHit evaluates mNow instead of the real time.
        mSetting.SetClock([this] { return mNow; });
    }

    void Store(const json& value)
    {
        bool rejected = true;
        // ASSERT_TRUE inside a helper returns only from the helper, so a failed Save does not stop
        // the calling test.
        ASSERT_TRUE(mSetting.Save(value, rejected));
    }

    bool TimedHitAt(DateTime now)
    {
        mNow = now;
        return mSetting.TimedRecordingHit();
    }

    DateTime mNow;
    RecordTimingSetting mSetting;
};

struct Moment
{
    DateTime time;
    bool covered;
};

// Monday's first slot (slot 3) from 08:00 to 17:00.
const Moment MondayMoments[] = {
    {At(Monday, 8, 0), true},   {At(Monday, 17, 0), true},  {At(Monday, 17, 0, 59), true},
    {At(Monday, 12, 30), true}, {At(Monday, 7, 59), false}, {At(Monday, 17, 1), false},
    {At(Sunday, 8, 0), false},  {At(Sunday, 12, 0), false}, {At(2, 12, 0), false},
};

} // namespace

TEST_F(RecordTiming, DisabledAllowsAlwaysAndNeverTimes)
{
    Store(TimetableJson(0, 2, 3, SlotJson(1, 8, 0, 17, 0)));
    for (const Moment& moment : MondayMoments) {
        // With the timetable disabled, recording is always allowed and a timed recording is never
        // due.
        EXPECT_TRUE(mSetting.AllowRecording(moment.time));
        EXPECT_FALSE(TimedHitAt(moment.time));
    }
}

TEST_F(RecordTiming, ModesOverMondaysSlot)
{
    for (int mode : {0, 1, 2, 3, -1}) {
        Store(TimetableJson(1, mode, 3, SlotJson(1, 8, 0, 17, 0)));
        for (const Moment& moment : MondayMoments) {
            // Mode 0 allows recording only inside a slot and mode 1 only outside; modes 2, 3 and
            // -1 always allow it, and only mode 2 reports a timed hit, and only inside a slot.
            const bool allowed = mode == 0 ? moment.covered : mode == 1 ? !moment.covered : true;
            EXPECT_EQ(mSetting.AllowRecording(moment.time), allowed)
                << "mode " << mode << " day " << moment.time.tm_wday << " " << moment.time.tm_hour << ":"
                << moment.time.tm_min;
            EXPECT_EQ(TimedHitAt(moment.time), mode == 2 && moment.covered) << "mode " << mode;
        }
    }
}

TEST_F(RecordTiming, SlotCoverage)
{
    struct Case
    {
        json slot;
        DateTime time;
        bool covered;
    };
    // 00:00 to 00:00 covers just that minute, a slot whose start is after its stop such as 22:00
    // to 02:00 covers nothing, hour 25 never matches, and true, 8.9 and 0.5 are read as 1, 8 and
    // 0.
    const Case cases[] = {
        {SlotJson(1, 0, 0, 0, 0), At(Sunday, 0, 0, 59), true},
        {SlotJson(1, 0, 0, 0, 0), At(Sunday, 0, 1), false},
        {SlotJson(1, 22, 0, 2, 0), At(Sunday, 23, 0), false},
        {SlotJson(1, 22, 0, 2, 0), At(Sunday, 1, 0), false},
        {SlotJson(1, 25, 0, 23, 59), At(Sunday, 23, 59), false},
        {SlotJson(0, 0, 0, 23, 59), At(Sunday, 12, 0), false},
        {SlotJson(true, 8.9, 0, 9, 0.5), At(Sunday, 8, 0), true},
        // Only the low 8 bits are kept: 300 becomes 44, 264 becomes 8.
        {SlotJson(1, 300, 0, 23, 59), At(Sunday, 23, 59), false},
        {SlotJson(1, 264, 0, 9, 0), At(Sunday, 8, 30), true},
    };
    for (const Case& item : cases) {
        Store(TimetableJson(1, 0, 0, item.slot));
        EXPECT_EQ(mSetting.AllowRecording(item.time), item.covered) << item.slot.dump();
    }
}

TEST_F(RecordTiming, ForeignWeekdayHasNoSlot)
{
    Store(TimetableJson(1, 0, 20, SlotJson(1, 0, 0, 23, 59)));
    // Weekday 6 uses slot 20; weekdays 7 and -1 have no slot, so mode 0 refuses them.
    EXPECT_TRUE(mSetting.AllowRecording(At(6, 12, 0)));
    EXPECT_FALSE(mSetting.AllowRecording(At(7, 12, 0)));
    EXPECT_FALSE(mSetting.AllowRecording(At(-1, 12, 0)));
}

TEST(RecordTimingSettingData, TimeSlotArrayLength)
{
    json value;
    RecordTimingSettingData::Defaults().ToJson(value);
    // Extra TimeSlot entries are ignored, while fewer than 21 entries or a slot without StopMinute
    // make the parse fail.
    ASSERT_EQ(value["TimeSlot"].size(), 21u);
    RecordTimingSettingData data;
    EXPECT_TRUE(data.Parse(value));

    json longer = value;
    longer["TimeSlot"].push_back("ignored");
    EXPECT_TRUE(RecordTimingSettingData().Parse(longer));

    json shorter = value;
    shorter["TimeSlot"].erase(20);
    EXPECT_FALSE(RecordTimingSettingData().Parse(shorter));

    json missing = value;
    missing["TimeSlot"][7].erase("StopMinute");
    EXPECT_FALSE(RecordTimingSettingData().Parse(missing));
}

TEST(RecordTimingSettingData, WritesTheStoredBytes)
{
    const json value = TimetableJson(1, 2, 4, SlotJson(1, 300, 8, 17, 30));
    RecordTimingSettingData data;
    ASSERT_TRUE(data.Parse(value));
    json written;
    data.ToJson(written);
    // The hour 300 is written back as the stored byte, 44; once that slot is restored, the rest of
    // the output equals the input.
    EXPECT_EQ(written["TimeSlot"][4], SlotJson(1, 44, 8, 17, 30));
    EXPECT_EQ(written["Mode"], 2);
    written["TimeSlot"][4] = value["TimeSlot"][4];
    EXPECT_EQ(written, value);
}
