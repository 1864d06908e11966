/*
 * Converts logged-in users to and from JSON, singly and as the UserList reply; the list functions
 * build on the single-user Read and ToJson.
 */
#include <app/device/DeviceJson.h>
#include <app/device/OnlineUserItem.h>

#include <nlohmann/json.hpp>

using namespace DeviceJson;

bool OnlineUserItem::Read(const nlohmann::json& object)
{
    return ReadText(object, "UserName", UserName) && ReadText(object, "Ipaddr", Ipaddr) &&
           ReadText(object, "LoginTime", LoginTime) && ReadText(object, "Version", Version);
}

nlohmann::json OnlineUserItem::ToJson() const
{
    nlohmann::json object = nlohmann::json::object();
    object["UserName"] = UserName.StdString();
    object["Ipaddr"] = Ipaddr.StdString();
    object["LoginTime"] = LoginTime.StdString();
    object["Version"] = Version.StdString();
    return object;
}

bool OnlineUserItem::ReadList(const nlohmann::json& reply, JVector<OnlineUserItem>& users)
{
    // A null reply counts as no users; an array, string or number is refused.
    if (!reply.is_null() && !reply.is_object())
        return false;
    // Users are collected here and moved into users only after every element has been read, which
    // is how a failure leaves users untouched.
    JVector<OnlineUserItem> result;
    if (reply.is_object() && reply.contains("UserList")) {
        auto& list = reply["UserList"];
        if (!list.is_array())
            return false;
        for (auto& element : list) {
            OnlineUserItem user;
            // One malformed element fails the whole list.
            if (!user.Read(element))
                return false;
            result.Append(std::move(user));
        }
    }
    users = std::move(result);
    return true;
}

nlohmann::json OnlineUserItem::ListToJson(const JVector<OnlineUserItem>& users)
{
    nlohmann::json list = nlohmann::json::array();
    for (auto& user : users)
        list.push_back(user.ToJson());
    nlohmann::json reply = nlohmann::json::object();
    // The key is written even for no users, and ReadList reads an empty array back as an empty
    // list.
    reply["UserList"] = std::move(list);
    return reply;
}
