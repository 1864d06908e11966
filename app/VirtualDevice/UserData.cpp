/*
 * Converts an account record between JSON and UserData. Parse checks every field into local arrays
 * and commits them only at the end, and ToJson writes them back. The two flag helpers turn each
 * flag array into booleans and back.
 */
#include <app/VirtualDevice/UserData.h>

namespace VirtualDevice {

using json = nlohmann::json;

template <size_t Count> static bool ReadFlags(const json& value, std::array<unsigned char, Count>& flags)
{
    // The array must hold exactly Count elements; for example [true, 0, 2.5, 1, false, 1] gives
    // the six permission flags 1, 0, 1, 1, 0, 1, while a string or null element rejects the whole
    // array.
    if (!value.is_array() || value.size() != Count)
        return false;
    for (size_t i = 0; i < Count; ++i) {
        const json& flag = value[i];
        if (flag.is_boolean())
            flags[i] = flag.get<bool>();
        else if (flag.is_number_integer())
            flags[i] = flag.get<int64_t>() != 0;
        else if (flag.is_number_unsigned())
            flags[i] = flag.get<uint64_t>() != 0;
        else if (flag.is_number_float())
            flags[i] = flag.get<double>() != 0;
        else
            return false;
    }
    return true;
}

template <size_t Count> static json WriteFlags(const std::array<unsigned char, Count>& flags)
{
    json array = json::array();
    for (unsigned char flag : flags)
        array.push_back(flag != 0);
    return array;
}

bool UserData::IsValidUserName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // Bytes are taken unsigned so multi-byte UTF-8 names pass; only control bytes, DEL and the two
    // path separators are refused.
    for (unsigned char byte : name) {
        if (byte < 0x20 || byte == 0x7F || byte == '/' || byte == '\\')
            return false;
    }
    return true;
}

bool UserData::Parse(const json& value)
{
    if (!value.is_object())
        return false;
    auto name = value.find("UserName");
    auto password = value.find("Password");
    auto permission = value.find("Permission");
    auto channels = value.find("ChannelsPermission");
    if (name == value.end() || password == value.end() || permission == value.end() ||
        channels == value.end())
        return false;
    // Only the password's length is checked, not its digits.
    if (!name->is_string() || !IsValidUserName(name->get_ref<const std::string&>()) ||
        !password->is_string() || password->get_ref<const std::string&>().size() != PasswordLength)
        return false;
    std::array<unsigned char, PermissionCount> permissionFlags{};
    std::array<unsigned char, MaxChannels> channelFlags{};
    if (!ReadFlags(*permission, permissionFlags) || !ReadFlags(*channels, channelFlags))
        return false;
    // Reached only when all checks passed; a failed Parse changes no member, so valid keeps its
    // earlier value.
    UserName = JString(name->get<std::string>());
    Password = JString(password->get<std::string>());
    Permission = permissionFlags;
    ChannelsPermission = channelFlags;
    valid = true;
    return true;
}

void UserData::ToJson(json& value, bool withPassword) const
{
    value["UserName"] = UserName.StdString();
    if (withPassword)
        value["Password"] = Password.StdString();
    value["Permission"] = WriteFlags(Permission);
    value["ChannelsPermission"] = WriteFlags(ChannelsPermission);
}

} // namespace VirtualDevice
