// The account and online-user operations of WebDevice.
#include <app/device/DeviceLists.h>
#include <app/device/WebDevice.h>

#include <nlohmann/json.hpp>

namespace {

// The account with the digest of its password; the password itself never
// leaves the program.
nlohmann::json AccountBody(const UserListData::UserData& user, const JString& password)
{
    // The Password key gets the digest from CalculateMD5, replacing any Password value that ToJson
    // put there.
    nlohmann::json body = user.ToJson();
    body["Password"] = WebDevice::CalculateMD5(password).StdString();
    return body;
}

} // namespace

bool WebDevice::GetUserListImpl()
{
    nlohmann::json reply;
    // The reply is stored in UserList only when GetJson succeeds for the DeviceLists::Users
    // request.
    return GetJson(RequestURL("GetUserList"), reply, DeviceLists::Users) && StoreRead(UserList, reply);
}

bool WebDevice::GetOnlineUserListImpl()
{
    nlohmann::json reply;
    JVector<OnlineUserItem> users;
    // OnlineUsers is replaced only after the whole reply is read; a failure keeps the old list and
    // raises no event.
    if (!GetJson(RequestURL("GetOnlineUserList"), reply, DeviceLists::OnlineUsers) ||
        !OnlineUserItem::ReadList(reply, users))
        return false;
    {
        std::lock_guard lock(OnlineUserMutex);
        OnlineUsers = std::move(users);
    }
    // OnlineUsersChanged is raised after OnlineUserMutex is released.
    OnlineUsersChanged(this);
    return true;
}

bool WebDevice::AddUserImpl(const UserListData::UserData& user, const JString& password)
{
    // Creating and editing send the same body, so an edit also sends the password digest.
    return PostJson(RequestURL("CreateUser"), AccountBody(user, password));
}

bool WebDevice::EditUserImpl(const UserListData::UserData& user, const JString& password)
{
    return PostJson(RequestURL("EditUser"), AccountBody(user, password));
}

bool WebDevice::DeleteUserImpl(const JString& userName)
{
    return PostJson(RequestURL("DeleteUser"), {{"UserName", userName.StdString()}});
}
