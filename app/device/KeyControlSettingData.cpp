/*
 * Reads and writes the key-control records as the device API's JSON objects, field by field, with
 * the start keys as an array of objects.
 */
#include <app/device/DeviceJson.h>
#include <app/device/KeyControlSettingData.h>

#include <nlohmann/json.hpp>

using namespace DeviceJson;

bool StartKeyData::Read(const nlohmann::json& object)
{
    return ReadFlag(object, "Enable", Enable) && ReadText(object, "Key", Key) &&
           ReadText(object, "FileName", FileName);
}

nlohmann::json StartKeyData::ToJson() const
{
    nlohmann::json object = nlohmann::json::object();
    // The flag goes out as 0 or 1, not as a JSON boolean.
    object["Enable"] = int(Enable);
    object["Key"] = Key.StdString();
    object["FileName"] = FileName.StdString();
    return object;
}

bool KeyControlSettingData::Read(const nlohmann::json& object)
{
    return ReadText(object, "StopKey", StopKey) &&
           ReadArray(object, "StartKey", StartKeyCount,
                     [this](auto& element, int index) { return StartKey[index].Read(element); });
}

nlohmann::json KeyControlSettingData::ToJson() const
{
    nlohmann::json keys = nlohmann::json::array();
    // Every one of the StartKeyCount entries is written, disabled ones included, so the array
    // always has ten elements.
    for (auto& key : StartKey)
        keys.push_back(key.ToJson());
    nlohmann::json object = nlohmann::json::object();
    object["StopKey"] = StopKey.StdString();
    object["StartKey"] = std::move(keys);
    return object;
}
