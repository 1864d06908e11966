/*
 * Converts a channel's settings, its seven weekdays and each day's three reply slots to and from
 * the device API's JSON, with one Read and ToJson pair per level. ChannelSettingData reads its own
 * keys, then hands each element of "AutoReply" to AutoReplyData, which hands each element of
 * "ReplyTimeSlot" to ReplyTimeSlotData. Each level stops at its first failing key, and the failure
 * passes up through every level above it.
 */
#include <app/device/ChannelSettingData.h>
#include <app/device/DeviceJson.h>

#include <nlohmann/json.hpp>

using namespace DeviceJson;

bool ReplyTimeSlotData::Read(const nlohmann::json& object)
{
    // Keys are read in this order, so a slot missing "EndHour" has already updated FileName,
    // StartHour and StartMinute.
    return ReadText(object, "FileName", FileName) && ReadInt(object, "StartHour", StartHour) &&
           ReadInt(object, "StartMinute", StartMinute) && ReadInt(object, "EndHour", EndHour) &&
           ReadInt(object, "EndMinute", EndMinute) && ReadFlag(object, "Enable", Enable);
}

nlohmann::json ReplyTimeSlotData::ToJson() const
{
    nlohmann::json object = nlohmann::json::object();
    object["FileName"] = FileName.StdString();
    object["StartHour"] = StartHour;
    object["StartMinute"] = StartMinute;
    object["EndHour"] = EndHour;
    object["EndMinute"] = EndMinute;
    object["Enable"] = int(Enable);
    return object;
}

bool AutoReplyData::Read(const nlohmann::json& object)
{
    // The lambda is given each element with its index and fills the slot at that index, so a
    // failure in the second slot leaves the first one updated.
    return ReadText(object, "FileName", FileName) && ReadFlag(object, "AllDayLongReply", AllDayLongReply) &&
           ReadArray(object, "ReplyTimeSlot", SlotCount,
                     [this](auto& element, int index) { return ReplyTimeSlot[index].Read(element); });
}

nlohmann::json AutoReplyData::ToJson() const
{
    // All three slots are always written, so JSON produced here meets Read's length rule when it
    // comes back.
    nlohmann::json slots = nlohmann::json::array();
    for (auto& slot : ReplyTimeSlot)
        slots.push_back(slot.ToJson());
    nlohmann::json object = nlohmann::json::object();
    object["FileName"] = FileName.StdString();
    object["AllDayLongReply"] = int(AllDayLongReply);
    object["ReplyTimeSlot"] = std::move(slots);
    return object;
}

bool ChannelSettingData::Read(const nlohmann::json& object)
{
    // Every plain key is read before the weekday array, so a failure inside "AutoReply" leaves all
    // of them already updated.
    if (!ReadText(object, "ChannelName", ChannelName) ||
        !ReadText(object, "AnnouncementFileName", AnnouncementFileName) ||
        !ReadInt(object, "LostVoltage", LostVoltage) || !ReadInt(object, "OffHookVoltage", OffHookVoltage) ||
        !ReadInt(object, "OnHookVoltage", OnHookVoltage) || !ReadInt(object, "RingVoltage", RingVoltage) ||
        !ReadInt(object, "RecordCondition", RecordCondition) ||
        !ReadInt(object, "LeaveMessageMaxTime", LeaveMessageMaxTime) ||
        !ReadInt(object, "AutoReplyRingCount", AutoReplyRingCount) ||
        !ReadFlag(object, "EnableAnnouncement", EnableAnnouncement) ||
        !ReadFlag(object, "EnableAutoReply", EnableAutoReply) ||
        !ReadFlag(object, "EnableLostWarning", EnableLostWarning) ||
        !ReadFlag(object, "SaveAnnouncementToRecord", SaveAnnouncementToRecord) ||
        !ReadFlag(object, "SaveAutoReplyToRecord", SaveAutoReplyToRecord))
        return false;
    // Element 0 of the array becomes Sunday's entry, following the order of AutoReply.
    return ReadArray(object, "AutoReply", DayCount,
                     [this](auto& element, int day) { return AutoReply[day].Read(element); });
}

nlohmann::json ChannelSettingData::ToJson() const
{
    nlohmann::json days = nlohmann::json::array();
    // All seven days are written, Sunday first, in the order Read expects.
    for (auto& day : AutoReply)
        days.push_back(day.ToJson());
    nlohmann::json object = nlohmann::json::object();
    object["ChannelName"] = ChannelName.StdString();
    object["AnnouncementFileName"] = AnnouncementFileName.StdString();
    object["LostVoltage"] = LostVoltage;
    object["OffHookVoltage"] = OffHookVoltage;
    object["OnHookVoltage"] = OnHookVoltage;
    object["RingVoltage"] = RingVoltage;
    object["RecordCondition"] = RecordCondition;
    object["LeaveMessageMaxTime"] = LeaveMessageMaxTime;
    object["AutoReplyRingCount"] = AutoReplyRingCount;
    object["EnableAnnouncement"] = int(EnableAnnouncement);
    object["EnableAutoReply"] = int(EnableAutoReply);
    object["EnableLostWarning"] = int(EnableLostWarning);
    object["SaveAnnouncementToRecord"] = int(SaveAnnouncementToRecord);
    object["SaveAutoReplyToRecord"] = int(SaveAutoReplyToRecord);
    object["AutoReply"] = std::move(days);
    return object;
}
