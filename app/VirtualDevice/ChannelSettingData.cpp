/*
 * Converts channel settings between ChannelSettingData and JSON. Parse reads seven day objects,
 * each through ParseDay with its three slots through ParseSlot, then the channel's own numbers and
 * texts. ToJson builds the same shape through DayJson and SlotJson. A slot's start and end are
 * hour and minute keys in JSON but one packed Span in memory, so the two directions pack and
 * unpack it.
 */
#include <app/VirtualDevice/ChannelSettingData.h>
#include <app/VirtualDevice/SettingJson.h>

namespace VirtualDevice {

namespace {

bool ParseSlot(const json& object, ReplyTimeSlotData& slot)
{
    using namespace SettingJson;
    int32_t startHour = 0, startMinute = 0, endHour = 0, endMinute = 0;
    if (!ReadNumber(object, "StartHour", startHour) || !ReadNumber(object, "StartMinute", startMinute) ||
        !ReadNumber(object, "EndHour", endHour) || !ReadNumber(object, "EndMinute", endMinute))
        return false;
    // Packed as given, in wrapping 32-bit arithmetic: an end beyond 16 bits
    // reaches into the start's half.
    const uint32_t start = uint32_t(startHour) * 60u + uint32_t(startMinute);
    const uint32_t end = uint32_t(endHour) * 60u + uint32_t(endMinute);
    // For 08:00 to 17:30, start is 480 and end is 1050, so Span is 480 << 16 | 1050 = 31458330.
    slot.Span = int32_t((start << 16) | end);
    // Enable and FileName are read after Span is set, so a slot that fails here already has its
    // new Span.
    return ReadNumber(object, "Enable", slot.Enable) && ReadText(object, "FileName", slot.FileName);
}

bool ParseDay(const json& object, AutoReplyData& day)
{
    using namespace SettingJson;
    // The array and the day's two fields are read before any slot; the loop then reads SlotCount
    // elements from that array.
    const json* slots = ReadArray(object, "ReplyTimeSlot", AutoReplyData::SlotCount);
    if (!slots || !ReadNumber(object, "AllDayLongReply", day.AllDayLongReply) ||
        !ReadText(object, "FileName", day.FileName))
        return false;
    for (int j = 0; j < AutoReplyData::SlotCount; ++j) {
        if (!ParseSlot((*slots)[j], day.ReplyTimeSlot[j]))
            return false;
    }
    return true;
}

json SlotJson(const ReplyTimeSlotData& slot)
{
    const int start = slot.Start();
    const int end = slot.End();
    // Splits each 16-bit half into hours and minutes: start 480 gives 8 and 0, and end 1050 gives
    // 17 and 30, the keys ParseSlot reads back.
    return {{"StartHour", start / 60},     {"StartMinute", start % 60},
            {"EndHour", end / 60},         {"EndMinute", end % 60},
            {"Enable", slot.Enable.Get()}, {"FileName", slot.FileName.StdString()}};
}

json DayJson(const AutoReplyData& day)
{
    json slots = json::array();
    for (const ReplyTimeSlotData& slot : day.ReplyTimeSlot)
        slots.push_back(SlotJson(slot));
    return {{"AllDayLongReply", day.AllDayLongReply.Get()},
            {"FileName", day.FileName.StdString()},
            {"ReplyTimeSlot", std::move(slots)}};
}

} // namespace

ChannelSettingData ChannelSettingData::Defaults()
{
    // Only these fields differ from a default-constructed record; the enable flags stay 0, so
    // auto-reply starts switched off.
    ChannelSettingData data;
    data.RecordCondition = 1;
    data.AutoReplyRingCount = 7;
    data.LeaveMessageMaxTime = 60;
    data.LostVoltage = 3;
    data.OnHookVoltage = 48;
    data.OffHookVoltage = 8;
    data.RingVoltage = 90;
    return data;
}

bool ChannelSettingData::Parse(const json& object)
{
    using namespace SettingJson;
    // A non-object is refused before ReadArray is asked for the AutoReply array.
    const json* days = object.is_object() ? ReadArray(object, "AutoReply", DayCount) : nullptr;
    if (!days)
        return false;
    // Days are parsed in place, so a failure leaves the earlier days already replaced.
    for (int d = 0; d < DayCount; ++d) {
        if (!ParseDay((*days)[d], AutoReply[d]))
            return false;
    }
    return ReadNumber(object, "EnableLostWarning", EnableLostWarning) &&
           ReadNumber(object, "EnableAnnouncement", EnableAnnouncement) &&
           ReadNumber(object, "EnableAutoReply", EnableAutoReply) &&
           ReadNumber(object, "SaveAnnouncementToRecord", SaveAnnouncementToRecord) &&
           ReadNumber(object, "SaveAutoReplyToRecord", SaveAutoReplyToRecord) &&
           ReadNumber(object, "RecordCondition", RecordCondition) &&
           ReadNumber(object, "AutoReplyRingCount", AutoReplyRingCount) &&
           ReadNumber(object, "LeaveMessageMaxTime", LeaveMessageMaxTime) &&
           ReadNumber(object, "LostVoltage", LostVoltage) &&
           ReadNumber(object, "OnHookVoltage", OnHookVoltage) &&
           ReadNumber(object, "OffHookVoltage", OffHookVoltage) &&
           ReadNumber(object, "RingVoltage", RingVoltage) && ReadText(object, "ChannelName", ChannelName) &&
           ReadText(object, "AnnouncementFileName", AnnouncementFileName);
}

void ChannelSettingData::ToJson(json& object) const
{
    // Days are written in index order, Sunday first, matching how Parse indexes them.
    json days = json::array();
    for (const AutoReplyData& day : AutoReply)
        days.push_back(DayJson(day));
    object["AutoReply"] = std::move(days);
    object["EnableLostWarning"] = EnableLostWarning.Get();
    object["EnableAnnouncement"] = EnableAnnouncement.Get();
    object["EnableAutoReply"] = EnableAutoReply.Get();
    object["SaveAnnouncementToRecord"] = SaveAnnouncementToRecord.Get();
    object["SaveAutoReplyToRecord"] = SaveAutoReplyToRecord.Get();
    object["RecordCondition"] = RecordCondition.Get();
    object["AutoReplyRingCount"] = AutoReplyRingCount.Get();
    object["LeaveMessageMaxTime"] = LeaveMessageMaxTime.Get();
    object["LostVoltage"] = LostVoltage.Get();
    object["OnHookVoltage"] = OnHookVoltage.Get();
    object["OffHookVoltage"] = OffHookVoltage.Get();
    object["RingVoltage"] = RingVoltage.Get();
    object["ChannelName"] = ChannelName.StdString();
    object["AnnouncementFileName"] = AnnouncementFileName.StdString();
}

} // namespace VirtualDevice
