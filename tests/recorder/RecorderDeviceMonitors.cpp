// The two WebSockets of the recorder: line status pushed by tests, and the
// live audio of one channel streamed from the fixture.
#include "RecorderDevice.h"

#include "RecorderErrors.h"

#include <charconv>
#include <fstream>
#include <iterator>

using nlohmann::json;

// The same test as Login's: the fixture's ID must equal the ID query text. A missing ID or an
// unreadable device file fails.
bool RecorderDevice::IsDeviceID(const RecorderTarget& target) const
{
    auto device = mFixture.Read(RecorderFixture::DeviceFile);
    return device && device->is_object() && target.Value("ID") &&
           device->value("ID", json()) == *target.Value("ID");
}

RecorderReply RecorderDevice::StatusMonitor(const Call& call)
{
    // The token has already been checked by Handle. Only the device ID is checked here, then the
    // connection is upgraded for the status socket.
    if (!IsDeviceID(call.Target))
        return RecorderReply::Refusal(RecorderErrors::DeviceDoesNotExist);
    return RecorderReply::Upgraded("StatusMonitor");
}

// Needs the monitoring right (index 5) and the channel's flag, or an administrator.
RecorderReply RecorderDevice::AudioMonitor(const Call& call)
{
    if (!IsDeviceID(call.Target))
        return RecorderReply::Refusal(RecorderErrors::DeviceDoesNotExist);
    auto text = call.Target.Value("Channel").value_or("");
    int channel = 0;
    // Channel must be a complete decimal number from 1 to MaximumChannels: "3x", "0" and an absent
    // Channel are refused.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), channel);
    if (error != std::errc() || end != text.data() + text.size() || channel < 1 ||
        channel > RecorderFixture::MaximumChannels)
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    // First the monitoring right at index 5. An administrator flag passes it only if Permission
    // has more than 5 entries.
    if (!HasPermission(call.UserName, 5))
        return RecorderReply::Refusal(RecorderErrors::PermissionDenied);
    auto users = mFixture.Read(RecorderFixture::UsersFile);
    for (auto& user : users ? users->value("UserList", json::array()) : json::array()) {
        if (!user.is_object() || user.value("UserName", json()) != call.UserName)
            continue;
        auto permission = user.value("Permission", json::array());
        auto channels = user.value("ChannelsPermission", json::array());
        // Unless the administrator flag is set, ChannelsPermission must have a set flag at channel
        // - 1: channel 4 needs at least 4 entries with the fourth nonzero.
        bool allowed =
            (permission.is_array() && !permission.empty() && IsSet(permission[0])) ||
            (channels.is_array() && channels.size() >= size_t(channel) && IsSet(channels[channel - 1]));
        if (!allowed)
            return RecorderReply::Refusal(RecorderErrors::PermissionDenied);
    }
    // The whole audio file is read into a shared string that becomes the upgraded reply's stream.
    std::ifstream file(mFixture.Folder() + "/" + RecorderFixture::AudioFile(channel), std::ios::binary);
    auto bytes =
        std::make_shared<std::string>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A missing or empty audio file refuses instead of opening an empty stream.
    if (!file.is_open() || bytes->empty())
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    RecorderReply reply = RecorderReply::Upgraded("AudioMonitor");
    reply.Stream = std::move(bytes);
    return reply;
}
