/*
 * Converts the network record to and from the device API's JSON object.
 */
#include <app/device/DeviceJson.h>
#include <app/device/NetworkSettingData.h>

#include <nlohmann/json.hpp>

using namespace DeviceJson;

bool NetworkSettingData::Read(const nlohmann::json& object)
{
    // The chain stops at the first failing key, so fields after it keep their old values while
    // earlier ones are already replaced.
    return ReadText(object, "IP", IP) && ReadText(object, "Mask", Mask) &&
           ReadText(object, "Gateway", Gateway) && ReadText(object, "DNS", DNS) &&
           ReadText(object, "MAC", MAC) && ReadInt(object, "Port", Port) && ReadInt(object, "Mode", Mode) &&
           ReadFlag(object, "EnableCloud", EnableCloud);
}

nlohmann::json NetworkSettingData::ToJson() const
{
    nlohmann::json object = nlohmann::json::object();
    object["IP"] = IP.StdString();
    object["Mask"] = Mask.StdString();
    object["Gateway"] = Gateway.StdString();
    object["DNS"] = DNS.StdString();
    object["MAC"] = MAC.StdString();
    object["Port"] = Port;
    object["Mode"] = Mode;
    // Sent as 0 or 1 rather than a JSON boolean.
    object["EnableCloud"] = int(EnableCloud);
    return object;
}
