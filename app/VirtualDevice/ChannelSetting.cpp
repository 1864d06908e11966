/*
 * A channel's settings object that saves records, raises Changed with its channel after each save,
 * and picks the auto-reply file for a ringing call from the record and the injected clock.
 */
#include <app/VirtualDevice/ChannelSetting.h>

#include <optional>

namespace VirtualDevice {

ChannelSetting::ChannelSetting(const JString& folder, int channel)
    : SettingObject(folder + JString::Format("/ChannelSetting%02d", channel)), mChannel(channel)
{
}

bool ChannelSetting::Save(const ChannelSettingData& data)
{
    std::lock_guard lock(mLock);
    // The record is adopted only after it is stored, so a failed store leaves the record in memory
    // unchanged.
    if (!StoreRecord(data))
        return false;
    mRecord = data;
    Saved();
    return true;
}

void ChannelSetting::AutoReplyDetection(int ringCount, const std::function<void(const JString&)>& reply) const
{
    std::optional<JString> file;
    {
        std::lock_guard lock(mLock);
        if (mRecord.EnableAutoReply == 0 || ringCount < mRecord.AutoReplyRingCount)
            return;
        const DateTime now = mClock();
        if (now.tm_wday < 0 || now.tm_wday >= ChannelSettingData::DayCount)
            return;
        const AutoReplyData& day = mRecord.AutoReply[now.tm_wday];
        // The minute of the day: 14:30 gives 870, which matches a slot from 840 to 900 with both
        // ends inclusive; the first enabled matching slot wins.
        const int minute = now.tm_hour * 60 + now.tm_min;
        if (day.AllDayLongReply != 0) {
            file = day.FileName;
        } else {
            for (const ReplyTimeSlotData& slot : day.ReplyTimeSlot) {
                if (slot.Enable != 0 && slot.Start() <= minute && minute <= slot.End()) {
                    file = slot.FileName;
                    break;
                }
            }
        }
    }
    if (file)
        reply(*file);
}

void ChannelSetting::Saved()
{
    Changed(mChannel);
}

} // namespace VirtualDevice
