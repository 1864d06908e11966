#pragma once

#include <app/VirtualDevice/BaseSetting.h>
#include <app/VirtualDevice/ChannelSetting.h>
#include <app/VirtualDevice/KeyControlSetting.h>
#include <app/VirtualDevice/MaxChannels.h>
#include <app/VirtualDevice/RecordTimingSetting.h>

#include <array>
#include <memory>

namespace VirtualDevice {

// The complete settings of one device: the folder "/Setting" under the folder
// given, with the base, key-control and record-timing settings and one
// channel setting for each of the MaxChannels channels. It has no lock: building,
// restoring and deleting belong to one thread at a time.
class Setting
{
public:
    // Creates the folder with its missing parents, then each setting object,
    // which loads or restores its own file.
    explicit Setting(const JString& folder);

    const JString& Folder() const { return mFolder; }
    BaseSetting& Base() { return *mBase; }
    KeyControlSetting& KeyControl() { return *mKeyControl; }
    RecordTimingSetting& RecordTiming() { return *mRecordTiming; }
    ChannelSetting& Channel(int channel) { return *mChannels.at(channel); }

    // Restores every setting object to its defaults; results are not reported.
    void Restore();

private:
    JString mFolder;
    std::unique_ptr<BaseSetting> mBase;
    std::unique_ptr<KeyControlSetting> mKeyControl;
    std::unique_ptr<RecordTimingSetting> mRecordTiming;
    std::array<std::unique_ptr<ChannelSetting>, MaxChannels> mChannels;
};

} // namespace VirtualDevice
