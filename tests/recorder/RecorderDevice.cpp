/*
 * Dispatches each request and holds the login state and shared helpers for the operation files.
 * Handle looks the target's operation up in a static table, or as Get/Set plus a setting group,
 * and checks the HTTP method. For operations that need a token it finds the token in mLogins and
 * passes that login's user name along in Call. Login, the one entry without a token, checks the
 * device ID and credentials against the fixture and stores a new random token. Answer and Merge
 * read and rewrite whole JSON objects of the fixture. HasPermission rereads the users file on
 * every call, so edits to it apply at once.
 */
#include "RecorderDevice.h"

#include "RecorderErrors.h"

#include <charconv>
#include <cstdio>
#include <random>

using nlohmann::json;

namespace {

// The records' numbers are integers, flags included; objects inside a record
// carry all their keys and arrays all their elements.
bool SameShape(const json& stored, const json& sent)
{
    // Any stored number, integer or floating, accepts only an integer sent value: a stored 1.5
    // refuses a sent 2.0 but takes 2.
    if (stored.is_number())
        return sent.is_number_integer();
    if (stored.is_array() || stored.is_object()) {
        // Type and element count must match, so a sent array cannot grow or shrink and a sent
        // object cannot add or drop keys.
        if (sent.type() != stored.type() || sent.size() != stored.size())
            return false;
        for (auto item = sent.begin(); item != sent.end(); ++item) {
            // Array elements are compared by position; item - sent.begin() is only evaluated for
            // arrays, because the && stops first for objects.
            if (stored.is_array() && !SameShape(stored[item - sent.begin()], *item))
                return false;
            // Each sent key must already exist; with the size check above, the two objects have
            // the same key set.
            if (stored.is_object() && (!stored.contains(item.key()) || !SameShape(stored[item.key()], *item)))
                return false;
        }
        return true;
    }
    // Strings, booleans and null must keep their exact JSON type.
    return stored.type() == sent.type();
}

// Fills 64 bits from two random_device draws, the first shifted into the high half, and prints
// them as the login token.
std::string NewToken()
{
    std::random_device random;
    unsigned long long value = (static_cast<unsigned long long>(random()) << 32) | random();
    char token[17];
    // %016llX zero-pads, so every token is exactly 16 uppercase hex digits, which with the
    // terminator fills the 17-byte buffer.
    std::snprintf(token, sizeof token, "%016llX", value);
    return token;
}

} // namespace

std::string RecorderDevice::Dump(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool RecorderDevice::IsSet(const json& flag)
{
    // Only a nonzero integer counts: true, 1.0 or "1" are not set.
    return flag.is_number_integer() && flag.get<long long>() != 0;
}

const RecorderDevice::Entry* RecorderDevice::Find(std::string_view name)
{
    // Built once. Each entry holds the operation name, the HTTP method it must arrive with,
    // whether a token is needed, and the member to run. "RecordFiles" runs RecordFile and
    // "Log.txt" runs RunningLog.
    static const Entry table[] = {
        {"Login", "POST", false, &RecorderDevice::Login},
        {"StatusMonitor", "GET", true, &RecorderDevice::StatusMonitor},
        {"AudioMonitor", "GET", true, &RecorderDevice::AudioMonitor},
        {"GetDeviceInfo", "GET", true, &RecorderDevice::GetDeviceInfo},
        {"GetDeviceStatus", "GET", true, &RecorderDevice::GetDeviceStatus},
        {"GetChannelSetting", "GET", true, &RecorderDevice::GetChannelSetting},
        {"SetChannelSetting", "POST", true, &RecorderDevice::SetChannelSetting},
        {"GetDateTime", "GET", true, &RecorderDevice::GetDateTime},
        {"SetDateTime", "POST", true, &RecorderDevice::SetDateTime},
        {"SyncTime", "GET", true, &RecorderDevice::SyncTime},
        {"GetChannelVoltage", "GET", true, &RecorderDevice::GetChannelVoltage},
        {"GetUserList", "GET", true, &RecorderDevice::GetUserList},
        {"GetOnlineUserList", "GET", true, &RecorderDevice::GetOnlineUserList},
        {"CreateUser", "POST", true, &RecorderDevice::CreateUser},
        {"EditUser", "POST", true, &RecorderDevice::EditUser},
        {"DeleteUser", "POST", true, &RecorderDevice::DeleteUser},
        {"GetDaysInMonthDir", "POST", true, &RecorderDevice::GetDaysInMonthDir},
        {"GetEarliestRecordTime", "GET", true, &RecorderDevice::GetEarliestRecordTime},
        {"GetLatestRecordTime", "GET", true, &RecorderDevice::GetLatestRecordTime},
        {"RecordFiles", "GET", true, &RecorderDevice::RecordFile},
        {"GetLatestRecordInfo", "GET", true, &RecorderDevice::GetLatestRecordInfo},
        {"EditRecordNotes", "POST", true, &RecorderDevice::EditRecordNotes},
        {"DeleteRecord", "POST", true, &RecorderDevice::DeleteRecord},
        {"GetPlayBackFileList", "GET", true, &RecorderDevice::GetPlayBackFileList},
        {"UploadFile", "POST", true, &RecorderDevice::UploadFile},
        {"Upgrade", "GET", true, &RecorderDevice::Upgrade},
        {"Log.txt", "GET", true, &RecorderDevice::RunningLog},
        {"ClearLog", "GET", true, &RecorderDevice::ClearLog},
        {"Reboot", "GET", true, &RecorderDevice::Reboot},
    };
    for (auto& entry : table) {
        if (entry.Name == name)
            return &entry;
    }
    // A name three characters longer than a group and ending in it is Get<group> or Set<group>.
    // "GetBaseSetting" is 14 = 11 + 3. Any other three-letter prefix ends the search with nullptr.
    // The shared entries have no name; GetSetting and SetSetting take the group back out of the
    // operation.
    for (std::string_view group : RecorderFixture::SettingGroups) {
        static const Entry get{"", "GET", true, &RecorderDevice::GetSetting};
        static const Entry set{"", "POST", true, &RecorderDevice::SetSetting};
        if (name.size() == group.size() + 3 && name.ends_with(group))
            return name.starts_with("Get") ? &get : name.starts_with("Set") ? &set : nullptr;
    }
    return nullptr;
}

RecorderReply RecorderDevice::Handle(const RecorderRequest& request, const RecorderTarget& target)
{
    const Entry* entry = Find(target.Operation);
    // An unknown operation and a known one with the wrong method both get HTTP 404 with
    // UnsupportedInterface.
    if (!entry || entry->Method != request.Method) {
        auto reply = RecorderReply::Refusal(RecorderErrors::UnsupportedInterface);
        reply.Status = 404;
        return reply;
    }
    // Call holds references to the target and body, so it is valid only for the duration of this
    // call.
    Call call{target, request.Body, {}};
    if (entry->NeedsToken) {
        // A request without Token is looked up as the empty string, which no 16-digit token
        // equals, so it is refused with NotLoggedIn.
        auto login = mLogins.find(target.Value("Token").value_or(""));
        if (login == mLogins.end())
            return RecorderReply::Refusal(RecorderErrors::NotLoggedIn);
        call.UserName = login->second.UserName;
    }
    // Only json exceptions, such as get<int> on a value of the wrong type, become OperationFailed.
    // Any other exception leaves Handle.
    try {
        return (this->*entry->Run)(call);
    } catch (const json::exception&) {
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    }
}

RecorderReply RecorderDevice::Login(const Call& call)
{
    auto id = call.Target.Value("ID");
    if (!id)
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    auto device = mFixture.Read(RecorderFixture::DeviceFile);
    auto users = mFixture.Read(RecorderFixture::UsersFile);
    if (!device || !device->is_object() || !users || !users->is_object())
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    // The stored ID is compared as JSON with the query text, so it must be a string with exactly
    // that text.
    if (device->value("ID", json()) != *id)
        return RecorderReply::Refusal(RecorderErrors::DeviceDoesNotExist);
    // Parses without throwing; text that does not parse gives a discarded value, which is not an
    // object and is refused below.
    auto body = json::parse(call.Body, nullptr, false);
    if (!body.is_object() || !body.value("UserName", json()).is_string() ||
        !body.value("Password", json()).is_string())
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    // The first account whose name and password both equal the sent strings is logged in.
    for (auto& user : users->value("UserList", json::array())) {
        if (user.is_object() && user.value("UserName", json()) == body["UserName"] &&
            user.value("Password", json()) == body["Password"]) {
            // Every successful login adds a new token, and earlier tokens of the same user stay
            // valid.
            std::string token = NewToken();
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char time[32];
            std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &local);
            mLogins[token] = {body["UserName"].get<std::string>(), time};
            return RecorderReply::Json(Dump({{"Token", token}}));
        }
    }
    // An unknown user and a wrong password get the same refusal.
    return RecorderReply::Refusal(RecorderErrors::WrongUserNameOrPassword);
}

RecorderReply RecorderDevice::GetDeviceInfo(const Call&)
{
    return Answer(RecorderFixture::DeviceFile);
}

RecorderReply RecorderDevice::GetDeviceStatus(const Call&)
{
    return Answer(RecorderFixture::StatusFile);
}

RecorderReply RecorderDevice::GetSetting(const Call& call)
{
    // Drops the three-letter prefix, so "GetBaseSetting" reads the file of group "BaseSetting".
    return Answer(RecorderFixture::SettingFile(call.Target.Operation.substr(3)));
}

RecorderReply RecorderDevice::SetSetting(const Call& call)
{
    std::string group = call.Target.Operation.substr(3);
    // General recording settings need the right at index 2 (or an administrator).
    if (group == "BaseSetting" && !HasPermission(call.UserName, 2))
        return RecorderReply::Refusal(RecorderErrors::PermissionDenied);
    // Other groups need only a valid token; Merge then checks the body against the stored file.
    return Merge(RecorderFixture::SettingFile(group), call.Body);
}

RecorderReply RecorderDevice::GetChannelSetting(const Call& call)
{
    int channel = call.Target.Channel();
    // A channel of 0 from the target is refused before any file is read.
    if (channel == 0)
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    return Answer(RecorderFixture::ChannelSettingFile(channel));
}

RecorderReply RecorderDevice::SetChannelSetting(const Call& call)
{
    int channel = call.Target.Channel();
    if (channel == 0)
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    return Merge(RecorderFixture::ChannelSettingFile(channel), call.Body);
}

RecorderReply RecorderDevice::Answer(const std::string& file) const
{
    auto value = mFixture.Read(file);
    // A missing, unparsable or non-object file answers OperationFailed rather than an empty
    // object.
    if (!value || !value->is_object())
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    return RecorderReply::Json(Dump(*value));
}

// The keys sent replace the stored ones; keys not sent keep their values.
RecorderReply RecorderDevice::Merge(const std::string& file, const std::string& body) const
{
    auto stored = mFixture.Read(file);
    if (!stored || !stored->is_object())
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    auto sent = json::parse(body, nullptr, false);
    if (!sent.is_object())
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    // Every key is checked before anything is written, so a refused body leaves the file
    // unchanged. Stored {"A":1,"B":[0,0]} accepts {"B":[1,0]} but refuses {"B":[1]} and {"C":1}.
    for (auto& [key, value] : sent.items()) {
        if (!stored->contains(key) || !SameShape((*stored)[key], value))
            return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    }
    // update replaces top-level keys whole; SameShape has already made sure nested keys and
    // lengths match.
    stored->update(sent);
    if (!mFixture.Write(file, *stored))
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    // Success answers an empty body.
    return RecorderReply::Json("");
}

bool RecorderDevice::HasPermission(const std::string& userName, size_t index) const
{
    auto users = mFixture.Read(RecorderFixture::UsersFile);
    if (!users || !users->is_object())
        return false;
    for (auto& user : users->value("UserList", json::array())) {
        if (!user.is_object() || user.value("UserName", json()) != userName)
            continue;
        // The first account with that name decides. A set flag at index 0 grants every right, but
        // the array must still be longer than index: [1] asked for index 2 is false.
        auto permission = user.value("Permission", json());
        return permission.is_array() && permission.size() > index &&
               (IsSet(permission[0]) || IsSet(permission[index]));
    }
    // An unknown user, or an unreadable users file above, has no rights.
    return false;
}
