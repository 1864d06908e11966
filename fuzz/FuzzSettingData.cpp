/*
 * Parses the input once as JSON with exceptions turned off and drops any text that does not parse.
 * Each record type then reads that same value, and whatever it reads is written with
 * DeviceJson::Dump, parsed again and read a second time. Most types go through the one template;
 * the NTP and online-user checks are written apart because the NTP writer can fail and online
 * users are read and written as a whole list. Each failed check aborts, which libFuzzer reports as
 * a crash.
 */
#include <app/device/BaseSettingData.h>
#include <app/device/ChannelSettingData.h>
#include <app/device/DeviceJson.h>
#include <app/device/KeyControlSettingData.h>
#include <app/device/NetworkSettingData.h>
#include <app/device/NtpSettingData.h>
#include <app/device/OnlineUserItem.h>
#include <app/device/RecordTimingSettingData.h>
#include <app/device/ScheduledRestartSettingData.h>
#include <app/device/UserListData.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

// Feeds one device reply to every record reader. A reply that reads must
// write back to text that reads to the same record.

using nlohmann::json;

static void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The dumped text must parse back to a value equal to the one written, so the writer drops
// nothing; the parsed copy is returned so the second read sees only what a receiver of that text
// would see.
static json Written(const json& object)
{
    auto text = DeviceJson::Dump(object);
    auto parsed = json::parse(text, nullptr, false);
    Require(!parsed.is_discarded() && parsed == object);
    return parsed;
}

// A reply that this record type does not read is skipped; one that does must read back from its
// own written form into a record equal to the first.
template <typename Record> static void CheckRecord(const json& reply)
{
    Record record;
    if (!record.Read(reply))
        return;
    Record again;
    Require(again.Read(Written(record.ToJson())) && again == record);
}

static void CheckNtp(const json& reply)
{
    NtpSettingData record;
    if (!record.Read(reply))
        return;
    json object;
    // Only a zone text that is empty cannot be sent back.
    if (!record.ToJson(object)) {
        // Any other failure of the writer aborts.
        Require(record.TimeZone == -1 && record.TimeZoneText.IsEmpty());
        return;
    }
    NtpSettingData again;
    Require(again.Read(Written(object)) && again == record);
}

static void CheckOnlineUsers(const json& reply)
{
    JVector<OnlineUserItem> users;
    if (!OnlineUserItem::ReadList(reply, users))
        return;
    JVector<OnlineUserItem> again;
    // The whole list goes out and comes back in one piece, and it must compare equal to the list
    // first read.
    Require(OnlineUserItem::ReadList(Written(OnlineUserItem::ListToJson(users)), again) && again == users);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto reply = json::parse(data, data + size, nullptr, false);
    if (reply.is_discarded())
        return 0;
    CheckRecord<BaseSettingData>(reply);
    CheckNtp(reply);
    CheckRecord<ChannelSettingData>(reply);
    CheckRecord<KeyControlSettingData>(reply);
    CheckRecord<NetworkSettingData>(reply);
    CheckRecord<RecordTimingSettingData>(reply);
    CheckRecord<ScheduledRestartSettingData>(reply);
    CheckRecord<UserListData>(reply);
    CheckOnlineUsers(reply);
    return 0;
}
