/*
 * Settings object of the base record, whose key checks read the record under the object's lock.
 */
#include <app/VirtualDevice/BaseSetting.h>

namespace VirtualDevice {

BaseSetting::BaseSetting(const JString& folder) : SettingObject(folder + "/BaseSetting") {}

bool BaseSetting::KeyControlRecordStartDetection(JString keys) const
{
    std::lock_guard lock(mLock);
    // A substring match: with the default "###", the keys "12###" start a recording.
    return keys.Contains(mRecord.KeyRecordStart);
}

bool BaseSetting::KeyControlRecordStopDetection(JString keys) const
{
    std::lock_guard lock(mLock);
    return keys.Contains(mRecord.KeyRecordStop);
}

void BaseSetting::Saved()
{
    Changed();
}

} // namespace VirtualDevice
