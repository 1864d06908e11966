/*
 * Converts the key-control record to and from its JSON object and supplies its defaults. Parse
 * fills fields as it reads and stops at the first bad entry, so a failure can leave the record
 * half changed. ToJson writes exactly the keys Parse requires.
 */
#include <app/VirtualDevice/KeyControlSettingData.h>
#include <app/VirtualDevice/SettingJson.h>

namespace VirtualDevice {

KeyControlSettingData KeyControlSettingData::Defaults()
{
    KeyControlSettingData data;
    for (int i = 0; i < StartKeyCount; ++i)
        data.Key[i] = JString::Format("##%d", (i + 1) % StartKeyCount);
    data.StopKey = "#*#";
    return data;
}

bool KeyControlSettingData::Parse(const json& object)
{
    using namespace SettingJson;
    // A non-object, a missing StartKey or fewer than ten entries fails; entries past the tenth are
    // ignored.
    const json* entries = object.is_object() ? ReadArray(object, "StartKey", StartKeyCount) : nullptr;
    if (!entries)
        return false;
    for (int i = 0; i < StartKeyCount; ++i) {
        const json& entry = (*entries)[i];
        if (!ReadNumber(entry, "Enable", Enable[i]) || !ReadText(entry, "FileName", FileName[i]) ||
            !ReadText(entry, "Key", Key[i]))
            return false;
    }
    return ReadText(object, "StopKey", StopKey);
}

void KeyControlSettingData::ToJson(json& object) const
{
    json entries = json::array();
    for (int i = 0; i < StartKeyCount; ++i)
        entries.push_back({{"Enable", Enable[i].Get()},
                           {"FileName", FileName[i].StdString()},
                           {"Key", Key[i].StdString()}});
    object["StartKey"] = std::move(entries);
    object["StopKey"] = StopKey.StdString();
}

} // namespace VirtualDevice
