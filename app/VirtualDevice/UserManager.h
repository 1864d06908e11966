#pragma once

#include <app/VirtualDevice/OnlineUser.h>
#include <app/VirtualDevice/User.h>
#include <app/VirtualDevice/WebToken.h>

#include <corekit/JString.h>

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>

namespace VirtualDevice {

// One virtual device's accounts, one file each in the device's folder
// "/UserManager", and its online users, the valid logins by token. A store
// always starts with an "admin" account: when none loads, the account folder
// is reset to the default one (the files it held are kept aside with ".bad").
//
// Every operation holds the store's mutex for its whole run; nothing else is
// locked while it is held.
class UserManager
{
public:
    static constexpr int MaxUsers = 64;
    static constexpr int MaxOnlineUsers = 64;
    // The idle checks a login outlasts without showing activity.
    static constexpr int MaxIdleChecks = 10;

    explicit UserManager(const JString& deviceFolder);
    ~UserManager();
    UserManager(const UserManager&) = delete;
    UserManager& operator=(const UserManager&) = delete;

    const JString& Folder() const { return mFolder; }

    // Resets the account folder to the default account; every login ends.
    [[nodiscard]] bool Restore();

    // Fails for an unknown name, a wrong password or a full table of online
    // users (tell them apart with OnlineUserLimitReached).
    [[nodiscard]] bool Login(const JString& name, const JString& password, const JString& ip,
                             WebToken& token);
    bool ExistsOnlineUser(const WebToken& token);
    bool GetPermission(const WebToken& token, int index);
    bool GetChannelPermission(const WebToken& token, int index);
    bool GetUserList(nlohmann::json& value);
    bool GetOnlineList(nlohmann::json& value);

    // A login showed activity.
    void ClearTimeout(const WebToken& token);
    // One idle check: a login idle for more than MaxIdleChecks checks ends.
    void LoginTimeoutCheck();

    [[nodiscard]] bool AddUser(User* user);
    [[nodiscard]] bool DeleteUser(const JString& name);
    [[nodiscard]] bool EditUser(const JString& name, nlohmann::json& record, bool& invalid);
    bool Exists(const JString& name);
    bool VerifyPassword(const JString& name, const JString& password);
    bool UserListIsFull();
    bool OnlineUserLimitReached();

private:
    [[nodiscard]] bool RestoreLocked();
    void SetAsideAccountFiles();
    const UserData* FindData(const WebToken& token) const;

    std::mutex mMutex;
    std::map<JString, std::unique_ptr<User>> mUsers;
    std::map<WebToken, std::unique_ptr<OnlineUser>> mOnlineUsers;
    JString mFolder;
};

} // namespace VirtualDevice
