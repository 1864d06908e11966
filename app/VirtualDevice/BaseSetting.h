#pragma once

#include <app/VirtualDevice/BaseSettingData.h>
#include <app/VirtualDevice/SettingObject.h>

#include <corekit/JSignal.h>

namespace VirtualDevice {

// The file "/BaseSetting" of a setting set. The key texts start and stop a
// recording when a text of keys received on a line contains them.
class BaseSetting : public SettingObject<BaseSettingData>
{
public:
    explicit BaseSetting(const JString& folder);

    bool KeyControlRecordStartDetection(JString keys) const;
    bool KeyControlRecordStopDetection(JString keys) const;

    // After every successful save, with the object's lock held: a slot that
    // runs at once must not call back into this object.
    JSignal<> Changed;

protected:
    void Saved() override;
};

} // namespace VirtualDevice
