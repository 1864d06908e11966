/*
 * Runs the device's connection life. LoginImpl and LogoutImpl switch the connect state, and Run,
 * on the device's own thread, makes one pass per pause with Mutex held. A Connecting pass calls
 * Connect (login POST, token, status WebSocket handshake, first status) and then SyncSetting,
 * which reads the device information, every channel's setting and a fixed list of settings in
 * order. A failing step goes through LoginStepFailed, whose LoginMessages decide between retrying
 * as Connecting and stopping at LoginFailed. Pause and Wake share mWakeMutex and mWakeRequested,
 * so a login, SetPauses or a cleared Running flag cuts the wait short.
 */
#include <app/common/Language.h>
#include <app/common/UpdateServer.h>
#include <app/device/DeviceJson.h>
#include <app/device/WebDevice.h>
#include <app/device/WebSocketClient.h>

#include <nlohmann/json.hpp>

#include <utility>

void WebDevice::LoginImpl()
{
    // Loaded once, so the test and the change below act on one state; Connecting and Connected are
    // left alone.
    auto state = ConnectState.load();
    if (state == Disconnected || state == LoginFailed) {
        // The operator's login: a reason found on the way will be said again.
        StoreRecord(DropReason, JString());
        // The state is set before Wake, so the woken pass finds Connecting and logs in instead of
        // waiting.
        SetConnectState(Connecting);
        Wake();
    }
}

void WebDevice::LogoutImpl()
{
    StoreRecord(DropReason, JString());
    if (StatusSocket->IsConnected())
        StatusSocket->Close();
    ClearStatusData();
    ClearOnlineUserData();
    // Passes do nothing while Disconnected; only LoginImpl starts the attempts again.
    SetConnectState(Disconnected);
}

void WebDevice::Run()
{
    while (Running) {
        {
            // Mutex is held for the whole pass, so other device operations wait until a login
            // attempt or status check is over.
            std::lock_guard lock(Mutex);
            // Checked again after taking Mutex, since the thread may have waited for it while
            // stopping began.
            if (!Running)
                return;
            {
                // Whatever asked for this pass is seen by it: LoginImpl runs
                // under Mutex, so it cannot come between here and the pass.
                std::lock_guard wakeLock(mWakeMutex);
                mWakeRequested = false;
            }
            if (ConnectState == Connecting) {
                bool connected = Connect();
                // Each step can take long; when stopping begins during one, the thread ends
                // without changing the state.
                if (!Running)
                    return;
                bool synced = connected && SyncSetting();
                if (!Running)
                    return;
                if (synced) {
                    SetConnectState(Connected);
                    UpdateFirmwareVersionInfo();
                } else {
                    // Whether the device keeps retrying depends on LoginMessages: empty (no
                    // answer, a refusal without an Error array, a socket that never opened) stays
                    // Connecting; a message ends in LoginFailed until the next LoginImpl.
                    Disconnect();
                    if (!LoginMessages.IsEmpty())
                        SetConnectState(LoginFailed);
                }
            } else if (ConnectState == Connected && !StatusSocket->IsConnected()) {
                ClearStatusData();
                SetConnectState(Connecting);
            }
        }
        // The state after the pass picks the pause: Connecting waits mPauses.Connecting, every
        // other state mPauses.Online.
        if (!Pause(ConnectState))
            return;
    }
}

bool WebDevice::Pause(DeviceConnectState state)
{
    std::unique_lock lock(mWakeMutex);
    const auto pause = state == Connecting ? mPauses.Connecting : mPauses.Online;
    // The predicate also catches a wake that came before the wait began, since mWakeRequested
    // stays true until the next pass clears it.
    mWake.wait_for(lock, pause, [this] { return !Running || mWakeRequested; });
    return Running;
}

void WebDevice::Wake()
{
    {
        std::lock_guard lock(mWakeMutex);
        mWakeRequested = true;
    }
    mWake.notify_all();
}

void WebDevice::SetPauses(Pauses pauses)
{
    {
        std::lock_guard lock(mWakeMutex);
        mPauses = pauses;
    }
    // The wait in progress ends, and the next one is of the new length.
    Wake();
}

void WebDevice::SetStatusIdleTimeout(std::chrono::milliseconds timeout)
{
    StatusSocket->SetIdleTimeout(timeout);
}

bool WebDevice::Connect()
{
    // The password goes out only as its MD5 digest.
    nlohmann::json login = {{"Password", CalculateMD5(Password).StdString()},
                            {"UserName", UserName.StdString()}};
    // An open or close event left from an earlier attempt must not be taken as this attempt's
    // handshake.
    SocketEvents.Clear();
    const JString baseUrl = JString::Format("http://%s:%d/Device/", Address.Data(), Port);
    StoreRecord(BaseURL, baseUrl);
    {
        std::lock_guard lock(RecordMutex);
        // Cleared at the start, so a step that fails without a reason leaves them empty and the
        // device Connecting.
        LoginMessages = JList<JString>();
        FailedLoginRead = LoginRead::None;
    }
    auto response = SendPost(baseUrl + "Login?ID=" + PercentEncode(ID), DeviceJson::Dump(login));
    if (!response)
        return LoginStepFailed("Login");
    // A refusal keeps up to three texts of the Error array, stopping at the first non-string:
    // ["a", 5, "b"] gives only "a". A body without that array returns with no message, so the
    // attempts go on.
    if (response->Status != 200) {
        auto body = DeviceJson::Parse(response->Body);
        if (!body.is_object())
            return false;
        auto errors = body.find("Error");
        if (errors == body.end() || !errors->is_array())
            return false;
        JList<JString> messages;
        for (size_t index = 0; index < 3 && index < errors->size() && (*errors)[index].is_string(); ++index)
            messages.Append(JString((*errors)[index].get<std::string>()));
        StoreRecord(LoginMessages, std::move(messages));
        return false;
    }
    nlohmann::json body;
    JString token;
    // A 200 answer that is not JSON or lacks Token gives "LoginAnswerNotValid" through
    // LoginStepFailed, since mLastStatus is 200.
    if (!ReadAnswer(response->Body, body) || !DeviceJson::ReadText(body, "Token", token))
        return LoginStepFailed("Login");
    StoreRecord(Token, token);
    JString url = JString::Format("ws://%s:%d/Device/StatusMonitor?ID=", Address.Data(), Port) +
                  PercentEncode(ID) + "&Token=" + PercentEncode(token);
    if (!StatusSocket->Open(url))
        return false;
    // The socket gives up a handshake after its own time-out and reports it
    // closed; the extra margin only guards against a lost event.
    bool opened = false;
    // The wait is in milliseconds; a close event (false) or no event at all fails the attempt
    // without a message.
    if (!SocketEvents.Pop(opened, (WebSocketClient::HandshakeTimeoutSeconds + 5) * 1000) || !opened)
        return false;
    return SyncStatus() || LoginStepFailed("GetDeviceStatus");
}

void WebDevice::Disconnect()
{
    if (StatusSocket->IsConnected())
        StatusSocket->Close();
    // Same clean-up as a logout, but the state is left for Run to decide.
    ClearStatusData();
    ClearOnlineUserData();
}

bool WebDevice::SyncStatus()
{
    // Capture stays on, so a refusal's texts become the operation messages.
    auto response = SendGet(RequestURL("GetDeviceStatus"));
    if (!response || response->Status != 200)
        return false;
    UpdateStatus(response->Body);
    return true;
}

bool WebDevice::GetDeviceInfo()
{
    nlohmann::json reply;
    JString version;
    if (!GetJson(RequestURL("GetDeviceInfo"), reply) ||
        !DeviceJson::ReadText(reply, "Version", version, DeviceJson::MaxShortTextLength) || version.IsEmpty())
        return false;
    // The device file is only written when the reported firmware version changed.
    if (version != Version) {
        StoreRecord(Version, version);
        // The device file follows the firmware; a failed write costs nothing here.
        [[maybe_unused]] bool saved = Save();
    }
    return true;
}

bool WebDevice::SyncSetting()
{
    if (!GetDeviceInfo())
        return LoginStepFailed("GetDeviceInfo", LoginRead::DeviceInfo);
    // Every channel slot up to MaxChannels is read, not only the device's channel count.
    for (int channel = 0; channel < MaxChannels; ++channel) {
        if (!GetChannelSettingImpl(channel))
            return LoginStepFailed("GetChannelSetting", LoginRead::ChannelSettings);
    }
    struct Step
    {
        const char* operation;
        bool (WebDevice::*read)();
        LoginRead kind;
    };
    // Read in this order; each entry names the operation and LoginRead kind that a failure reports
    // in the login reason.
    static constexpr Step steps[] = {
        {"GetPlayBackFileList", &WebDevice::GetPlayBackFilesImpl, LoginRead::PlayBackFiles},
        {"GetBaseSetting", &WebDevice::GetBaseSettingImpl, LoginRead::BaseSetting},
        {"GetNTPSetting", &WebDevice::GetNtpSettingImpl, LoginRead::NtpSetting},
        {"GetKeyControlSetting", &WebDevice::GetKeyControlSettingImpl, LoginRead::KeyControlSetting},
        {"GetNetSetting", &WebDevice::GetNetworkSettingImpl, LoginRead::NetworkSetting},
        {"GetRecordTimingSetting", &WebDevice::GetRecordTimingSettingImpl, LoginRead::RecordTimingSetting},
        {"GetScheduledRestartSetting", &WebDevice::GetScheduledRestartSettingImpl,
         LoginRead::ScheduledRestartSetting},
        {"GetUserList", &WebDevice::GetUserListImpl, LoginRead::UserList},
        {"GetOnlineUserList", &WebDevice::GetOnlineUserListImpl, LoginRead::OnlineUserList},
        {"GetDateTime", &WebDevice::GetDateTimeImpl, LoginRead::DateTime},
    };
    for (const Step& step : steps) {
        if (!(this->*step.read)())
            return LoginStepFailed(step.operation, step.kind);
    }
    return true;
}

bool WebDevice::LoginStepFailed(const char* operation, LoginRead read)
{
    const Language* language = Language::Instance();
    JString text;
    // Reasons in order: an answer over its size or with too many values, then a list too long,
    // then a 200 answer that could not be read. No answer or a refusal returns with the messages
    // untouched.
    if (mHttp.AnswerTooLarge() || mRefused == DeviceJson::Refusal::TooManyValues) {
        text = language->TranslateWord("LoginAnswerTooLarge");
    } else if (mRefused == DeviceJson::Refusal::ListTooLong) {
        text = WithLimits(language->TranslateWord("LoginListTooLong"), mRefusedLimits);
    } else if (mLastStatus == 200) {
        text = language->TranslateWord("LoginAnswerNotValid");
    } else {
        return false;
    }
    // "%s" in the translated text becomes the step's operation, such as "GetUserList".
    text.Replace(JString("%s"), JString(operation));
    JList<JString> messages;
    messages.Append(text);
    // The message and the failed read are published together, so readers never see one without the
    // other.
    std::lock_guard lock(RecordMutex);
    LoginMessages = std::move(messages);
    FailedLoginRead = read;
    return false;
}

void WebDevice::UpdateFirmwareVersionInfo()
{
    // Without an update server, LatestFirmware keeps what it held.
    if (!UpdateServer::Configured())
        return;
    HttpRequest request;
    request.Url = UpdateServer::BaseUrl() + "/Firmware/" + PercentEncode(Model) + "/Version.json";
    request.TimeoutSeconds = 10;
    UpdateServer::Secure(request);
    request.MaxBodyBytes = DeviceJson::MaxAnswerBytes;
    // Sent on mHttp directly, not through SendGet, so mLastStatus and the operation messages are
    // not touched.
    auto response = mHttp.Send(request);
    if (!response || response->Status != 200)
        return;
    auto body = DeviceJson::Parse(response->Body);
    FirmwareVersionInfo info;
    // A release file without Version is ignored; the update lists may come back empty.
    if (!DeviceJson::ReadText(body, "Version", info.Version))
        return;
    info.UpdatesChinese = DeviceJson::TextElements(body, "Updates-Chinese");
    info.UpdatesEnglish = DeviceJson::TextElements(body, "Updates-English");
    StoreRecord(LatestFirmware, std::move(info));
    FirmwareVersionInfoChanged(this);
}
