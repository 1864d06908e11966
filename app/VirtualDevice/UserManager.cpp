/*
 * Keeps one device's accounts in memory, loaded from one file each, together with the logins
 * issued for them, all behind one mutex. The constructor loads the folder and, when no admin
 * account loads, resets it through RestoreLocked. Login maps a random token to an OnlineUser that
 * points at its User, and ClearTimeout with LoginTimeoutCheck ages logins out. DeleteUser ends a
 * user's logins before freeing it. RestoreLocked, SetAsideAccountFiles and FindData take no lock
 * and expect the caller to hold it.
 */
#include <app/VirtualDevice/AdminPassword.h>
#include <app/VirtualDevice/UserManager.h>

#include <corekit/JDirectory.h>
#include <corekit/JFile.h>

#include <regex>

namespace VirtualDevice {

using json = nlohmann::json;

// "name.bad", or "name.bad.1", ... when earlier copies are kept (JFile::SetAside).
static bool IsSetAside(const std::string& name)
{
    // Matches the whole name, so "x.bad.2" is skipped but "x.bad.txt" is loaded.
    static const std::regex setAside(R"(.*\.bad(\.[0-9]+)?)");
    return std::regex_match(name, setAside);
}

UserManager::UserManager(const JString& deviceFolder) : mFolder(deviceFolder + "/UserManager")
{
    std::lock_guard lock(mMutex);
    for (const JFilePath& entry : JDirectory::FileList(mFolder)) {
        JString fileName = entry.FileName().ToString();
        if (IsSetAside(fileName.StdString()))
            continue;
        auto user = std::make_unique<User>(mFolder, fileName);
        // Unreadable or invalid files are ignored; when two files hold the same user name,
        // try_emplace keeps the one listed first.
        if (user->Data().valid)
            mUsers.try_emplace(user->Data().UserName, std::move(user));
    }
    // Without an admin every file, valid ones included, is set aside and only the default admin
    // remains.
    if (!mUsers.contains("admin"))
        (void)RestoreLocked();
}

UserManager::~UserManager() = default;

bool UserManager::Restore()
{
    std::lock_guard lock(mMutex);
    return RestoreLocked();
}

// The reset would lose the files that are there: each is renamed with ".bad"
// first, and what cannot be renamed is removed.
void UserManager::SetAsideAccountFiles()
{
    for (const JFilePath& entry : JDirectory::FileList(mFolder)) {
        JString path = entry.ToString();
        if (IsSetAside(entry.FileName().ToString().StdString()))
            continue;
        if (JFile::SetAside(path).IsEmpty())
            (void)JDirectory::Remove(path, true);
    }
}

bool UserManager::RestoreLocked()
{
    // Logins are cleared together with the users, since each OnlineUser points at a User in
    // mUsers.
    SetAsideAccountFiles();
    mOnlineUsers.clear();
    mUsers.clear();
    if (!JDirectory::Create(mFolder, true))
        return false;
    // The default admin grants every flag: six permission flags and MaxChannels channel flags,
    // each 1, with the password digest from AdminPassword.
    json record = {
        {"UserName", "admin"},
        {"Password", AdminPassword::Digest().StdString()},
        {"Permission", json::array()},
        {"ChannelsPermission", json::array()},
    };
    for (int i = 0; i < UserData::PermissionCount; ++i)
        record["Permission"].push_back(1);
    for (int i = 0; i < MaxChannels; ++i)
        record["ChannelsPermission"].push_back(1);
    auto user = std::make_unique<User>(mFolder, record);
    // On a failed write mUsers stays empty and the call reports false.
    if (!user->Save())
        return false;
    mUsers.emplace("admin", std::move(user));
    return true;
}

bool UserManager::Login(const JString& name, const JString& password, const JString& ip, WebToken& token)
{
    std::lock_guard lock(mMutex);
    if (mOnlineUsers.size() >= MaxOnlineUsers)
        return false;
    auto user = mUsers.find(name);
    if (user == mUsers.end() || user->second->Data().Password.StdString() != password.StdString())
        return false;
    WebToken issued;
    // Draws again while the token collides with a live login; an empty random string ends the
    // login attempt with false.
    do {
        JString random = AdminPassword::RandomHex(WebToken::Length / 2);
        if (random.IsEmpty())
            return false;
        issued = WebToken(random.Data());
    } while (mOnlineUsers.contains(issued));
    // The OnlineUser keeps the User's raw pointer, valid while the entry stays in mUsers.
    mOnlineUsers.emplace(issued, std::make_unique<OnlineUser>(user->second.get(), ip));
    token = issued;
    return true;
}

bool UserManager::ExistsOnlineUser(const WebToken& token)
{
    std::lock_guard lock(mMutex);
    return mOnlineUsers.contains(token);
}

// Takes no lock: both callers hold mMutex already.
const UserData* UserManager::FindData(const WebToken& token) const
{
    auto online = mOnlineUsers.find(token);
    return online == mOnlineUsers.end() ? nullptr : &online->second->user->Data();
}

bool UserManager::GetPermission(const WebToken& token, int index)
{
    std::lock_guard lock(mMutex);
    const UserData* data = FindData(token);
    // Indices outside 0..PermissionCount-1 grant nothing; with six flags, index 6 gives false
    // without reading the array.
    return data && index >= 0 && index < UserData::PermissionCount && data->Permission[size_t(index)];
}

bool UserManager::GetChannelPermission(const WebToken& token, int index)
{
    std::lock_guard lock(mMutex);
    const UserData* data = FindData(token);
    return data && index >= 0 && index < MaxChannels && data->ChannelsPermission[size_t(index)];
}

bool UserManager::GetUserList(json& value)
{
    std::lock_guard lock(mMutex);
    // push_back turns a null value into an array, so an empty map leaves "UserList" null rather
    // than [].
    json list; // null when there is no element
    for (const auto& [name, user] : mUsers) {
        json item = json::object();
        user->Data().ToJson(item, false);
        list.push_back(std::move(item));
    }
    value["UserList"] = std::move(list);
    return true;
}

bool UserManager::GetOnlineList(json& value)
{
    std::lock_guard lock(mMutex);
    json list;
    for (const auto& [token, online] : mOnlineUsers) {
        json item = json::object();
        online->ToJson(item);
        list.push_back(std::move(item));
    }
    value["UserList"] = std::move(list);
    return true;
}

void UserManager::ClearTimeout(const WebToken& token)
{
    std::lock_guard lock(mMutex);
    if (auto online = mOnlineUsers.find(token); online != mOnlineUsers.end())
        online->second->idleCount = 0;
}

void UserManager::LoginTimeoutCheck()
{
    std::lock_guard lock(mMutex);
    // A login survives while its count stays at or below MaxIdleChecks: after ClearTimeout sets 0,
    // ten checks raise it to 10 and the eleventh ends it.
    std::erase_if(mOnlineUsers, [](const auto& entry) { return ++entry.second->idleCount > MaxIdleChecks; });
}

bool UserManager::AddUser(User* added)
{
    // Ownership is taken first, so the User is freed on every failure path.
    std::unique_ptr<User> user(added);
    std::lock_guard lock(mMutex);
    if (mUsers.size() >= MaxUsers || !user || mUsers.contains(user->Data().UserName) || !user->Save())
        return false;
    JString name = user->Data().UserName;
    mUsers.emplace(name, std::move(user));
    return true;
}

bool UserManager::DeleteUser(const JString& name)
{
    std::lock_guard lock(mMutex);
    auto user = mUsers.find(name);
    if (user == mUsers.end())
        return false;
    user->second->DeleteUserFile();
    User* deleted = user->second.get();
    // Logins of this user go before the map entry, so no OnlineUser is left pointing at the freed
    // User.
    std::erase_if(mOnlineUsers, [deleted](const auto& entry) { return entry.second->user == deleted; });
    mUsers.erase(user);
    return true;
}

bool UserManager::EditUser(const JString& name, json& record, bool& invalid)
{
    std::lock_guard lock(mMutex);
    auto user = mUsers.find(name);
    if (user == mUsers.end())
        return false;
    return user->second->Save(record, invalid);
}

bool UserManager::Exists(const JString& name)
{
    std::lock_guard lock(mMutex);
    return mUsers.contains(name);
}

bool UserManager::VerifyPassword(const JString& name, const JString& password)
{
    std::lock_guard lock(mMutex);
    auto user = mUsers.find(name);
    return user != mUsers.end() && user->second->Data().Password.StdString() == password.StdString();
}

bool UserManager::UserListIsFull()
{
    std::lock_guard lock(mMutex);
    return mUsers.size() >= MaxUsers;
}

bool UserManager::OnlineUserLimitReached()
{
    std::lock_guard lock(mMutex);
    return mOnlineUsers.size() >= MaxOnlineUsers;
}

} // namespace VirtualDevice
