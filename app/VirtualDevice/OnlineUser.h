#pragma once

#include <corekit/JString.h>

#include <nlohmann/json.hpp>

namespace VirtualDevice {

class User;

// One login: the account, the client's address, the local time of the login
// and how many idle checks passed since the login last showed activity.
struct OnlineUser
{
    OnlineUser(User* user, const JString& ip);

    // "UserName", "LoginTime", "Ipaddr" and "Version" "Web".
    bool ToJson(nlohmann::json& value) const;

    User* user; // not owned
    JString ip;
    JString loginTime;
    int idleCount = 0;
};

} // namespace VirtualDevice
