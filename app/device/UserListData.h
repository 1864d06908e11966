#pragma once

#include <app/device/MaxChannels.h>
#include <corekit/JString.h>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <list>

// One account of a device. Permission entry 0 marks an administrator, who has
// every right and sees every channel; entries 1 to 5 are further rights that
// the device checks itself. ChannelsPermission entry c lets the account see
// channel c (0-based). Every entry is 0 or 1. The password is no part of the
// record: devices never send it.
struct UserAccountData
{
    static constexpr int PermissionCount = 6;

    JString UserName;
    std::uint8_t Permission[PermissionCount] = {};
    std::uint8_t ChannelsPermission[MaxChannels] = {};

    bool IsAdministrator() const { return Permission[0] != 0; }
    // False for a channel outside 0 to 63.
    bool MaySeeChannel(int channel) const;

    // Reads "UserName", "Permission" and "ChannelsPermission" (flags of at
    // least PermissionCount and MaxChannels elements, each stored as 0 or 1).
    [[nodiscard]] bool Read(const nlohmann::json& object);
    nlohmann::json ToJson() const;

    bool operator==(const UserAccountData&) const = default;
};

// The device's accounts in the order of its reply.
class UserListData : public std::list<UserAccountData>
{
public:
    using UserData = UserAccountData;

    // The first account with this name, null when none has it.
    const UserData* Find(const JString& userName) const;

    // Reads a reply {"UserList": [accounts]}; null or a missing "UserList" is
    // no account. False, keeping the list, for a reply that is not an object.
    // Otherwise the list is emptied and the accounts are appended in order
    // until one cannot be read, which gives false.
    [[nodiscard]] bool Read(const nlohmann::json& reply);
    nlohmann::json ToJson() const;
};
