// The management operations under "/VirtualDevice/"; each runs on the web
// thread with the manager's mutex held.

#include <app/VirtualDevice/Environment.h>
#include <app/VirtualDevice/VirtualDevice.h>
#include <app/VirtualDevice/VirtualDeviceManager.h>
#include <app/VirtualDevice/WebConnection.h>
#include <app/VirtualDevice/WebServer.h>

#include <corekit/JDirectory.h>

#include <chrono>
#include <thread>

namespace VirtualDevice {

using json = nlohmann::json;

namespace {

// The text under key of a JSON object body; false for a body that is not
// JSON, not an object, or lacks the text.
bool ReadText(const json& body, const char* key, JString& text)
{
    if (!body.is_object())
        return false;
    auto found = body.find(key);
    if (found == body.end() || !found->is_string())
        return false;
    // On failure the text is left unchanged.
    text = JString(found->get<std::string>());
    return true;
}

} // namespace

void VirtualDeviceManager::EnableScanService(WebConnection* connection)
{
    // OpenResponder is used rather than Start, because Start would lock the mutex this handler
    // already holds; devices dropped by Stop are not reloaded here. A failed bind gives the "Port
    // is already occupied" row.
    if (OpenResponder())
        connection->ResponseOK();
    else
        connection->ResponseError(18);
}

void VirtualDeviceManager::GetRecordPath(WebConnection* connection)
{
    // With no record path set, the answer is {"Path":""}.
    connection->ResponseJson(json{{"Path", mRecordPath.StdString()}});
}

void VirtualDeviceManager::SetRecordPath(WebConnection* connection)
{
    json body;
    JString path;
    // The folder is created before the path is accepted, so a path that cannot be made is rejected
    // as an invalid parameter.
    if (!connection->ParseJson(body) || !ReadText(body, "Path", path) || !JDirectory::Create(path, true)) {
        connection->ResponseError(2);
        return;
    }
    // The previous path is kept so that a failed save leaves memory matching the file.
    JString previous = mRecordPath;
    mRecordPath = path;
    if (!SaveRecordPath()) {
        mRecordPath = previous;
        connection->ResponseError(4);
        return;
    }
    // Every device is first switched off recording, and only then do all of them start on the new
    // path, even when it equals the old one.
    for (auto& [id, device] : mDevices)
        device->DisableRecord();
    for (auto& [id, device] : mDevices)
        device->EnableRecord(mRecordPath);
    connection->ResponseOK();
}

void VirtualDeviceManager::List(WebConnection* connection)
{
    // "Array" starts as null and becomes an array on the first push_back; with no devices the
    // answer is {"Array":null}.
    json answer{{"Array", nullptr}};
    for (auto& [id, device] : mDevices) {
        json description = json::object();
        device->ToJson(description);
        // Set after ToJson, so this Name replaces any that ToJson wrote; discovery replies carry
        // no such field.
        description["Name"] = device->Name().StdString();
        answer["Array"].push_back(std::move(description));
    }
    connection->ResponseJson(answer);
}

void VirtualDeviceManager::Create(WebConnection* connection)
{
    json body;
    JString name;
    if (!connection->ParseJson(body) || !ReadText(body, "Name", name)) {
        connection->ResponseError(2);
        return;
    }
    // IDs are made of the local time to the second.
    JString id = Environment::GenerateVirtualID();
    // Two Creates within one second would get the same ID, so the loop sleeps 20 ms at a time,
    // about 50 tries, until the clock reaches the next second.
    while (mDevices.contains(id)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        id = Environment::GenerateVirtualID();
    }
    // A folder of that name that no device loaded is not this creation's.
    const bool newFolder = !JDirectory::Exists(Environment::Instance()->VirtualDeviceFolder() + "/" + id);
    auto device = std::make_unique<VirtualDevice>(id, name);
    if (!device->Save()) {
        // What the failed creation made (its account folder) goes with it.
        if (newFolder)
            (void)device->Delete();
        connection->ResponseError(4);
        return;
    }
    if (!mRecordPath.IsEmpty())
        device->EnableRecord(mRecordPath);
    // The device joins the map only after Save succeeded, so a failed creation leaves the map as
    // it was.
    mDevices.emplace(id, std::move(device));
    connection->ResponseOK();
}

void VirtualDeviceManager::Delete(WebConnection* connection)
{
    json body;
    JString id;
    if (!connection->ParseJson(body) || !ReadText(body, "ID", id)) {
        connection->ResponseError(2);
        return;
    }
    auto found = mDevices.find(id);
    if (found == mDevices.end()) {
        connection->ResponseError(6);
        return;
    }
    // The disk copy goes first; if deleting it fails, the device stays listed and served.
    if (!found->second->Delete()) {
        connection->ResponseError(4);
        return;
    }
    // Withdrawn as a WebSocket owner before erase frees it.
    WebServer::Instance()->RemoveWebSocketOwner(found->second.get());
    mDevices.erase(found);
    connection->ResponseOK();
}

void VirtualDeviceManager::Rename(WebConnection* connection)
{
    json body;
    JString id;
    JString name;
    if (!connection->ParseJson(body) || !ReadText(body, "ID", id) || !ReadText(body, "Name", name)) {
        connection->ResponseError(2);
        return;
    }
    VirtualDevice* device = FindDevice(id);
    if (!device) {
        connection->ResponseError(6);
        return;
    }
    if (device->Rename(name))
        connection->ResponseOK();
    else
        connection->ResponseError(4);
}

} // namespace VirtualDevice
