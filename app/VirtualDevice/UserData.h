#pragma once

#include <app/VirtualDevice/MaxChannels.h>
#include <corekit/JString.h>

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace VirtualDevice {

// One account's record as its file and "GetUserList" hold it. The password
// is kept in the form the device client sends: the MD5 digest of the typed
// password as 32 upper-case hexadecimal digits.
struct UserData
{
    static constexpr int PasswordLength = 32;
    static constexpr int PermissionCount = 6;

    // Flags may be booleans or numbers (not zero grants); any other shape,
    // and a user name that is no valid account name, makes the record invalid.
    [[nodiscard]] bool Parse(const nlohmann::json& value);
    // The name becomes the account's file name: it may not be empty, "." or
    // "..", nor hold "/", "\" or a control character.
    [[nodiscard]] static bool IsValidUserName(std::string_view name);
    void ToJson(nlohmann::json& value, bool withPassword) const;

    JString UserName;
    JString Password;
    std::array<unsigned char, MaxChannels> ChannelsPermission{};
    std::array<unsigned char, PermissionCount> Permission{};
    bool valid = false;
};

} // namespace VirtualDevice
