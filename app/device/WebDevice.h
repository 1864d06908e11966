#pragma once

#include <app/device/Device.h>
#include <app/device/HttpClient.h>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The device reached over its HTTP JSON API. Every request goes to BaseURL +
// operation + "?Token=" + Token; a refusal is any status but 200 with the
// body {"Error": [English, Simplified Chinese, Traditional Chinese]}, whose
// texts become the device's operation messages. One HTTP handle per device is
// reused, so requests share a connection.
class WebDevice : public Device
{
public:
    // Seconds since 1970.
    using Clock = std::function<std::int64_t()>;

    WebDevice(const JString& folder, const JString& id);
    ~WebDevice() override;

    // Moves Disconnected or LoginFailed to Connecting; the connection
    // thread logs in on its next pass.
    void LoginImpl() override;

    bool GetDateTimeImpl() override;
    bool SetDateTimeImpl() override;
    bool SyncTimeImpl() override;
    bool GetChannelVoltageImpl(int channel, int& voltage) override;
    bool GetBaseSettingImpl() override;
    bool SetBaseSettingImpl(const BaseSettingData& setting) override;
    bool GetNtpSettingImpl() override;
    bool SetNtpSettingImpl(const NtpSettingData& setting) override;
    bool GetChannelSettingImpl(int channel) override;
    bool SetChannelSettingImpl(int channel, const ChannelSettingData& setting) override;
    bool GetKeyControlSettingImpl() override;
    bool SetKeyControlSettingImpl(const KeyControlSettingData& setting) override;
    bool GetNetworkSettingImpl() override;
    bool SetNetworkSettingImpl(const NetworkSettingData& setting) override;
    bool GetRecordTimingSettingImpl() override;
    bool SetRecordTimingSettingImpl(const RecordTimingSettingData& setting) override;
    bool GetScheduledRestartSettingImpl() override;
    bool SetScheduledRestartSettingImpl(const ScheduledRestartSettingData& setting) override;
    bool GetUserListImpl() override;
    bool GetOnlineUserListImpl() override;
    bool AddUserImpl(const UserListData::UserData& user, const JString& password) override;
    bool EditUserImpl(const UserListData::UserData& user, const JString& password) override;
    bool DeleteUserImpl(const JString& userName) override;

    // MD5 of the text's UTF-8 bytes as 32 upper-case hexadecimal digits.
    static JString CalculateMD5(const JString& text);
    // Seconds since 1970 as the PC's local time, "%Y-%m-%d %H:%M:%S".
    static JString TimeToString(std::int64_t seconds);

    // The PC clock that the date-time operations read; the system clock by default.
    void SetClock(Clock clock) { mClock = std::move(clock); }

    // "http://" + Address + ":" + Port + "/Device/", set by each login attempt.
    JString BaseURL;
    // The token of the last accepted login.
    JString Token;

protected:
    enum class ErrorCapture
    {
        Off,
        On,
    };

    // BaseURL + operation + "?Token=" + Token, and "&Channel=" with the
    // 1-based channel for the second form.
    JString RequestURL(const char* operation) const;
    JString RequestURL(const char* operation, int channel) const;

    // Null when no response arrived. With capture on, the reply goes through
    // CaptureResponseError first.
    std::shared_ptr<HttpResponse> SendGet(const JString& url, ErrorCapture capture = ErrorCapture::On);
    std::shared_ptr<HttpResponse> SendPost(const JString& url, std::string body,
                                           ErrorCapture capture = ErrorCapture::On);
    // No response empties the operation messages, status 200 leaves them, any
    // other status puts the text elements of the body's "Error" array there
    // (none when the body is not such an envelope).
    void CaptureResponseError(const std::shared_ptr<HttpResponse>& response);

private:
    // GET with capture; true for status 200 with a JSON body, in reply.
    bool GetJson(const JString& url, nlohmann::json& reply);
    // POST of the compact body with capture; true for status 200.
    bool PostJson(const JString& url, const nlohmann::json& body);
    std::int64_t Now() const;

    HttpClient mHttp;
    Clock mClock;
};
