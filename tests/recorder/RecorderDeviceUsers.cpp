// The account operations of the recorder. Changing accounts needs an
// administrator (Permission entry 0).
#include "RecorderDevice.h"

#include "RecorderErrors.h"

using nlohmann::json;

namespace {

// CreateUser refuses with UserListIsFull once the list holds 16 entries, whatever their shape.
constexpr size_t MaximumUsers = 16;

const std::vector<std::string> UserAlreadyExists = {"User already exists", "用户已存在", "用戶已存在"};
const std::vector<std::string> UserDoesNotExist = {"User does not exist", "用户不存在", "用戶不存在"};
const std::vector<std::string> UserListIsFull = {"User list is full", "用户列表已满", "用戶列表已滿"};

// True only for an array of exactly `size` integers; the values are not range-checked, so 2 or -1
// pass as flags.
bool IsFlagArray(const json& value, size_t size)
{
    if (!value.is_array() || value.size() != size)
        return false;
    for (auto& flag : value) {
        if (!flag.is_number_integer())
            return false;
    }
    return true;
}

// {"ChannelsPermission": 64 flags, "Password": digest, "Permission": 6 flags,
// "UserName": name}, and nothing else.
bool IsAccount(const json& body)
{
    // All four keys are required below, so a size of exactly 4 rules out any extra member. A
    // missing key comes back from value() as null and fails its check. The password is checked
    // only for length 32, the length PasswordDigest produces.
    if (!body.is_object() || body.size() != 4)
        return false;
    auto name = body.value("UserName", json());
    auto password = body.value("Password", json());
    return name.is_string() && !name.get<std::string>().empty() && password.is_string() &&
           password.get<std::string>().size() == 32 && IsFlagArray(body.value("Permission", json()), 6) &&
           IsFlagArray(body.value("ChannelsPermission", json()), RecorderFixture::MaximumChannels);
}

// Matches the first object entry whose UserName equals name as a JSON value, so a numeric name
// never matches a string one; entries that are not objects are skipped.
json::iterator FindUser(json& users, const json& name)
{
    return std::find_if(users.begin(), users.end(), [&](const json& user) {
        return user.is_object() && user.value("UserName", json()) == name;
    });
}

} // namespace

RecorderReply RecorderDevice::GetUserList(const Call&)
{
    auto users = mFixture.Read(RecorderFixture::UsersFile);
    if (!users || !users->is_object())
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    json list = json::array();
    // user is a copy, so erasing Password keeps the digest out of the reply without touching the
    // document read; entries that are not objects pass through unchanged.
    for (auto user : users->value("UserList", json::array())) {
        if (user.is_object())
            user.erase("Password");
        list.push_back(std::move(user));
    }
    return RecorderReply::Json(Dump({{"UserList", list}}));
}

RecorderReply RecorderDevice::GetOnlineUserList(const Call&)
{
    json list = json::array();
    // One entry per current login, in mLogins order; the address is always loopback and the
    // version empty.
    for (auto& [token, login] : mLogins)
        list.push_back(
            {{"Ipaddr", "127.0.0.1"}, {"LoginTime", login.Time}, {"UserName", login.UserName}, {"Version", ""}});
    return RecorderReply::Json(Dump({{"UserList", list}}));
}

RecorderReply RecorderDevice::CreateUser(const Call& call)
{
    return ChangeUsers(call, [&](json& users, const json& body) {
        if (!IsAccount(body))
            return RecorderErrors::InvalidParameter;
        // The checks run in this order, so a duplicate name in a full list is reported as
        // UserAlreadyExists, not UserListIsFull.
        if (FindUser(users, body["UserName"]) != users.end())
            return UserAlreadyExists;
        if (users.size() >= MaximumUsers)
            return UserListIsFull;
        users.push_back(body);
        // ChangeUsers takes an empty vector as acceptance; written as a vector, it gives every
        // return of the lambda the same deduced type.
        return std::vector<std::string>();
    });
}

RecorderReply RecorderDevice::EditUser(const Call& call)
{
    return ChangeUsers(call, [&](json& users, const json& body) {
        if (!IsAccount(body))
            return RecorderErrors::InvalidParameter;
        // The name is the lookup key, so an edit replaces password and permissions but can never
        // rename.
        auto user = FindUser(users, body["UserName"]);
        if (user == users.end())
            return UserDoesNotExist;
        *user = body;
        return std::vector<std::string>();
    });
}

RecorderReply RecorderDevice::DeleteUser(const Call& call)
{
    return ChangeUsers(call, [&](json& users, const json& body) {
        // The body must be exactly {"UserName": string}; unparsable JSON arrives as a discarded
        // value and fails the object test.
        if (!body.is_object() || body.size() != 1 || !body.value("UserName", json()).is_string())
            return RecorderErrors::InvalidParameter;
        auto user = FindUser(users, body["UserName"]);
        if (user == users.end())
            return UserDoesNotExist;
        users.erase(user);
        return std::vector<std::string>();
    });
}

RecorderReply RecorderDevice::ChangeUsers(const Call& call, const UserChange& change)
{
    // Checked before the file is read, so a caller without entry 0 gets PermissionDenied even when
    // Users.json is broken.
    if (!HasPermission(call.UserName, 0))
        return RecorderReply::Refusal(RecorderErrors::PermissionDenied);
    auto users = mFixture.Read(RecorderFixture::UsersFile);
    if (!users || !users->is_object() || !users->value("UserList", json::array()).is_array())
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    // The change works on a copy of the list; when it refuses, nothing is written and Users.json
    // stays as it was.
    json list = users->value("UserList", json::array());
    auto refusal = change(list, json::parse(call.Body, nullptr, false));
    if (!refusal.empty())
        return RecorderReply::Refusal(refusal);
    (*users)["UserList"] = std::move(list);
    if (!mFixture.Write(RecorderFixture::UsersFile, *users))
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    return RecorderReply::Json("");
}
