#include <app/device/DeviceJson.h>
#include <app/device/FoundDeviceInfo.h>

#include <nlohmann/json.hpp>

using namespace DeviceJson;

bool FoundDeviceInfo::Parse(const nlohmann::json& object)
{
    return ReadText(object, "ID", ID) && ReadText(object, "Model", Model) &&
           ReadText(object, "DisplayModel", DisplayModel) && ReadText(object, "Version", Version) &&
           ReadText(object, "Address", Address) && ReadInt(object, "Port", Port) &&
           ReadInt(object, "Channels", Channels) && ReadFlag(object, "SupportPlayBack", SupportPlayBack);
}
