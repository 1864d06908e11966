/*
 * Gathers the answers of one discovery scan behind one mutex. Each answer that parses with a new,
 * valid ID is stored under that ID, the ID's bytes are appended to the broadcast request, and the
 * callback hears of it.
 */
#include <app/common/DeviceId.h>
#include <app/device/DeviceJson.h>
#include <app/device/ScanDeviceCache.h>

#include <nlohmann/json.hpp>

namespace {

// The request starts as these four bytes. Each found ID is appended after it directly, with no
// separator.
const std::vector<unsigned char> EmptyRequest = {'S', 'c', 'a', 'n'};

} // namespace

ScanDeviceCache::ScanDeviceCache(DeviceCallback callback)
    : Request(EmptyRequest), Callback(std::move(callback))
{
}

void ScanDeviceCache::Clear()
{
    std::lock_guard lock(Mutex);
    Found.Clear();
    Request = EmptyRequest;
}

void ScanDeviceCache::AddDevice(const JString& address, const char* text)
{
    std::lock_guard lock(Mutex);
    auto object = DeviceJson::Parse(text);
    if (!object.is_object())
        return;
    auto id = object.find("ID");
    if (id == object.end() || !id->is_string())
        return;
    JString key = id->get<std::string>();
    // The Contains check keeps the first answer for an ID; a later answer for the same ID, even
    // from another address, is dropped.
    if (!DeviceId::IsValidDiscovered(key) || Found.Contains(key))
        return;
    // The sender's address is put into the object, replacing any "Address" the datagram carried,
    // so that Parse receives it with the other fields.
    object["Address"] = address.StdString();
    FoundDeviceInfo info;
    if (!info.Parse(object))
        return;
    Found.Insert(key, info);
    Request.insert(Request.end(), key.StdString().begin(), key.StdString().end());
    if (Callback)
        Callback(info);
}

void ScanDeviceCache::SendRequest(const std::function<void(const std::vector<unsigned char>&)>& send)
{
    std::lock_guard lock(Mutex);
    // Holding the lock while send runs keeps AddDevice from changing Request in the middle of a
    // send.
    send(Request);
}
