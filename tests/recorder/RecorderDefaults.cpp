/*
 * Builds the default recorder fixture as a set of JSON files: device identity, live line status,
 * the user list, each named settings group and one settings file per channel. Small builders
 * return plain JSON values, and WriteDefaultFixture hands them to RecorderFixture::Write in turn.
 * Writing stops at the first failure.
 */
#include "RecorderDefaults.h"

#include "RecorderFixture.h"

using nlohmann::json;

namespace {

// An array of count copies of value; a count of zero gives an empty array.
json Repeat(const json& value, int count)
{
    return json(std::vector<json>(count, value));
}

json DeviceInfo(const RecorderIdentity& identity)
{
    // Playback is always reported as supported, whatever the identity says.
    return {{"Channels", identity.Channels},
            {"DisplayModel", identity.DisplayModel},
            {"ID", identity.ID},
            {"Model", identity.Model},
            {"SupportPlayBack", 1},
            {"Version", identity.Version}};
}

json Status(const RecorderIdentity& identity)
{
    json channels = json::array();
    // One entry per channel from 1 to identity.Channels, each on hook (State 1) with no call; a
    // Channels of zero or less gives an empty list.
    for (int channel = 1; channel <= identity.Channels; ++channel) {
        channels.push_back({{"Channel", channel},
                            {"PhoneNumber", ""},
                            {"PlayBack", 0},
                            {"RecordCondition", 0},
                            {"Ring", 0},
                            {"State", 1},
                            {"TalkTime", 0}});
    }
    return {{"ChannelList", channels},
            {"IPaddress", "127.0.0.1"},
            {"StorageCapacity", "29.7G"},
            {"StorageFree", "28.1G"},
            {"StorageStatus", 1}};
}

json Users(const RecorderIdentity& identity)
{
    // Permissions cover MaximumChannels, not identity.Channels, so the administrator can reach
    // every channel file that is written below.
    json administrator = {{"ChannelsPermission", Repeat(1, RecorderFixture::MaximumChannels)},
                          {"Password", RecorderFixture::PasswordDigest(identity.Password)},
                          {"Permission", Repeat(1, 6)},
                          {"UserName", identity.UserName}};
    return {{"UserList", json::array({administrator})}};
}

json ChannelSetting(int channel)
{
    // One auto-reply time slot, all off and zeroed.
    json slot = {{"Enable", 0},    {"EndHour", 0},   {"EndMinute", 0},
                 {"FileName", ""}, {"StartHour", 0}, {"StartMinute", 0}};
    // Each day holds three such slots, and the week is seven days, so AutoReply is a 7 by 3 grid.
    json day = {{"AllDayLongReply", 0}, {"FileName", ""}, {"ReplyTimeSlot", Repeat(slot, 3)}};
    return {{"AnnouncementFileName", ""}, {"AutoReply", Repeat(day, 7)},
            {"AutoReplyRingCount", 3},    {"ChannelName", "Line " + std::to_string(channel)},
            {"EnableAnnouncement", 0},    {"EnableAutoReply", 0},
            {"EnableLostWarning", 0},     {"LeaveMessageMaxTime", 60},
            {"LostVoltage", 3},           {"OffHookVoltage", 12},
            {"OnHookVoltage", 40},        {"RecordCondition", 0},
            {"RingVoltage", 60},          {"SaveAnnouncementToRecord", 0},
            {"SaveAutoReplyToRecord", 0}};
}

json Settings(const std::string& group)
{
    // The group name picks the shape; each branch returns a complete group with its features off.
    if (group == "BaseSetting") {
        return {{"DialWaitTime", 5},       {"KeyRecordStart", "*1"},    {"KeyRecordStop", "*2"},
                {"LeadingDigits", ""},     {"MaximumRecordTime", 3600}, {"MinimumRecordTime", 3},
                {"PhoneNumberMinimum", 3}, {"RecyclingSpace", 1},       {"ReserveSpace", 10},
                {"SaveMissedCall", 1},     {"TimeBetweenRing", 6},      {"VoiceSensitivity", 2}};
    }
    if (group == "NTPSetting")
        return {{"AutoSync", 0},
                {"NTP_Server1", "ntp1.invalid"},
                {"NTP_Server2", "ntp2.invalid"},
                {"TimeZone", "+08:00"}};
    if (group == "KeyControlSetting") {
        json key = {{"Enable", 0}, {"FileName", ""}, {"Key", ""}};
        return {{"StartKey", Repeat(key, 10)}, {"StopKey", "#"}};
    }
    if (group == "NetSetting") {
        return {{"DNS", "127.0.0.1"},
                {"EnableCloud", 0},
                {"Gateway", "127.0.0.1"},
                {"IP", "127.0.0.1"},
                {"MAC", "02:00:00:00:00:01"},
                {"Mask", "255.0.0.0"},
                {"Mode", 0},
                {"Port", 80}};
    }
    if (group == "RecordTimingSetting") {
        json slot = {{"Enable", 0}, {"StartHour", 0}, {"StartMinute", 0}, {"StopHour", 0}, {"StopMinute", 0}};
        return {{"Enable", 0}, {"Mode", 0}, {"TimeSlot", Repeat(slot, 21)}};
    }
    // Any name not matched above gets this restart schedule, with every weekday off.
    return {{"Enable", 0}, {"RestarHour", 3}, {"RestarMinute", 0}, {"Week", Repeat(0, 7)}};
}

} // namespace

bool WriteDefaultFixture(const std::string& folder, const RecorderIdentity& identity)
{
    RecorderFixture fixture(folder);
    // The && chain stops at the first failed write, so later files are not written once one fails.
    bool written = fixture.Write(RecorderFixture::DeviceFile, DeviceInfo(identity)) &&
                   fixture.Write(RecorderFixture::StatusFile, Status(identity)) &&
                   fixture.Write(RecorderFixture::UsersFile, Users(identity));
    // Each further write runs only while written is still true, so the same early stop holds
    // through both loops.
    for (const char* group : RecorderFixture::SettingGroups)
        written = written && fixture.Write(RecorderFixture::SettingFile(group), Settings(group));
    // Channel settings are written for all MaximumChannels, even when the identity has fewer
    // channels.
    for (int channel = 1; channel <= RecorderFixture::MaximumChannels; ++channel)
        written =
            written && fixture.Write(RecorderFixture::ChannelSettingFile(channel), ChannelSetting(channel));
    return written;
}
