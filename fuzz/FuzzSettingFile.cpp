#include "FuzzFolder.h"

#include <app/VirtualDevice/BaseSettingData.h>
#include <app/VirtualDevice/ChannelSettingData.h>
#include <app/VirtualDevice/KeyControlSettingData.h>
#include <app/VirtualDevice/RecordTimingSettingData.h>
#include <app/VirtualDevice/SettingFile.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Feeds one file's bytes to the setting-file reader and every record parser.
// A value that loads must save and load back unchanged; a record that parses
// must write JSON that parses to the same JSON again.

using nlohmann::json;
using namespace VirtualDevice;

static void Require(bool condition)
{
    if (!condition)
        std::abort();
}

static const std::string& Folder()
{
    const std::string& folder = FuzzFolder::Make("setting");
    Require(!folder.empty());
    return folder;
}

template <typename Record> static void CheckRecord(const json& value)
{
    Record record;
    if (!record.Parse(value))
        return;
    json written;
    record.ToJson(written);
    Record again;
    Require(again.Parse(written));
    json rewritten;
    again.ToJson(rewritten);
    Require(rewritten == written);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/Setting";
    FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr);
    Require(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    const SettingFile setting(path.c_str());
    json value;
    if (!setting.Load(value))
        return 0;
    CheckRecord<BaseSettingData>(value);
    CheckRecord<KeyControlSettingData>(value);
    CheckRecord<ChannelSettingData>(value);
    CheckRecord<RecordTimingSettingData>(value);

    Require(setting.Save(value));
    json again;
    Require(setting.Load(again) && again == value);
    return 0;
}
