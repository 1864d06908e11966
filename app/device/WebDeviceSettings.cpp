// The clock, line voltage and settings operations of WebDevice.
#include <app/device/DeviceJson.h>
#include <app/device/WebDevice.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>

namespace {

// The wall-clock fields of a calendar record counted as if they were UTC, so
// that two local times compare by their faces whatever daylight saving says.
std::int64_t FaceSeconds(std::tm calendar)
{
    calendar.tm_isdst = 0;
    return std::int64_t(timegm(&calendar));
}

} // namespace

bool WebDevice::GetDateTimeImpl()
{
    nlohmann::json reply;
    if (!GetJson(RequestURL("GetDateTime"), reply))
        return false;
    std::int64_t now = Now();
    JString deviceTime;
    if (!DeviceJson::ReadText(reply, "Time", deviceTime))
        return false;
    {
        std::lock_guard lock(RecordMutex);
        DeviceTime = deviceTime;
        LocalTime = TimeToString(now);
    }

    std::tm device{};
    const char* end = strptime(deviceTime.Data(), "%Y-%m-%d %H:%M:%S", &device);
    if (!end || *end != '\0')
        return false;
    // NOTE: the device shows local wall-clock time; both sides are compared as
    // local faces so that a daylight-saving hour does not count as deviation.
    std::time_t pcTime = std::time_t(now);
    std::tm pc{};
    if (!localtime_r(&pcTime, &pc))
        return false;
    StoreRecord(ClockDeviation, std::llabs(FaceSeconds(device) - FaceSeconds(pc)) > 60);
    return true;
}

bool WebDevice::SetDateTimeImpl()
{
    return PostJson(RequestURL("SetDateTime"), {{"Time", TimeToString(Now()).StdString()}});
}

bool WebDevice::SyncTimeImpl()
{
    auto response = SendGet(RequestURL("SyncTime"));
    return response && response->Status == 200;
}

bool WebDevice::GetChannelVoltageImpl(int channel, int& voltage)
{
    nlohmann::json reply;
    return GetJson(RequestURL("GetChannelVoltage", channel), reply) &&
           DeviceJson::ReadInt(reply, "Voltage", voltage);
}

bool WebDevice::GetBaseSettingImpl()
{
    nlohmann::json reply;
    return GetJson(RequestURL("GetBaseSetting"), reply) && StoreRead(BaseSettings, reply);
}

bool WebDevice::SetBaseSettingImpl(const BaseSettingData& setting)
{
    return PostJson(RequestURL("SetBaseSetting"), setting.ToJson());
}

bool WebDevice::GetNtpSettingImpl()
{
    nlohmann::json reply;
    return GetJson(RequestURL("GetNTPSetting"), reply) && StoreRead(NtpSettings, reply);
}

bool WebDevice::SetNtpSettingImpl(const NtpSettingData& setting)
{
    nlohmann::json body;
    if (!setting.ToJson(body)) {
        // A zone index that names no zone is refused here; nothing is sent.
        ClearOperationMessages();
        return false;
    }
    return PostJson(RequestURL("SetNTPSetting"), body);
}

bool WebDevice::GetChannelSettingImpl(int channel)
{
    if (channel < 0 || channel >= MaxChannels)
        return false;
    nlohmann::json reply;
    return GetJson(RequestURL("GetChannelSetting", channel), reply) &&
           StoreRead(ChannelSettings[channel], reply);
}

bool WebDevice::SetChannelSettingImpl(int channel, const ChannelSettingData& setting)
{
    return PostJson(RequestURL("SetChannelSetting", channel), setting.ToJson());
}

bool WebDevice::GetKeyControlSettingImpl()
{
    nlohmann::json reply;
    return GetJson(RequestURL("GetKeyControlSetting"), reply) && StoreRead(KeyControlSettings, reply);
}

bool WebDevice::SetKeyControlSettingImpl(const KeyControlSettingData& setting)
{
    return PostJson(RequestURL("SetKeyControlSetting"), setting.ToJson());
}

bool WebDevice::GetNetworkSettingImpl()
{
    nlohmann::json reply;
    return GetJson(RequestURL("GetNetSetting"), reply) && StoreRead(NetworkSettings, reply);
}

bool WebDevice::SetNetworkSettingImpl(const NetworkSettingData& setting)
{
    if (!PostJson(RequestURL("SetNetSetting"), setting.ToJson()))
        return false;
    // No read follows (the device may answer only at its new address): the
    // record is what the device took, so that a later save does not send the
    // old values back.
    StoreRecord(NetworkSettings, setting);
    return true;
}

bool WebDevice::GetRecordTimingSettingImpl()
{
    nlohmann::json reply;
    return GetJson(RequestURL("GetRecordTimingSetting"), reply) && StoreRead(RecordTimingSettings, reply);
}

bool WebDevice::SetRecordTimingSettingImpl(const RecordTimingSettingData& setting)
{
    return PostJson(RequestURL("SetRecordTimingSetting"), setting.ToJson());
}

bool WebDevice::GetScheduledRestartSettingImpl()
{
    nlohmann::json reply;
    return GetJson(RequestURL("GetScheduledRestartSetting"), reply) &&
           StoreRead(ScheduledRestartSettings, reply);
}

bool WebDevice::SetScheduledRestartSettingImpl(const ScheduledRestartSettingData& setting)
{
    return PostJson(RequestURL("SetScheduledRestartSetting"), setting.ToJson());
}
