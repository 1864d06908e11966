/*
 * Matches a key sequence against the key-control record, holding the setting lock only while the
 * record is read.
 */
#include <app/VirtualDevice/KeyControlSetting.h>

#include <optional>

namespace VirtualDevice {

KeyControlSetting::KeyControlSetting(const JString& folder) : SettingObject(folder + "/KeyControlSetting") {}

void KeyControlSetting::PlayBackStartDetection(JString keys,
                                               const std::function<void(const JString&)>& play) const
{
    // The file name is copied out under the lock so that play runs unlocked and can itself take
    // the same non-recursive mutex.
    std::optional<JString> file;
    {
        std::lock_guard lock(mLock);
        // The loop stops at the first hit, so an earlier entry wins when several keys appear in
        // the sequence.
        for (int i = 0; i < KeyControlSettingData::StartKeyCount && !file; ++i) {
            if (keys.Contains(mRecord.Key[i]))
                file = mRecord.FileName[i];
        }
    }
    if (file)
        play(*file);
}

bool KeyControlSetting::PlayBackStopDetection(JString keys) const
{
    std::lock_guard lock(mLock);
    return keys.Contains(mRecord.StopKey);
}

} // namespace VirtualDevice
