#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>

// The folder that holds a recorder's state as JSON files:
//   Device.json    what GetDeviceInfo answers (ID, model, version, channels)
//   Status.json    what GetDeviceStatus answers
//   Users.json     {"UserList":[{"UserName","Password" (digest),"Permission","ChannelsPermission"}]}
//   Settings/<group>.json, Settings/ChannelSetting<NN>.json   one settings record each
//   Audio/CH<NN>.alaw   the live audio of a channel, A-law bytes played in a loop
// Files are read on every request, so a test may change them while the recorder runs.
class RecorderFixture
{
public:
    static constexpr const char* DeviceFile = "Device.json";
    static constexpr const char* StatusFile = "Status.json";
    static constexpr const char* UsersFile = "Users.json";
    // The settings records besides the channels, named as in their operations ("Get" + group).
    static constexpr std::array<const char*, 6> SettingGroups = {
        "BaseSetting", "NTPSetting",          "KeyControlSetting",
        "NetSetting",  "RecordTimingSetting", "ScheduledRestartSetting"};
    static constexpr int MaximumChannels = 64;

    explicit RecorderFixture(std::string folder) : mFolder(std::move(folder)) {}

    const std::string& Folder() const { return mFolder; }

    // Empty when the file is missing or is not JSON.
    std::optional<nlohmann::json> Read(const std::string& name) const;
    // Through a temporary file renamed over the old one; mode 0600, as the
    // users file holds password digests.
    [[nodiscard]] bool Write(const std::string& name, const nlohmann::json& value) const;

    static std::string SettingFile(const std::string& group);
    // channel is 1-based.
    static std::string ChannelSettingFile(int channel);
    // The A-law bytes that the channel's live audio streams; channel is 1-based.
    static std::string AudioFile(int channel);
    // MD5 of the text as 32 upper-case hexadecimal digits, the form logins carry.
    static std::string PasswordDigest(const std::string& password);

private:
    std::string mFolder;
};
