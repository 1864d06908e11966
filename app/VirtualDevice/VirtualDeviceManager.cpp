/*
 * Keeps the process-wide manager of virtual devices. Its constructor loads the record path and
 * every valid device folder, fills the operation table, and then registers with the web server
 * under "VirtualDevice" and "Device". Start loads again any devices an earlier Stop dropped and
 * opens the UDP responder thread. Stop closes the socket, joins the thread and deletes the
 * devices. Web requests come through Entry, which holds the mutex while it either runs a
 * management operation for a local request or hands the request to one device through
 * RouteToDevice.
 */
#include <app/VirtualDevice/Environment.h>
#include <app/VirtualDevice/LocalRequest.h>
#include <app/VirtualDevice/SettingFile.h>
#include <app/VirtualDevice/VirtualDevice.h>
#include <app/VirtualDevice/VirtualDeviceManager.h>
#include <app/VirtualDevice/WebConnection.h>
#include <app/VirtualDevice/WebServer.h>

#include <app/common/DeviceId.h>

#include <corekit/JDirectory.h>

namespace VirtualDevice {

VirtualDeviceManager* VirtualDeviceManager::Instance()
{
    // A function-local static is built on the first call and destroyed at exit, so its destructor
    // stops a responder that is still running.
    static VirtualDeviceManager manager;
    return &manager;
}

VirtualDeviceManager::VirtualDeviceManager()
{
    Reload();
    using M = VirtualDeviceManager;
    // The flag tells TakesBody which operations read a JSON body; a request for any other
    // operation is answered without its body being read.
    mOperations = {
        {"EnableScanService", {&M::EnableScanService, false}},
        {"GetRecordPath", {&M::GetRecordPath, false}},
        {"SetRecordPath", {&M::SetRecordPath, true}},
        {"List", {&M::List, false}},
        {"Create", {&M::Create, true}},
        {"Delete", {&M::Delete, true}},
        {"Rename", {&M::Rename, true}},
    };
    // Registration comes last, so the server cannot call Entry before the devices are loaded and
    // the table is filled.
    WebServer::Instance()->RegisterInterface("VirtualDevice", this);
    WebServer::Instance()->RegisterInterface("Device", this);
}

VirtualDeviceManager::~VirtualDeviceManager()
{
    // Stop takes the mutex itself and returns at once when nothing runs, so it is called before
    // the lock below.
    Stop();
    std::lock_guard lock(mMutex);
    DeleteDevices();
}

void VirtualDeviceManager::Reload()
{
    {
        std::lock_guard lock(mMutex);
        DeleteDevices();
        mRecordPath = JString();
        // The counts of replies already sent are forgotten along with the devices.
        mReplyLimiter = ReplyLimiter();
        mDevicesDropped = false;
    }
    (void)LoadRecordPath();
    // The record path is read first, so that each device loaded here starts recording to it; a
    // missing or malformed file leaves the path empty.
    GetVirtualDeviceList();
}

void VirtualDeviceManager::GetVirtualDeviceList()
{
    std::lock_guard lock(mMutex);
    // IDs already in the map are skipped, so a call from Start adds only the devices that are not
    // loaded.
    for (const JFilePath& entry : JDirectory::FileList(Environment::Instance()->VirtualDeviceFolder())) {
        const JString id = entry.FileName().ToString();
        // The ID names the device's folder: an entry that is no valid ID is
        // not touched, so no account folder is made beside the record-path file.
        if (!DeviceId::IsValid(id) || mDevices.contains(id))
            continue;
        auto device = std::make_unique<VirtualDevice>(id);
        // A folder whose device fails to load is skipped and left on disk.
        if (!device->Load())
            continue;
        if (!mRecordPath.IsEmpty())
            device->EnableRecord(mRecordPath);
        mDevices.emplace(id, std::move(device));
    }
}

void VirtualDeviceManager::DeleteDevices()
{
    // Each device is withdrawn as a WebSocket owner before clear() frees it.
    for (auto& [id, device] : mDevices)
        WebServer::Instance()->RemoveWebSocketOwner(device.get());
    mDevices.clear();
}

void VirtualDeviceManager::SetDiscoveryAddress(const JString& address)
{
    std::lock_guard lock(mMutex);
    mDiscoveryAddress = address;
}

bool VirtualDeviceManager::Start()
{
    // Devices that Stop deleted are still on disk; a service started again
    // serves them again.
    if (mDevicesDropped.exchange(false))
        GetVirtualDeviceList();
    std::lock_guard lock(mMutex);
    return OpenResponder();
}

bool VirtualDeviceManager::OpenResponder()
{
    // EnableScanService also comes here with the mutex already held, so a second opening is simply
    // reported as success.
    if (mRunning)
        return true;
    if (!mSocket.Open(JSocket::UDP) || !mSocket.Bind(JSocketAddr(mDiscoveryAddress, mDiscoveryPort))) {
        // The socket is closed on any failure, so a later attempt opens it fresh.
        mSocket.Close();
        return false;
    }
    // mRunning is set before the thread starts, because Run loops only while it is true and could
    // otherwise exit at once.
    mRunning = true;
    if (!JThread::Start()) {
        mRunning = false;
        mSocket.Close();
        return false;
    }
    return true;
}

void VirtualDeviceManager::Stop()
{
    {
        std::lock_guard lock(mMutex);
        if (!mRunning)
            return;
        // With mRunning false, Run leaves its loop after its current receive returns.
        mRunning = false;
        mSocket.Close();
    }
    // The responder may be waiting for the mutex to send a reply.
    Join();
    std::lock_guard lock(mMutex);
    DeleteDevices();
    // Start sees this flag and reads the folder again.
    mDevicesDropped = true;
}

bool VirtualDeviceManager::Entry(WebConnection* connection, JVector<WebString>& segments)
{
    // Returning false lets the server serve a file for the path.
    if (segments.IsEmpty())
        return false;
    std::lock_guard lock(mMutex);
    if (segments[0] == WebString("VirtualDevice")) {
        segments.Erase(0);
        if (segments.IsEmpty())
            return false;
        auto operation = mOperations.find(segments[0]);
        if (operation == mOperations.end())
            return false;
        // A known operation from a request that is not local is still answered, with the
        // "Permission denied" row, and returns true, so no file is served in its place.
        if (!LocalRequest::Accepts(connection->Request()))
            connection->ResponseError(5);
        else
            (this->*operation->second.handler)(connection);
        return true;
    }
    if (segments[0] == WebString("Device"))
        return RouteToDevice(connection, segments);
    return false;
}

bool VirtualDeviceManager::TakesBody(const JVector<WebString>& segments) const
{
    if (segments.Size() < 2)
        return false;
    // The operation table is filled before the manager registers and never changes.
    if (segments[0] == WebString("VirtualDevice")) {
        // For example, ["VirtualDevice","Create"] gives true, while ["VirtualDevice","List"] gives
        // false and that request's body goes unread.
        auto operation = mOperations.find(segments[1]);
        return operation != mOperations.end() && operation->second.takesBody;
    }
    return segments[0] == WebString("Device") && VirtualDevice::TakesBody(segments[1]);
}

VirtualDevice* VirtualDeviceManager::FindDevice(const JString& id) const
{
    // Callers hold the mutex; the pointer stays valid only while they do.
    auto found = mDevices.find(id);
    return found == mDevices.end() ? nullptr : found->second.get();
}

bool VirtualDeviceManager::RouteToDevice(WebConnection* connection, JVector<WebString>& segments)
{
    VirtualDevice* device = nullptr;
    JString id;
    if (connection->GetStringParam("ID", id)) {
        device = FindDevice(id);
        if (!device) {
            // An ID that names no device gets the "Device does not exist" error; the request is
            // never routed to some other device.
            connection->ResponseError(6);
            return true;
        }
    } else if (mDevices.empty()) {
        // With no ID and no devices, the answer is the "Invalid parameter" row.
        connection->ResponseError(2);
        return true;
    } else {
        // The device whose login holds the token, before the smallest ID: the
        // device client names the device only when it logs in.
        if (connection->GetToken()) {
            // The map is ordered by ID, so the scan goes from the smallest ID, and begin() below
            // is the smallest ID.
            for (auto& [key, candidate] : mDevices) {
                if (candidate->Users().ExistsOnlineUser(connection->Token())) {
                    device = candidate.get();
                    break;
                }
            }
        }
        if (!device)
            device = mDevices.begin()->second.get();
    }
    // Dropping "Device" makes the device's own operation the first segment.
    segments.Erase(0);
    return device->Entry(connection, segments);
}

JString VirtualDeviceManager::RecordPathFile() const
{
    // The file sits among the device folders; GetVirtualDeviceList skips it because its name is
    // not a valid ID.
    return Environment::Instance()->VirtualDeviceFolder() + "/RecordPath";
}

bool VirtualDeviceManager::LoadRecordPath()
{
    nlohmann::json value;
    // On every failure mRecordPath is left as it was.
    if (!SettingFile(RecordPathFile()).Load(value) || !value.is_object())
        return false;
    auto path = value.find("RecordPath");
    if (path == value.end() || !path->is_string())
        return false;
    mRecordPath = JString(path->get<std::string>());
    return true;
}

bool VirtualDeviceManager::SaveRecordPath()
{
    // The folder is created, with its parents, because the first save may come before any device
    // exists.
    if (!JDirectory::Create(Environment::Instance()->VirtualDeviceFolder(), true))
        return false;
    // The key written here is the one LoadRecordPath reads back.
    return SettingFile(RecordPathFile()).Save(nlohmann::json{{"RecordPath", mRecordPath.StdString()}});
}

} // namespace VirtualDevice
