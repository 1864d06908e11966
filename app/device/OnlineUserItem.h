#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <nlohmann/json_fwd.hpp>

// One user logged in to the device, as the device reports it.
struct OnlineUserItem
{
    JString UserName;
    // The client's address as the device sees it.
    JString Ipaddr;
    JString LoginTime;
    // The client program's kind or version.
    JString Version;

    [[nodiscard]] bool Read(const nlohmann::json& object);
    nlohmann::json ToJson() const;

    // Reads a reply {"UserList": [users]}; null or a missing "UserList" is no
    // user. On any failure users is left as it was.
    [[nodiscard]] static bool ReadList(const nlohmann::json& reply, JVector<OnlineUserItem>& users);
    static nlohmann::json ListToJson(const JVector<OnlineUserItem>& users);

    bool operator==(const OnlineUserItem&) const = default;
};
