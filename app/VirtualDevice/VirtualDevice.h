#pragma once

#include <app/VirtualDevice/UserManager.h>
#include <app/VirtualDevice/WebInterface.h>
#include <app/VirtualDevice/WebServer.h>
#include <app/VirtualDevice/WebToken.h>

#include <corekit/JString.h>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>

namespace VirtualDevice {

// One virtual recorder: answers the device requests under "/Device/" with a
// fixed identity (model "Virtual", MaxChannels channels, version "0.0.0.0"), its own
// accounts and logins, and fixed answers for what it does not keep. Its
// folder, named by its ID in the virtual-device folder, holds the "Info"
// file with its name and the account folder.
//
// Requests, WebSocket closes and the timer run on the web thread; the owner
// keeps a device alive while any of them may run. Once a second the device
// ends the logins that showed no activity for a while: a request with the
// token counts, and so does an open status or audio WebSocket opened with it.
class VirtualDevice final : public WebInterface
{
public:
    explicit VirtualDevice(const JString& id);
    VirtualDevice(const JString& id, const JString& name);
    // Registers with that server instead of the service's own.
    VirtualDevice(const JString& id, const JString& name, WebServer& server);
    ~VirtualDevice();
    VirtualDevice(const VirtualDevice&) = delete;
    VirtualDevice& operator=(const VirtualDevice&) = delete;

    const JString& Id() const { return mId; }
    const JString& Name() const { return mName; }
    const JString& Folder() const { return mFolder; }
    UserManager& Users() { return *mUsers; }

    // The segments start with the operation's name. False when the device
    // has no such operation.
    bool Entry(WebConnection* connection, JVector<WebString>& segments) override;
    void WebSocketClose(WebConnectionId connection) override;
    // Whether the named operation reads its request's body.
    static bool TakesBody(const WebString& operation);

    // "Channels", "DisplayModel", "ID", "Model", "SupportPlayBack", "Version".
    void ToJson(nlohmann::json& value) const;
    // Reads the name from the "Info" file; false changes nothing.
    [[nodiscard]] bool Load();
    // Creates the folder and writes the "Info" file.
    [[nodiscard]] bool Save() const;
    // Keeps the previous name when the file cannot be written.
    [[nodiscard]] bool Rename(const JString& name);
    // Removes the device's folder with everything in it.
    [[nodiscard]] bool Delete() const;

    // Recording notices from the manager; the device records nothing.
    void EnableRecord(const JString&) {}
    void DisableRecord() {}

    // One idle check of the logins (the web server's 1000 ms timer).
    void TimerCallBack();

private:
    using Handler = void (VirtualDevice::*)(WebConnection*);
    struct Operation
    {
        bool token;
        Handler handler;
        bool takesBody = false;
    };
    struct AudioMonitorEntry
    {
        WebToken token;
        int channel;
    };

    static const std::map<WebString, Operation>& Operations();
    JString InfoPath() const;
    bool MayMonitor(WebConnection* connection, int channel);

    void Login(WebConnection* connection);
    void GetDeviceInfo(WebConnection* connection);
    void GetDateTime(WebConnection* connection);
    void SetBaseSetting(WebConnection* connection);
    void GetUserList(WebConnection* connection);
    void GetOnlineUserList(WebConnection* connection);
    void GetPlayBackFileList(WebConnection* connection);
    void Monitor(WebConnection* connection);
    void StatusMonitor(WebConnection* connection);
    void AudioMonitor(WebConnection* connection);
    // Fixed answers.
    void AnswerNull(WebConnection* connection);
    void AnswerOK(WebConnection* connection);
    void AnswerInvalidParameter(WebConnection* connection);
    void AnswerOperationFailed(WebConnection* connection);
    void AnswerPermissionDenied(WebConnection* connection);
    void AnswerNoFile(WebConnection* connection);

    WebServer& mServer;
    JString mId;
    JString mName;
    JString mFolder;
    std::unique_ptr<UserManager> mUsers;
    std::map<WebConnectionId, WebToken> mStatusMonitors;
    std::map<WebConnectionId, AudioMonitorEntry> mAudioMonitors;
};

} // namespace VirtualDevice
