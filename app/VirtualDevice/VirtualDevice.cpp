/*
 * Handles requests for one virtual recorder. A static table maps each operation name to a handler,
 * whether it needs a logged-in token and whether it reads a body. Entry looks up the first path
 * segment, checks and refreshes the token through the device's UserManager, then calls the
 * handler; most handlers give fixed answers. Status and audio WebSocket connections are kept by
 * connection ID with their tokens, so the timer can keep those logins alive before each idle
 * check, and WebSocketClose drops them. The Info file in the device folder holds the device name.
 */
#include <app/VirtualDevice/DateTime.h>
#include <app/VirtualDevice/Environment.h>
#include <app/VirtualDevice/MaxChannels.h>
#include <app/VirtualDevice/SettingFile.h>
#include <app/VirtualDevice/VirtualDevice.h>
#include <app/VirtualDevice/WebConnection.h>

#include <corekit/JDirectory.h>

namespace VirtualDevice {

using json = nlohmann::json;

// Permission flags of an account that the device tests.
static constexpr int BaseSettingPermission = 2;
// Like BaseSettingPermission, an index into the six UserData::Permission flags, here the last one.
static constexpr int MonitorPermission = 5;

// The codes that handlers pass to ResponseError.
enum ErrorCode : WebErrno
{
    InvalidParameter = 2,
    OperationFailed = 4,
    PermissionDenied = 5,
    NotLoggedIn = 11,
    WrongUserNameOrPassword = 12,
    UserLimitReached = 13,
    FileDoesNotExist = 17,
};

// Delegates with an empty name and, through the next constructor, the service's WebServer
// instance.
VirtualDevice::VirtualDevice(const JString& id) : VirtualDevice(id, JString()) {}

VirtualDevice::VirtualDevice(const JString& id, const JString& name)
    : VirtualDevice(id, name, *WebServer::Instance())
{
}

// mUsers is built from mFolder, which works because mFolder is declared before mUsers in the
// class; reordering the members would read mFolder before it is built.
VirtualDevice::VirtualDevice(const JString& id, const JString& name, WebServer& server)
    : mServer(server), mId(id), mName(name),
      mFolder(Environment::Instance()->VirtualDeviceFolder() + "/" + id),
      mUsers(std::make_unique<UserManager>(mFolder))
{
    // The timer callback captures this, so the destructor must deregister it under the same mId.
    mServer.RegisterCallBack(WebServer::Timer, mId, [this] { TimerCallBack(); });
}

VirtualDevice::~VirtualDevice()
{
    // Deregistering and dropping WebSocket ownership keep the server from calling back into a
    // destroyed device.
    mServer.DeregisterCallBack(WebServer::Timer, mId);
    mServer.RemoveWebSocketOwner(this);
}

const std::map<WebString, VirtualDevice::Operation>& VirtualDevice::Operations()
{
    using V = VirtualDevice;
    // Each entry is {token, handler, takesBody}: token means Entry demands a logged-in token
    // first, and takesBody defaults to false, so only Login and SetBaseSetting read a body.
    static const std::map<WebString, Operation> operations = {
        {"GetBoundList", {false, &V::AnswerNull}},
        {"BindSamplingCard", {false, &V::AnswerInvalidParameter}},
        {"UnbindSamplingCard", {false, &V::AnswerInvalidParameter}},
        {"Login", {false, &V::Login, true}},
        {"GetDeviceInfo", {true, &V::GetDeviceInfo}},
        {"GetDeviceStatus", {true, &V::AnswerNull}},
        {"GetRecordCondition", {true, &V::AnswerNull}},
        {"GetChannelName", {true, &V::AnswerNull}},
        {"GetChannelVoltage", {true, &V::AnswerInvalidParameter}},
        {"GetDateTime", {true, &V::GetDateTime}},
        {"GetBaseSetting", {true, &V::AnswerNull}},
        {"SetBaseSetting", {true, &V::SetBaseSetting, true}},
        {"GetChannelSetting", {true, &V::AnswerInvalidParameter}},
        {"SetChannelSetting", {true, &V::AnswerInvalidParameter}},
        {"GetKeyControlSetting", {true, &V::AnswerNull}},
        {"SetKeyControlSetting", {true, &V::AnswerPermissionDenied}},
        {"GetRecordTimingSetting", {true, &V::AnswerNull}},
        {"SetRecordTimingSetting", {true, &V::AnswerPermissionDenied}},
        {"GetUserList", {true, &V::GetUserList}},
        {"CreateUser", {true, &V::AnswerPermissionDenied}},
        {"DeleteUser", {true, &V::AnswerPermissionDenied}},
        {"EditUser", {true, &V::AnswerPermissionDenied}},
        {"GetOnlineUserList", {true, &V::GetOnlineUserList}},
        {"GetPlayBackFileList", {true, &V::GetPlayBackFileList}},
        {"DeletePlayBackFile", {true, &V::AnswerPermissionDenied}},
        {"ListRecord", {true, &V::AnswerInvalidParameter}},
        {"QueryRecord", {true, &V::AnswerInvalidParameter}},
        {"StatisticRecord", {true, &V::AnswerInvalidParameter}},
        {"DeleteRecord", {true, &V::AnswerOK}},
        {"EditRecordNotes", {true, &V::AnswerOK}},
        {"GetLatestRecordInfo", {true, &V::AnswerInvalidParameter}},
        {"GetLatestRecordTime", {true, &V::AnswerOperationFailed}},
        {"GetEarliestRecordTime", {true, &V::AnswerOperationFailed}},
        {"GetDaysInMonthDir", {true, &V::AnswerInvalidParameter}},
        {"Monitor", {true, &V::Monitor}},
        {"Dial", {true, &V::AnswerOperationFailed}},
        {"PlayAudioFile", {true, &V::AnswerOperationFailed}},
        {"OffHook", {true, &V::AnswerOperationFailed}},
        {"ClearLog", {true, &V::AnswerOK}},
        {"UploadFile", {true, &V::AnswerOperationFailed}},
        {"StatusMonitor", {true, &V::StatusMonitor}},
        {"AudioMonitor", {true, &V::AudioMonitor}},
        {"RecordFiles", {true, &V::AnswerNoFile}},
        {"PlayBackFiles", {true, &V::AnswerNoFile}},
    };
    return operations;
}

bool VirtualDevice::TakesBody(const WebString& operation)
{
    auto found = Operations().find(operation);
    // An unknown name reads as no body.
    return found != Operations().end() && found->second.takesBody;
}

bool VirtualDevice::Entry(WebConnection* connection, JVector<WebString>& segments)
{
    // False lets the caller treat the path as unhandled; once an operation is found the answer is
    // always true, errors included.
    if (segments.IsEmpty())
        return false;
    auto operation = Operations().find(segments[0]);
    if (operation == Operations().end())
        return false;
    if (operation->second.token) {
        // A missing or expired token answers NotLoggedIn; a valid one has its idle count reset, so
        // any token request keeps the login alive.
        if (!connection->GetToken() || !mUsers->ExistsOnlineUser(connection->Token())) {
            connection->ResponseError(NotLoggedIn);
            return true;
        }
        mUsers->ClearTimeout(connection->Token());
    }
    (this->*operation->second.handler)(connection);
    return true;
}

void VirtualDevice::WebSocketClose(WebConnectionId connection)
{
    mStatusMonitors.erase(connection);
    mAudioMonitors.erase(connection);
}

void VirtualDevice::TimerCallBack()
{
    // Logins behind open status and audio WebSockets are refreshed before the check, so they never
    // time out while their sockets stay open.
    for (const auto& [connection, token] : mStatusMonitors)
        mUsers->ClearTimeout(token);
    for (const auto& [connection, monitor] : mAudioMonitors)
        mUsers->ClearTimeout(monitor.token);
    mUsers->LoginTimeoutCheck();
}

void VirtualDevice::ToJson(json& value) const
{
    value["Model"] = "Virtual";
    value["DisplayModel"] = "Virtual";
    value["Channels"] = MaxChannels;
    value["ID"] = mId.StdString();
    value["Version"] = "0.0.0.0";
    value["SupportPlayBack"] = 1;
}

JString VirtualDevice::InfoPath() const
{
    return mFolder + "/Info";
}

bool VirtualDevice::Load()
{
    json info;
    // A missing key, a non-string name or an unreadable file leaves mName unchanged.
    if (!SettingFile(InfoPath()).Load(info) || !info.is_object())
        return false;
    auto name = info.find("Name");
    if (name == info.end() || !name->is_string())
        return false;
    mName = JString(name->get<std::string>());
    return true;
}

bool VirtualDevice::Save() const
{
    // The folder is created first so the Info file has a place.
    return JDirectory::Create(mFolder, true) &&
           SettingFile(InfoPath()).Save(json{{"Name", mName.StdString()}});
}

bool VirtualDevice::Rename(const JString& name)
{
    // The name is set before Save because Save writes mName; on failure the old name comes back.
    JString previous = mName;
    mName = name;
    if (Save())
        return true;
    mName = previous;
    return false;
}

bool VirtualDevice::Delete() const
{
    return JDirectory::Remove(mFolder, true);
}

void VirtualDevice::Login(WebConnection* connection)
{
    json body;
    if (!connection->ParseJson(body) || !body.is_object()) {
        connection->ResponseError(InvalidParameter);
        return;
    }
    auto name = body.find("UserName");
    auto password = body.find("Password");
    if (name == body.end() || password == body.end() || !name->is_string() || !password->is_string()) {
        connection->ResponseError(InvalidParameter);
        return;
    }
    WebToken token;
    // The user name, password string and remote address go unchanged to UserManager::Login, which
    // compares the password as sent.
    if (!mUsers->Login(JString(name->get<std::string>()), JString(password->get<std::string>()),
                       JString(connection->RemoteAddress()), token)) {
        // Login reports only false, so the full-table case is told apart by asking again
        // afterwards.
        connection->ResponseError(mUsers->OnlineUserLimitReached() ? UserLimitReached
                                                                   : WrongUserNameOrPassword);
        return;
    }
    connection->ResponseJson(json{{"Token", token.Data()}});
}

void VirtualDevice::GetDeviceInfo(WebConnection* connection)
{
    json info = json::object();
    ToJson(info);
    connection->ResponseJson(info);
}

void VirtualDevice::GetDateTime(WebConnection* connection)
{
    connection->ResponseJson(json{{"Time", DateTime().Now().ToString().StdString()}});
}

void VirtualDevice::SetBaseSetting(WebConnection* connection)
{
    // Permission flag 2 is required; even then nothing is stored: a parsable body answers
    // OperationFailed and an unparsable one InvalidParameter.
    if (!mUsers->GetPermission(connection->Token(), BaseSettingPermission)) {
        connection->ResponseError(PermissionDenied);
        return;
    }
    json body;
    connection->ResponseError(connection->ParseJson(body) ? OperationFailed : InvalidParameter);
}

void VirtualDevice::GetUserList(WebConnection* connection)
{
    // GetUserList always succeeds and leaves out passwords.
    json list = json::object();
    (void)mUsers->GetUserList(list);
    connection->ResponseJson(list);
}

void VirtualDevice::GetOnlineUserList(WebConnection* connection)
{
    json list = json::object();
    (void)mUsers->GetOnlineList(list);
    connection->ResponseJson(list);
}

void VirtualDevice::GetPlayBackFileList(WebConnection* connection)
{
    // An empty list, since the device keeps no playback files.
    connection->ResponseJson(json{{"List", json::array()}});
}

bool VirtualDevice::MayMonitor(WebConnection* connection, int channel)
{
    const WebToken& token = connection->Token();
    // Both the monitor permission and the flag of that channel are needed; a channel outside
    // 0..MaxChannels-1 fails the channel check.
    return mUsers->GetPermission(token, MonitorPermission) && mUsers->GetChannelPermission(token, channel);
}

void VirtualDevice::Monitor(WebConnection* connection)
{
    int channel = 0;
    if (!connection->GetChannelParam(channel))
        connection->ResponseError(InvalidParameter);
    else if (!MayMonitor(connection, channel))
        connection->ResponseError(PermissionDenied);
    else
        connection->ResponseOK();
}

void VirtualDevice::StatusMonitor(WebConnection* connection)
{
    // Only the token is checked here; the first entry for a connection ID is kept, and
    // WebSocketClose removes it.
    mStatusMonitors.try_emplace(connection->Id(), connection->Token());
    mServer.UpgradeWebSocket(connection, this);
}

void VirtualDevice::AudioMonitor(WebConnection* connection)
{
    int channel = 0;
    if (!connection->GetChannelParam(channel)) {
        connection->ResponseError(InvalidParameter);
        return;
    }
    if (!MayMonitor(connection, channel)) {
        connection->ResponseError(PermissionDenied);
        return;
    }
    // Stored only after both checks pass, so TimerCallBack refreshes only permitted audio sockets.
    mAudioMonitors.try_emplace(connection->Id(), AudioMonitorEntry{connection->Token(), channel});
    mServer.UpgradeWebSocket(connection, this);
}

void VirtualDevice::AnswerNull(WebConnection* connection)
{
    // The body is JSON null.
    connection->ResponseJson(nullptr);
}

void VirtualDevice::AnswerOK(WebConnection* connection)
{
    connection->ResponseOK();
}

void VirtualDevice::AnswerInvalidParameter(WebConnection* connection)
{
    connection->ResponseError(InvalidParameter);
}

void VirtualDevice::AnswerOperationFailed(WebConnection* connection)
{
    connection->ResponseError(OperationFailed);
}

void VirtualDevice::AnswerPermissionDenied(WebConnection* connection)
{
    connection->ResponseError(PermissionDenied);
}

void VirtualDevice::AnswerNoFile(WebConnection* connection)
{
    connection->ResponseError(FileDoesNotExist);
}

} // namespace VirtualDevice
