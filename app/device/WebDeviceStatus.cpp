/*
 * Turns a JSON status message pushed by the device into the shared status record and tells
 * listeners what changed. UpdateStatus parses the message and walks ChannelList under
 * Status.Mutex, mapping each 1-based Channel to an index and letting UpdateChannelStatus copy the
 * keys that are present; then it reads the storage and address fields. A value of the wrong type
 * stops the update at that point, and whatever was written before it stays. After the lock is
 * released it raises ChannelStatusChanged and DeviceStatusChanged, and when NotesPopup is on it
 * passes each channel whose recording finished to mRecordFollower; FollowFinishedRecording fetches
 * the latest record of a channel and reports it through RecordCompleted.
 */
#include <app/common/SoftwareSettings.h>
#include <app/device/DeviceJson.h>
#include <app/device/WebDevice.h>

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// A boolean reads as 0 or 1 and a fraction is truncated; a number that does
// not fit an int has the wrong type.
bool ReadNumber(const nlohmann::json& value, int& result)
{
    if (value.is_boolean()) {
        result = value.get<bool>() ? 1 : 0;
        return true;
    }
    // The fraction is cut toward zero before the range check in ToInt, so 2.9 becomes 2 and -2.9
    // becomes -2.
    if (value.is_number_float())
        return DeviceJson::ToInt(nlohmann::json(std::trunc(value.get<double>())), result);
    return DeviceJson::ToInt(value, result);
}

bool ReadText(const nlohmann::json& value, JString& result)
{
    if (!value.is_string())
        return false;
    // Text that is too long is cut to MaxShortTextLength by Shortened rather than refused.
    result = DeviceJson::Shortened(JString(value.get<std::string>()), DeviceJson::MaxShortTextLength);
    return true;
}

// Calls read with the value under key when it is present; false when read refuses it.
template <typename Read> bool WhenPresent(const nlohmann::json& object, const char* key, Read read)
{
    auto found = object.find(key);
    // An absent key counts as success, so the && chains below go past fields the message leaves
    // out, and only a value that fails to read stops them.
    return found == object.end() || read(*found);
}

// Voice that stops, or a call that was under way going back on hook; a ring
// nobody answered and a line's first report are no recording.
bool FinishesRecording(int oldState, int newState)
{
    constexpr int Lost = 0, OnHook = 1, Ringing = 3, VoiceActive = 7, VoiceInactive = 8, NotSupport = 9;
    if (oldState == VoiceActive && newState == VoiceInactive)
        return true;
    // For example, 7 to 8 or 4 to 1 finishes a recording, while 3 to 1, 0 to 1 or 1 to 1 does not.
    return newState == OnHook && oldState != OnHook && oldState != Lost && oldState != Ringing &&
           oldState != NotSupport && oldState != -1;
}

} // namespace

bool WebDevice::UpdateChannelStatus(int index, const nlohmann::json& channel)
{
    // The index must already be in range; UpdateStatus checks it against the channel count and
    // MaxChannels before calling.
    auto& status = Status.ChannelStatus[index];
    status.Channel = index;
    int number = 0;
    return WhenPresent(channel, "PlayBack",
                       [&](const nlohmann::json& value) {
                           // The comma expression makes the assignment and then yields true, so
                           // only a failed read ends the chain.
                           return ReadNumber(value, number) && ((status.PlayBack = number != 0), true);
                       }) &&
           WhenPresent(channel, "State",
                       [&](const nlohmann::json& value) {
                           // Only the low byte is kept: 300 becomes 44, and 255 becomes -1 once
                           // cast to int8_t.
                           return ReadNumber(value, number) &&
                                  ((status.State = std::int8_t(std::uint8_t(number & 0xFF))), true);
                       }) &&
           WhenPresent(channel, "Ring",
                       [&](const nlohmann::json& value) { return ReadNumber(value, status.Ring); }) &&
           WhenPresent(channel, "TalkTime",
                       [&](const nlohmann::json& value) { return ReadNumber(value, status.TalkTime); }) &&
           WhenPresent(channel, "RecordCondition",
                       [&](const nlohmann::json& value) { return ReadNumber(value, status.RecordCondition); }) &&
           WhenPresent(channel, "PhoneNumber",
                       [&](const nlohmann::json& value) { return ReadText(value, status.PhoneNumber); });
}

void WebDevice::UpdateStatus(const std::string& message)
{
    if (!Running)
        return;
    auto body = DeviceJson::Parse(message);
    if (body.is_discarded())
        return;
    bool channelsPresent = false;
    bool deviceChanged = false;
    JVector<int> finished;
    const int channels = ChannelsCopy();
    {
        std::lock_guard lock(Status.Mutex);
        // A body that is not an object, or any malformed entry below, returns without raising any
        // event, though fields already written keep their new values.
        if (!body.is_object())
            return;
        auto list = body.find("ChannelList");
        if (list != body.end()) {
            if (!list->is_array())
                return;
            channelsPresent = true;
            for (auto& entry : *list) {
                if (!entry.is_object())
                    return;
                auto channel = entry.find("Channel");
                // An entry without Channel is skipped, not treated as an error.
                if (channel == entry.end())
                    continue;
                int number = 0;
                if (!ReadNumber(*channel, number))
                    return;
                // Channel numbers are 1-based: Channel 1 fills ChannelStatus[0], while 0 or a
                // number past the channel count is skipped.
                int index = number - 1;
                if (index < 0 || index >= channels || index >= MaxChannels)
                    continue;
                // The state from before the update is kept so that the transition can be tested
                // for a finished recording.
                int oldState = Status.ChannelStatus[index].State;
                if (!UpdateChannelStatus(index, entry))
                    return;
                if (FinishesRecording(oldState, Status.ChannelStatus[index].State))
                    finished.Append(index);
            }
        }
        int storage = 0;
        bool read =
            WhenPresent(body, "StorageStatus",
                        [&](const nlohmann::json& value) {
                            return ReadNumber(value, storage) &&
                                   ((Status.StorageStatus = std::uint8_t(storage & 0xFF)), true);
                        }) &&
            WhenPresent(
                body, "StorageCapacity",
                [&](const nlohmann::json& value) { return ReadText(value, Status.StorageCapacity); }) &&
            WhenPresent(body, "StorageFree",
                        [&](const nlohmann::json& value) { return ReadText(value, Status.StorageFree); }) &&
            WhenPresent(body, "IPaddress",
                        [&](const nlohmann::json& value) { return ReadText(value, Status.IPaddress); });
        if (!read)
            return;
        // deviceChanged depends on the keys being present, not on their values differing from the
        // old ones.
        for (const char* key : {"StorageStatus", "StorageCapacity", "StorageFree", "IPaddress"})
            deviceChanged = deviceChanged || body.contains(key);
    }
    if (!Running)
        return;
    // channelsPresent is true even for an empty ChannelList or one whose entries were all skipped.
    if (channelsPresent)
        ChannelStatusChanged(this);
    if (deviceChanged)
        DeviceStatusChanged(this);
    if (SoftwareSettings::Instance()->NotesPopup)
        for (int channel : finished)
            mRecordFollower.Request(channel);
}

void WebDevice::FollowFinishedRecording(int channel)
{
    // NotesPopup and Running are checked again here, at the time the request is served.
    if (!SoftwareSettings::Instance()->NotesPopup || !Running)
        return;
    RecordItem item;
    {
        std::lock_guard lock(Mutex);
        if (!Running)
            return;
        // The record is fetched only for a user found in UserList who may see the channel, and
        // Mutex is held for the whole fetch.
        const auto* user = UserList.Find(UserName);
        if (!user || !user->MaySeeChannel(channel) || !GetLatestRecordInfoImpl(channel, item))
            return;
    }
    // RecordCompleted is raised after Mutex is released.
    if (Running)
        RecordCompleted(this, item);
}
