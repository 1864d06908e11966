#pragma once

#include <app/VirtualDevice/KeyControlSettingData.h>
#include <app/VirtualDevice/SettingObject.h>

#include <functional>

namespace VirtualDevice {

// The file "/KeyControlSetting" of a setting set: ten start keys that each
// play a file, and one stop key.
class KeyControlSetting : public SettingObject<KeyControlSettingData>
{
public:
    explicit KeyControlSetting(const JString& folder);

    // Calls play, without the lock, with the file of the first start key in
    // entry order that keys contains; the enable flags are not consulted.
    void PlayBackStartDetection(JString keys, const std::function<void(const JString&)>& play) const;
    bool PlayBackStopDetection(JString keys) const;
};

} // namespace VirtualDevice
