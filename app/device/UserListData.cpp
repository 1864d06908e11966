/*
 * Reads and writes a device's account list as JSON. Each account holds a name, six permission
 * flags and one flag per channel. The list replaces its contents from a {"UserList": [...]} reply.
 * MaySeeChannel combines the administrator flag with the channel's own flag.
 */
#include <app/device/DeviceJson.h>
#include <app/device/UserListData.h>

#include <nlohmann/json.hpp>

using namespace DeviceJson;

bool UserAccountData::MaySeeChannel(int channel) const
{
    // The range check guards the array index. Outside 0 to MaxChannels - 1 even an administrator
    // gets false.
    if (channel < 0 || channel >= MaxChannels)
        return false;
    return IsAdministrator() || ChannelsPermission[channel] != 0;
}

static bool ReadEntries(const nlohmann::json& object, const char* key, std::uint8_t* entries, int count)
{
    return ReadArray(object, key, count, [entries](auto& element, int index) {
        // Each flag is read into a bool first, so whatever form ToFlag accepts is stored as
        // exactly 1 or 0; a failed element leaves its entry untouched.
        bool granted = false;
        if (!ToFlag(element, granted))
            return false;
        entries[index] = granted ? 1 : 0;
        return true;
    });
}

bool UserAccountData::Read(const nlohmann::json& object)
{
    // The keys are read in this order and stop at the first failure, so a bad later key leaves the
    // name, and possibly the permissions, already stored.
    return ReadText(object, "UserName", UserName) &&
           ReadEntries(object, "Permission", Permission, PermissionCount) &&
           ReadEntries(object, "ChannelsPermission", ChannelsPermission, MaxChannels);
}

nlohmann::json UserAccountData::ToJson() const
{
    nlohmann::json permission = nlohmann::json::array();
    for (auto entry : Permission)
        permission.push_back(entry ? 1 : 0);
    nlohmann::json channels = nlohmann::json::array();
    for (auto entry : ChannelsPermission)
        channels.push_back(entry ? 1 : 0);
    nlohmann::json object = nlohmann::json::object();
    object["UserName"] = UserName.StdString();
    object["Permission"] = std::move(permission);
    object["ChannelsPermission"] = std::move(channels);
    return object;
}

const UserListData::UserData* UserListData::Find(const JString& userName) const
{
    for (auto& user : *this) {
        // Names compare exactly, and the search stops at the first match, so among duplicate names
        // the earliest account wins.
        if (user.UserName == userName)
            return &user;
    }
    return nullptr;
}

bool UserListData::Read(const nlohmann::json& reply)
{
    // The type check comes before clear(), so a reply of the wrong kind leaves the old list in
    // place.
    if (!reply.is_null() && !reply.is_object())
        return false;
    // From here on the old accounts are gone even if a later account fails; the accounts read
    // before the failure remain.
    clear();
    if (reply.is_null() || !reply.contains("UserList"))
        return true;
    auto& users = reply["UserList"];
    if (!users.is_array())
        return false;
    for (auto& element : users) {
        UserData user;
        // Each account is read into a fresh record, so a half-read account is never appended.
        if (!user.Read(element))
            return false;
        push_back(std::move(user));
    }
    return true;
}

nlohmann::json UserListData::ToJson() const
{
    nlohmann::json users = nlohmann::json::array();
    for (auto& user : *this)
        users.push_back(user.ToJson());
    nlohmann::json reply = nlohmann::json::object();
    // The output always carries "UserList", even when it is empty, and Read takes that back as a
    // list with no accounts.
    reply["UserList"] = std::move(users);
    return reply;
}
