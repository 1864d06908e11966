/*
 * Reads a discovery answer into its members and checks its port and channel count.
 */
#include <app/device/Device.h>
#include <app/device/DeviceJson.h>
#include <app/device/FoundDeviceInfo.h>

#include <nlohmann/json.hpp>

using namespace DeviceJson;

bool FoundDeviceInfo::Parse(const nlohmann::json& object)
{
    // Stops at the first key that fails; the range check runs only after every key has been read.
    return ReadText(object, "ID", ID) && ReadText(object, "Model", Model, MaxShortTextLength) &&
           ReadText(object, "DisplayModel", DisplayModel, MaxShortTextLength) &&
           ReadText(object, "Version", Version, MaxShortTextLength) && ReadText(object, "Address", Address) &&
           ReadInt(object, "Port", Port) && ReadInt(object, "Channels", Channels) &&
           ReadFlag(object, "SupportPlayBack", SupportPlayBack) && HasValidNumbers();
}

bool FoundDeviceInfo::HasValidNumbers() const
{
    return Port >= 1 && Port <= MaxPort && Channels >= 1 && Channels <= MaxChannels;
}
