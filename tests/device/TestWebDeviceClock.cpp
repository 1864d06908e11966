/*
 * Tests WebDevice's clock operations against the test recorder. GetDateTime stores the device's
 * time text and the PC's local time text, and flags a deviation when the two differ by more than
 * 60 seconds. SetDateTime posts the PC's local time, and SyncTime asks the device to set its own.
 * The PC clock is frozen through SetClock and the device clock through the fixture's Clock.json,
 * so each case fixes both sides. ScopedTimeZone chooses the zone in which the PC time is read.
 */
#include "RecorderSession.h"
#include "ScopedTimeZone.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using nlohmann::json;

// 2024-05-03 14:07:09 UTC, in daylight saving time in central Europe.
constexpr std::int64_t MayAfternoon = 1714745229;
// 2024-01-01 00:00:00 UTC, in standard time everywhere in Europe.
constexpr std::int64_t NewYear = 1704067200;
// A POSIX TZ string: UTC+1, with summer time from the last Sunday of March to the last Sunday of
// October at 03:00.
constexpr const char* CentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

class WebDeviceClock : public RecorderSession
{
protected:
    // The recorder's clock stands at this text until SyncTime.
    void SetDeviceClock(const std::string& text)
    {
        // The recorder reports this text as its time until SyncTime.
        ASSERT_TRUE(mFixture->Write("Clock.json", {{"Time", text}}));
    }
    void SetPcClock(std::int64_t seconds)
    {
        // SetClock takes a function returning seconds since the epoch; this one freezes the PC
        // clock at the given value.
        mDevice->SetClock([seconds] { return seconds; });
    }
};

TEST_F(WebDeviceClock, MoreThanSixtySecondsApartIsADeviation)
{
    struct Case
    {
        const char* Zone;
        std::int64_t Pc;
        const char* Device;
        bool Deviation;
    };
    // In UTC, MayAfternoon reads 14:07:09: 14:08:09 is exactly 60 s ahead and no deviation, while
    // 14:08:10 is 61 s ahead and one. In central Europe the PC reads 16:07:09, so 15:07:09 is an
    // hour off. At New Year it reads 01:00:00, so 2023-12-31 23:59:59 is 3601 s behind.
    const Case cases[] = {
        {"UTC0", MayAfternoon, "2024-05-03 14:07:09", false},
        {"UTC0", MayAfternoon, "2024-05-03 14:08:09", false},
        {"UTC0", MayAfternoon, "2024-05-03 14:08:10", true},
        {"UTC0", MayAfternoon, "2024-05-03 14:06:09", false},
        {"UTC0", MayAfternoon, "2024-05-03 14:06:08", true},
        {CentralEurope, MayAfternoon, "2024-05-03 16:08:09", false},
        {CentralEurope, MayAfternoon, "2024-05-03 16:08:10", true},
        {CentralEurope, MayAfternoon, "2024-05-03 16:06:09", false},
        {CentralEurope, MayAfternoon, "2024-05-03 16:06:08", true},
        {CentralEurope, MayAfternoon, "2024-05-03 15:07:09", true},
        {CentralEurope, NewYear, "2024-01-01 01:01:00", false},
        {CentralEurope, NewYear, "2024-01-01 01:01:01", true},
        {CentralEurope, NewYear, "2023-12-31 23:59:59", true},
    };
    for (auto& test : cases) {
        ScopedTimeZone zone(test.Zone);
        SetPcClock(test.Pc);
        SetDeviceClock(test.Device);
        // The flag starts at the opposite value, so the check below proves that GetDateTimeImpl
        // wrote it.
        mDevice->ClockDeviation = !test.Deviation;
        EXPECT_TRUE(mDevice->GetDateTimeImpl()) << test.Zone << " " << test.Device;
        EXPECT_EQ(mDevice->ClockDeviation, test.Deviation) << test.Zone << " " << test.Device;
        EXPECT_EQ(mDevice->DeviceTime, test.Device);
        EXPECT_EQ(mDevice->LocalTime, WebDevice::TimeToString(test.Pc));
    }
    auto requests = Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].Method, "GET");
    EXPECT_EQ(requests[0].Target, Target("GetDateTime"));
}

TEST_F(WebDeviceClock, ATimeWithoutItsTimeOfDayIsStoredButFails)
{
    ScopedTimeZone zone("UTC0");
    SetPcClock(MayAfternoon);
    mDevice->ClockDeviation = true;
    // A date without its time of day, trailing text, or a word all make the call fail. The raw
    // text and the PC time are still stored, and the deviation flag keeps its earlier value.
    for (const char* text : {"2024-05-03", "2024-05-03 14:07:09 extra", "yesterday"}) {
        SetDeviceClock(text);
        EXPECT_FALSE(mDevice->GetDateTimeImpl()) << text;
        EXPECT_EQ(mDevice->DeviceTime, text);
        EXPECT_EQ(mDevice->LocalTime, "2024-05-03 14:07:09");
        EXPECT_TRUE(mDevice->ClockDeviation);
    }
}

TEST_F(WebDeviceClock, AReplyWithoutATimeStoresNothing)
{
    mDevice->DeviceTime = "before";
    mDevice->LocalTime = "before";
    // A numeric Time, no Time, a body that is not JSON and an array all fail without writing
    // either field.
    for (const char* body : {R"({"Time":5})", "{}", "not JSON", R"(["2024-05-03 14:07:09"])"}) {
        mRecorder.Answer("GetDateTime", 200, body, 1);
        EXPECT_FALSE(mDevice->GetDateTimeImpl()) << body;
        EXPECT_EQ(mDevice->DeviceTime, "before");
        EXPECT_EQ(mDevice->LocalTime, "before");
    }
}

TEST_F(WebDeviceClock, SetSendsThePcTimeAndSyncLetsTheDeviceDoIt)
{
    ScopedTimeZone zone(CentralEurope);
    SetPcClock(MayAfternoon);
    // In central European summer time the PC reads 16:07:09, which the recorder then reports back,
    // so there is no deviation.
    ASSERT_TRUE(mDevice->SetDateTimeImpl());
    ASSERT_TRUE(mDevice->GetDateTimeImpl());
    EXPECT_EQ(mDevice->DeviceTime, "2024-05-03 16:07:09");
    EXPECT_FALSE(mDevice->ClockDeviation);

    // Against the real clock the device's frozen time is far off.
    mDevice->SetClock(nullptr);
    ASSERT_TRUE(mDevice->GetDateTimeImpl());
    EXPECT_TRUE(mDevice->ClockDeviation);
    // SyncTime lets the device take the time itself; after it the device agrees with the real
    // clock again.
    ASSERT_TRUE(mDevice->SyncTimeImpl());
    ASSERT_TRUE(mDevice->GetDateTimeImpl());
    EXPECT_FALSE(mDevice->ClockDeviation);

    auto requests = Requests();
    // The requests are SetDateTime, GetDateTime twice, SyncTime as a GET with an empty body, and a
    // last GetDateTime.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Target, Target("SetDateTime"));
    EXPECT_EQ(requests[0].Body, R"({"Time":"2024-05-03 16:07:09"})");
    EXPECT_EQ(requests[3].Method, "GET");
    EXPECT_EQ(requests[3].Target, Target("SyncTime"));
    EXPECT_EQ(requests[3].Body, "");
}

} // namespace
