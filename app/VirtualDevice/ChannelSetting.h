#pragma once

#include <app/VirtualDevice/ChannelSettingData.h>
#include <app/VirtualDevice/LocalClock.h>
#include <app/VirtualDevice/SettingObject.h>

#include <corekit/JSignal.h>

#include <functional>

namespace VirtualDevice {

// The file "/ChannelSettingNN" of a setting set, for the 0-based channel NN.
class ChannelSetting : public SettingObject<ChannelSettingData>
{
public:
    ChannelSetting(const JString& folder, int channel);

    int Channel() const { return mChannel; }

    using SettingObject::Save;
    // Stores and adopts a record given in memory, without validation.
    [[nodiscard]] bool Save(const ChannelSettingData& data);

    // Calls reply, without the lock, with the file that answers a call after
    // ringCount rings at the local time now; does nothing when none answers.
    void AutoReplyDetection(int ringCount, const std::function<void(const JString&)>& reply) const;

    void SetClock(LocalClock clock) { mClock = std::move(clock); }

    // The channel after every successful save, with the object's lock held.
    JSignal<int> Changed;

protected:
    void Saved() override;

private:
    int mChannel;
    LocalClock mClock = SystemLocalTime;
};

} // namespace VirtualDevice
