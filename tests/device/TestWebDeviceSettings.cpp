/*
 * Drives WebDevice's setting getters and setters against the recorder that RecorderSession sets
 * up, which logs each request and answers from files the fixture writes or with a reply queued by
 * Answer or Refuse. Each case clears the request log, makes one device call, then checks the
 * single request sent (method, target with a 1-based channel, exact JSON body) and what the device
 * stored or left alone. Getters fill the device's own records, while setters only send. A reply
 * that fails to parse keeps the fields read before the bad value and leaves earlier operation
 * messages in place, while a refusal replaces them.
 */
#include "RecorderSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Texts = std::vector<std::string>;

// Adds helpers shared by the cases; mDevice, mRecorder, mFixture, Requests, Target and Messages
// come from RecorderSession.
class WebDeviceSettings : public RecorderSession
{
protected:
    // The one request the operation sent.
    RecorderRequest OnlyRequest()
    {
        auto requests = Requests();
        EXPECT_EQ(requests.size(), 1u);
        // An empty log yields a default request, so the field checks that follow still run and
        // fail instead of indexing past the end.
        return requests.empty() ? RecorderRequest() : requests[0];
    }

    // Puts a known text into the device's operation messages, so a case can tell whether a call
    // kept them (a bad reply) or replaced them (a refusal or a rejected zone).
    void SetEarlierMessages()
    {
        JList<JString> earlier;
        earlier.Append("earlier");
        mDevice->SetOperationMessages(earlier);
    }
};

// Joins count copies of item with commas and no separator at either end: Repeat("x", 3) gives
// "x,x,x", and a count of zero or less gives an empty string. Used to build runs of identical JSON
// array elements.
std::string Repeat(const std::string& item, int count)
{
    std::string items;
    for (int index = 0; index < count; ++index)
        items += (index ? "," : "") + item;
    return items;
}

TEST_F(WebDeviceSettings, GettersAskForTheirGroupAndStoreIt)
{
    struct Case
    {
        std::string Target;
        std::function<bool(WebDevice&)> Get;
        std::function<bool(const WebDevice&)> Stored;
    };
    // Each Target is the operation name, optionally followed by the channel query its request must
    // carry; the Stored checks rely on the values the recorder answers with when no reply is
    // queued.
    const Case cases[] = {
        {"GetBaseSetting", [](WebDevice& d) { return d.GetBaseSettingImpl(); },
         [](const WebDevice& d) {
             return d.BaseSettings.MaximumRecordTime == 3600 && d.BaseSettings.VoiceSensitivity == 2 &&
                    d.BaseSettings.RecyclingSpace && d.BaseSettings.KeyRecordStop == "*2";
         }},
        {"GetNTPSetting", [](WebDevice& d) { return d.GetNtpSettingImpl(); },
         [](const WebDevice& d) {
             return d.NtpSettings.TimeZone == 25 && d.NtpSettings.NTP_Server2 == "ntp2.invalid";
         }},
        {"GetChannelSetting?Channel=3", [](WebDevice& d) { return d.GetChannelSettingImpl(2); },
         [](const WebDevice& d) {
             // Index 2 goes to the wire as Channel=3; index 1 staying empty shows the getter
             // writes only the requested slot.
             return d.ChannelSettings[2].ChannelName == "Line 3" &&
                    d.ChannelSettings[2].OnHookVoltage == 40 && d.ChannelSettings[1].ChannelName.IsEmpty();
         }},
        {"GetKeyControlSetting", [](WebDevice& d) { return d.GetKeyControlSettingImpl(); },
         [](const WebDevice& d) { return d.KeyControlSettings.StopKey == "#"; }},
        {"GetNetSetting", [](WebDevice& d) { return d.GetNetworkSettingImpl(); },
         [](const WebDevice& d) {
             return d.NetworkSettings.Port == 80 && d.NetworkSettings.MAC == "02:00:00:00:00:01";
         }},
        {"GetRecordTimingSetting", [](WebDevice& d) { return d.GetRecordTimingSettingImpl(); },
         [](const WebDevice& d) { return !d.RecordTimingSettings.Enable; }},
        {"GetScheduledRestartSetting", [](WebDevice& d) { return d.GetScheduledRestartSettingImpl(); },
         [](const WebDevice& d) { return d.ScheduledRestartSettings.RestarHour == 3; }},
    };
    for (auto& test : cases) {
        mRecorder.ClearRequests();
        EXPECT_TRUE(test.Get(*mDevice)) << test.Target;
        EXPECT_TRUE(test.Stored(*mDevice)) << test.Target;
        auto request = OnlyRequest();
        // "GetChannelSetting?Channel=3" splits into the operation "GetChannelSetting" and the
        // suffix "&Channel=3"; a target without '?' keeps its whole text and gets no suffix.
        std::string operation = test.Target.substr(0, test.Target.find('?'));
        std::string channel = test.Target.find('?') == std::string::npos ? "" : "&Channel=3";
        EXPECT_EQ(request.Method, "GET");
        EXPECT_EQ(request.Target, Target(operation) + channel);
        EXPECT_EQ(request.Body, "");
    }
}

// Bodies are compared as exact strings, so key order (alphabetical at every level), absent
// whitespace, flags written as 1 or 0 and every field left at its default, such as
// "RecyclingSpace":0, all have to match.
TEST_F(WebDeviceSettings, SettersSendTheWholeRecordCompactAndSorted)
{
    BaseSettingData base;
    base.MinimumRecordTime = 4;
    base.MaximumRecordTime = 1800;
    base.TimeBetweenRing = 7;
    base.PhoneNumberMinimum = 5;
    base.DialWaitTime = 6;
    base.VoiceSensitivity = 3;
    base.ReserveSpace = 20;
    base.SaveMissedCall = true;
    base.LeadingDigits = "9";
    base.KeyRecordStart = "*7";
    base.KeyRecordStop = "*8";

    NtpSettingData ntp;
    ntp.NTP_Server1 = "pool.invalid";
    ntp.NTP_Server2 = "time.invalid";
    ntp.TimeZone = 17;
    ntp.AutoSync = true;

    NetworkSettingData network;
    network.IP = "127.0.0.2";
    network.Mask = "255.255.255.0";
    network.Gateway = "127.0.0.1";
    network.DNS = "127.0.0.53";
    network.MAC = "02:00:00:00:00:02";
    network.Port = 8080;
    network.Mode = 1;
    network.EnableCloud = true;

    ScheduledRestartSettingData restart;
    restart.Enable = true;
    restart.RestarHour = 4;
    restart.RestarMinute = 30;
    // Week has seven entries; setting indices 0 and 6 gives [1,0,0,0,0,0,1] on the wire.
    restart.Week[0] = restart.Week[6] = true;

    KeyControlSettingData keys;
    keys.StopKey = "#";
    // Only the first of the ten start keys is set; the body still lists the other nine with Enable
    // 0 and empty texts.
    keys.StartKey[0] = {true, "1", "a.wav"};

    RecordTimingSettingData timing;
    timing.Enable = true;
    timing.Mode = 2;
    // TimeSlot is sent flattened row by row, three slots to a row over seven rows: [1][2] lands at
    // position 1*3+2 = 5, after five off slots and before fifteen more, 21 in all.
    timing.TimeSlot[1][2] = {true, 8, 30, 12, 0};

    ChannelSettingData channel;
    channel.ChannelName = "Sales";
    channel.AnnouncementFileName = "hello.wav";
    channel.LostVoltage = 2;
    channel.OffHookVoltage = 10;
    channel.OnHookVoltage = 42;
    channel.RingVoltage = 70;
    channel.RecordCondition = 1;
    channel.LeaveMessageMaxTime = 30;
    channel.AutoReplyRingCount = 4;
    channel.EnableAnnouncement = true;
    channel.EnableAutoReply = true;
    channel.AutoReply[6].FileName = "sat.wav";
    channel.AutoReply[6].AllDayLongReply = true;
    // AutoReply holds seven days of three reply slots each; day 6 comes last in the body after six
    // off days, and its slot 1 sits between two off slots.
    channel.AutoReply[6].ReplyTimeSlot[1] = {"night.wav", 20, 0, 23, 59, true};

    // JSON for an untouched time slot, reply slot and day, with keys in the sorted order the
    // setters write.
    const std::string offSlot = R"({"Enable":0,"StartHour":0,"StartMinute":0,"StopHour":0,"StopMinute":0})";
    const std::string offReply =
        R"({"Enable":0,"EndHour":0,"EndMinute":0,"FileName":"","StartHour":0,"StartMinute":0})";
    const std::string offDay =
        R"({"AllDayLongReply":0,"FileName":"","ReplyTimeSlot":[)" + Repeat(offReply, 3) + "]}";

    struct Case
    {
        std::string Target;
        std::function<bool(WebDevice&)> Set;
        std::string Body;
        std::function<bool(WebDevice&)> ReadBack;
    };
    // TimeZone index 17 goes out as the text "+04:00", not as a number.
    const Case cases[] = {
        {"SetBaseSetting", [&](WebDevice& d) { return d.SetBaseSettingImpl(base); },
         R"({"DialWaitTime":6,"KeyRecordStart":"*7","KeyRecordStop":"*8","LeadingDigits":"9",)"
         R"("MaximumRecordTime":1800,"MinimumRecordTime":4,"PhoneNumberMinimum":5,"RecyclingSpace":0,)"
         R"("ReserveSpace":20,"SaveMissedCall":1,"TimeBetweenRing":7,"VoiceSensitivity":3})",
         [&](WebDevice& d) { return d.GetBaseSettingImpl() && d.BaseSettings == base; }},
        {"SetNTPSetting", [&](WebDevice& d) { return d.SetNtpSettingImpl(ntp); },
         R"({"AutoSync":1,"NTP_Server1":"pool.invalid","NTP_Server2":"time.invalid","TimeZone":"+04:00"})",
         [&](WebDevice& d) { return d.GetNtpSettingImpl() && d.NtpSettings == ntp; }},
        {"SetNetSetting", [&](WebDevice& d) { return d.SetNetworkSettingImpl(network); },
         R"({"DNS":"127.0.0.53","EnableCloud":1,"Gateway":"127.0.0.1","IP":"127.0.0.2",)"
         R"("MAC":"02:00:00:00:00:02","Mask":"255.255.255.0","Mode":1,"Port":8080})",
         [&](WebDevice& d) { return d.GetNetworkSettingImpl() && d.NetworkSettings == network; }},
        {"SetScheduledRestartSetting",
         [&](WebDevice& d) { return d.SetScheduledRestartSettingImpl(restart); },
         R"({"Enable":1,"RestarHour":4,"RestarMinute":30,"Week":[1,0,0,0,0,0,1]})",
         [&](WebDevice& d) {
             return d.GetScheduledRestartSettingImpl() && d.ScheduledRestartSettings == restart;
         }},
        {"SetKeyControlSetting", [&](WebDevice& d) { return d.SetKeyControlSettingImpl(keys); },
         R"({"StartKey":[{"Enable":1,"FileName":"a.wav","Key":"1"},)" +
             Repeat(R"({"Enable":0,"FileName":"","Key":""})", 9) + R"(],"StopKey":"#"})",
         [&](WebDevice& d) { return d.GetKeyControlSettingImpl() && d.KeyControlSettings == keys; }},
        {"SetRecordTimingSetting", [&](WebDevice& d) { return d.SetRecordTimingSettingImpl(timing); },
         R"({"Enable":1,"Mode":2,"TimeSlot":[)" + Repeat(offSlot, 5) +
             R"(,{"Enable":1,"StartHour":8,"StartMinute":30,"StopHour":12,"StopMinute":0},)" +
             Repeat(offSlot, 15) + "]}",
         [&](WebDevice& d) { return d.GetRecordTimingSettingImpl() && d.RecordTimingSettings == timing; }},
        {"SetChannelSetting", [&](WebDevice& d) { return d.SetChannelSettingImpl(0, channel); },
         R"({"AnnouncementFileName":"hello.wav","AutoReply":[)" + Repeat(offDay, 6) +
             R"(,{"AllDayLongReply":1,"FileName":"sat.wav","ReplyTimeSlot":[)" + offReply +
             R"(,{"Enable":1,"EndHour":23,"EndMinute":59,"FileName":"night.wav","StartHour":20,"StartMinute":0},)" +
             offReply +
             R"(]}],"AutoReplyRingCount":4,"ChannelName":"Sales","EnableAnnouncement":1,"EnableAutoReply":1,)"
             R"("EnableLostWarning":0,"LeaveMessageMaxTime":30,"LostVoltage":2,"OffHookVoltage":10,)"
             R"("OnHookVoltage":42,"RecordCondition":1,"RingVoltage":70,"SaveAnnouncementToRecord":0,)"
             R"("SaveAutoReplyToRecord":0})",
         [&](WebDevice& d) { return d.GetChannelSettingImpl(0) && d.ChannelSettings[0] == channel; }},
    };
    // Each setter must send one POST whose body matches exactly, after which the getter must
    // return a record equal to the one sent.
    for (auto& test : cases) {
        mRecorder.ClearRequests();
        EXPECT_TRUE(test.Set(*mDevice)) << test.Target;
        auto request = OnlyRequest();
        EXPECT_EQ(request.Method, "POST");
        // Only the channel setter carries a channel; index 0 goes out as Channel=1.
        EXPECT_EQ(request.Target,
                  Target(test.Target) + (test.Target == "SetChannelSetting" ? "&Channel=1" : ""));
        EXPECT_EQ(request.Body, test.Body) << test.Target;
        // The recorder keeps what it accepted; reading it back gives the record sent.
        EXPECT_TRUE(test.ReadBack(*mDevice)) << test.Target;
    }
}

// The getter stores 3600; sending 60 afterwards must leave the device's own copy at 3600, because
// setters do not touch the stored records.
TEST_F(WebDeviceSettings, SettersChangeNothingInTheDevice)
{
    ASSERT_TRUE(mDevice->GetBaseSettingImpl());
    BaseSettingData base = mDevice->BaseSettings;
    base.MaximumRecordTime = 60;
    EXPECT_TRUE(mDevice->SetBaseSettingImpl(base));
    EXPECT_EQ(mDevice->BaseSettings.MaximumRecordTime, 3600);
}

TEST_F(WebDeviceSettings, AFailingReplyKeepsWhatWasReadBeforeIt)
{
    struct Case
    {
        std::string Operation;
        std::string Body;
        std::function<bool(WebDevice&)> Get;
        std::function<bool(const WebDevice&)> Stored;
    };
    // Fields are read in a fixed order, so those before the bad value are kept and the ones after
    // it keep their earlier value.
    const Case cases[] = {
        // VoiceSensitivity is read last.
        {"GetBaseSetting",
         R"({"DialWaitTime":9,"KeyRecordStart":"*5","KeyRecordStop":"*6","LeadingDigits":"0","MaximumRecordTime":99,)"
         R"("MinimumRecordTime":9,"PhoneNumberMinimum":9,"RecyclingSpace":true,"ReserveSpace":9,"SaveMissedCall":0,)"
         R"("TimeBetweenRing":9,"VoiceSensitivity":"high"})",
         [](WebDevice& d) { return d.GetBaseSettingImpl(); },
         [](const WebDevice& d) {
             // RecyclingSpace true is accepted as a flag, but the string "high" is not a number,
             // so VoiceSensitivity stays 0.
             return d.BaseSettings.MaximumRecordTime == 99 && d.BaseSettings.KeyRecordStop == "*6" &&
                    d.BaseSettings.RecyclingSpace && d.BaseSettings.VoiceSensitivity == 0;
         }},
        // AutoSync is read before TimeZone.
        {"GetNTPSetting", R"({"AutoSync":1,"NTP_Server1":"a","NTP_Server2":"b","TimeZone":8})",
         [](WebDevice& d) { return d.GetNtpSettingImpl(); },
         [](const WebDevice& d) {
             // TimeZone must arrive as text; the number 8 fails after AutoSync and both servers
             // were stored.
             return d.NtpSettings.AutoSync && d.NtpSettings.NTP_Server2 == "b" && d.NtpSettings.TimeZone == 0;
         }},
        // Week is read last; six days are too few.
        {"GetScheduledRestartSetting",
         R"({"Enable":1,"RestarHour":5,"RestarMinute":15,"Week":[1,1,1,1,1,1]})",
         [](WebDevice& d) { return d.GetScheduledRestartSettingImpl(); },
         [](const WebDevice& d) {
             auto& restart = d.ScheduledRestartSettings;
             // Six days fill Week[0] to Week[5], and the missing seventh leaves Week[6] false.
             return restart.Enable && restart.RestarHour == 5 && restart.RestarMinute == 15 &&
                    restart.Week[5] && !restart.Week[6];
         }},
        {"GetKeyControlSetting",
         R"({"StopKey":"*","StartKey":[)" + Repeat(R"({"Enable":1,"FileName":"f.wav","Key":"2"})", 9) + "]}",
         [](WebDevice& d) { return d.GetKeyControlSettingImpl(); },
         [](const WebDevice& d) {
             auto& keys = d.KeyControlSettings;
             // Nine entries of ten fill StartKey[0] to StartKey[8]; StartKey[9] stays disabled.
             return keys.StopKey == "*" && keys.StartKey[8].Enable && keys.StartKey[8].FileName == "f.wav" &&
                    !keys.StartKey[9].Enable;
         }},
        {"GetNetSetting", "not JSON", [](WebDevice& d) { return d.GetNetworkSettingImpl(); },
         [](const WebDevice& d) { return d.NetworkSettings.Port == 0; }},
        {"GetNetSetting", "[1,2]", [](WebDevice& d) { return d.GetNetworkSettingImpl(); },
         [](const WebDevice& d) { return d.NetworkSettings.Port == 0; }},
        {"GetRecordTimingSetting", "null", [](WebDevice& d) { return d.GetRecordTimingSettingImpl(); },
         [](const WebDevice& d) { return !d.RecordTimingSettings.Enable; }},
        // A number that does not fit an int is of the wrong kind.
        {"GetChannelSetting", R"({"ChannelName":"X","AnnouncementFileName":"","LostVoltage":4294967296})",
         [](WebDevice& d) { return d.GetChannelSettingImpl(5); },
         [](const WebDevice& d) {
             // 4294967296 is 2^32, beyond any 32-bit int, so the read stops there: ChannelName
             // before it is kept and LostVoltage stays 0.
             return d.ChannelSettings[5].ChannelName == "X" && d.ChannelSettings[5].LostVoltage == 0;
         }},
    };
    for (auto& test : cases) {
        SetEarlierMessages();
        // The reply has status 200, so the failure has to come from its content, not from the HTTP
        // status.
        mRecorder.Answer(test.Operation, 200, test.Body, 1);
        EXPECT_FALSE(test.Get(*mDevice)) << test.Operation << " " << test.Body;
        EXPECT_TRUE(test.Stored(*mDevice)) << test.Operation << " " << test.Body;
        // A parse failure adds no message and keeps the ones set before.
        EXPECT_EQ(Messages(*mDevice), Texts{"earlier"});
    }
}

// Any nonzero number or true reads as a set flag, and a set flag is always written back as 1:
// RecyclingSpace 2 and SaveMissedCall true both return as 1.
TEST_F(WebDeviceSettings, FlagsReadAnyNumberAndGoBackAsOne)
{
    mRecorder.Answer(
        "GetBaseSetting", 200,
        R"({"DialWaitTime":5,"KeyRecordStart":"","KeyRecordStop":"","LeadingDigits":"",)"
        R"("MaximumRecordTime":3600,"MinimumRecordTime":3,"PhoneNumberMinimum":3,"RecyclingSpace":2,)"
        R"("ReserveSpace":10,"SaveMissedCall":true,"TimeBetweenRing":6,"VoiceSensitivity":2})",
        1);
    ASSERT_TRUE(mDevice->GetBaseSettingImpl());
    EXPECT_TRUE(mDevice->BaseSettings.RecyclingSpace);
    EXPECT_TRUE(mDevice->BaseSettings.SaveMissedCall);
    mRecorder.ClearRequests();
    ASSERT_TRUE(mDevice->SetBaseSettingImpl(mDevice->BaseSettings));
    auto body = json::parse(OnlyRequest().Body);
    EXPECT_EQ(body["RecyclingSpace"], 1);
    EXPECT_EQ(body["SaveMissedCall"], 1);
}

TEST_F(WebDeviceSettings, AnUnknownTimeZoneGoesBackAsItCame)
{
    // An empty zone is unknown too, and goes back empty.
    for (std::string zone : {"+13:00", ""}) {
        // Writes the recorder's stored NTP setting directly, so the getter receives a zone text
        // that no index stands for.
        ASSERT_TRUE(mFixture->Write(
            RecorderFixture::SettingFile("NTPSetting"),
            {{"AutoSync", 0}, {"NTP_Server1", "a"}, {"NTP_Server2", "b"}, {"TimeZone", zone}}));
        ASSERT_TRUE(mDevice->GetNtpSettingImpl());
        // An unrecognised text gives index -1, and the text itself is kept in TimeZoneText.
        EXPECT_EQ(mDevice->NtpSettings.TimeZone, -1);
        EXPECT_EQ(mDevice->NtpSettings.TimeZoneText, JString(zone));

        NtpSettingData setting = mDevice->NtpSettings;
        setting.AutoSync = true;
        mRecorder.ClearRequests();
        ASSERT_TRUE(mDevice->SetNtpSettingImpl(setting)) << zone;
        // With index -1 the setter sends TimeZoneText unchanged, so an unknown zone survives a
        // round trip even when another field changes.
        EXPECT_EQ(OnlyRequest().Body,
                  R"({"AutoSync":1,"NTP_Server1":"a","NTP_Server2":"b","TimeZone":")" + zone + R"("})");

        mRecorder.ClearRequests();
        setting.TimeZone = 12;
        ASSERT_TRUE(mDevice->SetNtpSettingImpl(setting));
        // A set index takes precedence over the kept text: 12 goes out as "+00:00".
        EXPECT_EQ(json::parse(OnlyRequest().Body)["TimeZone"], "+00:00");
    }
}

// -2, 33 and 1000 lie outside the indices the setter accepts, while -1 stays valid as "unknown";
// each is refused before any request and leaves the messages empty.
TEST_F(WebDeviceSettings, AZoneIndexOutsideTheTableIsRefusedUnsent)
{
    for (int zone : {33, -2, 1000}) {
        NtpSettingData setting;
        setting.TimeZone = zone;
        SetEarlierMessages();
        EXPECT_FALSE(mDevice->SetNtpSettingImpl(setting)) << zone;
        EXPECT_TRUE(Messages(*mDevice).empty());
    }
    // Checked once after all three values, so none of them reached the recorder.
    EXPECT_TRUE(Requests().empty());
}

TEST_F(WebDeviceSettings, ChannelsAreOneBasedOnTheWire)
{
    EXPECT_TRUE(mDevice->SetChannelSettingImpl(0, ChannelSettingData()));
    EXPECT_EQ(OnlyRequest().Target, Target("SetChannelSetting") + "&Channel=1");
    mRecorder.ClearRequests();
    EXPECT_TRUE(mDevice->GetChannelSettingImpl(63));
    EXPECT_EQ(OnlyRequest().Target, Target("GetChannelSetting") + "&Channel=64");
    mRecorder.ClearRequests();
    // Indices 0 to 63 map to wire channels 1 to 64; 64 and -1 are rejected without sending a
    // request.
    EXPECT_FALSE(mDevice->GetChannelSettingImpl(64));
    EXPECT_FALSE(mDevice->GetChannelSettingImpl(-1));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(WebDeviceSettings, VoltagesAreReadPerChannel)
{
    json voltages = json::array();
    // Channel n reports n + 10, so index 2 (wire channel 3) must read 13.
    for (int channel = 1; channel <= 64; ++channel)
        voltages.push_back(channel + 10);
    ASSERT_TRUE(mFixture->Write("Voltages.json", {{"Voltage", voltages}}));
    int voltage = -1;
    EXPECT_TRUE(mDevice->GetChannelVoltageImpl(2, voltage));
    EXPECT_EQ(voltage, 13);
    EXPECT_EQ(OnlyRequest().Target, Target("GetChannelVoltage") + "&Channel=3");

    // A string, a fraction and a missing field each fail the read and leave the output at its
    // previous 13.
    for (const char* body : {R"({"Voltage":"12"})", R"({"Voltage":1.5})", "{}"}) {
        mRecorder.Answer("GetChannelVoltage", 200, body, 1);
        EXPECT_FALSE(mDevice->GetChannelVoltageImpl(2, voltage)) << body;
        EXPECT_EQ(voltage, 13);
    }
    // A refusal carries its message texts, and the device keeps all three, in order, as its
    // operation messages.
    mRecorder.Refuse("GetChannelVoltage", {"No line", "无线路", "無線路"}, 1);
    EXPECT_FALSE(mDevice->GetChannelVoltageImpl(2, voltage));
    EXPECT_EQ(Messages(*mDevice), (Texts{"No line", "无线路", "無線路"}));
}

} // namespace
