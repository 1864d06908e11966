#include <app/common/SoftwareSettings.h>
#include <app/device/WebDevice.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// Input: one status message as the device pushes it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static WebDevice* device = [] {
        auto* created = new WebDevice("/nonexistent/fuzz", "FUZZRECORDER00000001");
        created->Channels = MaxChannels;
        // Finished recordings reach the follow-up, which stops at the user
        // lookup: the device knows no account, so nothing is sent.
        SoftwareSettings::Instance()->NotesPopup = true;
        return created;
    }();
    device->UpdateStatus(std::string(reinterpret_cast<const char*>(bytes), size));
    for (auto& channel : device->Status.ChannelStatus) {
        if (channel.Channel < 0 || channel.Channel >= MaxChannels)
            std::abort();
    }
    return 0;
}
