#include <app/VirtualDevice/Setting.h>

#include <corekit/JDirectory.h>

namespace VirtualDevice {

Setting::Setting(const JString& folder) : mFolder(folder + "/Setting")
{
    // A folder that cannot be made leaves the records at zeros: their files
    // cannot be written either.
    (void)JDirectory::Create(mFolder, true);
    mBase = std::make_unique<BaseSetting>(mFolder);
    mKeyControl = std::make_unique<KeyControlSetting>(mFolder);
    mRecordTiming = std::make_unique<RecordTimingSetting>(mFolder);
    for (int channel = 0; channel < MaxChannels; ++channel)
        mChannels[channel] = std::make_unique<ChannelSetting>(mFolder, channel);
}

void Setting::Restore()
{
    (void)mBase->Restore();
    (void)mKeyControl->Restore();
    (void)mRecordTiming->Restore();
    for (auto& channel : mChannels)
        (void)channel->Restore();
}

} // namespace VirtualDevice
