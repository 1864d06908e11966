#pragma once

#include <corekit/JString.h>

#include <nlohmann/json.hpp>

#include <array>

namespace VirtualDevice {

// One account's record as its file and "GetUserList" hold it. The password
// is kept in the form the device client sends: the MD5 digest of the typed
// password as 32 upper-case hexadecimal digits.
struct UserData
{
    static constexpr int PasswordLength = 32;
    static constexpr int PermissionCount = 6;
    static constexpr int ChannelCount = 64;

    // Flags may be booleans or numbers (not zero grants); any other shape
    // makes the record invalid.
    [[nodiscard]] bool Parse(const nlohmann::json& value);
    void ToJson(nlohmann::json& value, bool withPassword) const;

    JString UserName;
    JString Password;
    std::array<unsigned char, ChannelCount> ChannelsPermission{};
    std::array<unsigned char, PermissionCount> Permission{};
    bool valid = false;
};

} // namespace VirtualDevice
