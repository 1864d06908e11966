/*
 * Answers timetable questions for the recorder from the record-timing record, under the setting
 * lock.
 */
#include <app/VirtualDevice/RecordTimingSetting.h>

namespace VirtualDevice {

RecordTimingSetting::RecordTimingSetting(const JString& folder)
    : SettingObject(folder + "/RecordTimingSetting")
{
}

bool RecordTimingSetting::RecordTimingHitCheck(const DateTime& time) const
{
    return mRecord.Covers(time.tm_wday, time.tm_hour * 60 + time.tm_min);
}

bool RecordTimingSetting::AllowRecording(const DateTime& time) const
{
    std::lock_guard lock(mLock);
    // A disabled timetable never blocks recording. Mode 2 and unknown modes also allow it, so only
    // modes 0 and 1 restrict.
    if (mRecord.Enable == 0)
        return true;
    switch (mRecord.Mode) {
    case 0:
        return RecordTimingHitCheck(time);
    case 1:
        return !RecordTimingHitCheck(time);
    default:
        return true;
    }
}

bool RecordTimingSetting::TimedRecordingHit() const
{
    std::lock_guard lock(mLock);
    if (mRecord.Enable == 0 || mRecord.Mode != 2)
        return false;
    // The time comes from mClock, which is the system clock unless SetClock replaced it, and is
    // read with the lock held.
    return RecordTimingHitCheck(mClock());
}

} // namespace VirtualDevice
