// The clock and line-voltage operations of the recorder.
#include "RecorderDevice.h"

#include "RecorderErrors.h"

#include <charconv>
#include <ctime>
#include <filesystem>

using nlohmann::json;

namespace {

// Both files sit in the fixture folder; without Clock.json the device reports the PC's local time.
constexpr const char* ClockFile = "Clock.json";
constexpr const char* VoltagesFile = "Voltages.json";
constexpr int DefaultVoltage = 48;

// Local time in the same "%Y-%m-%d %H:%M:%S" form that SetDateTime accepts. The length strftime
// returns bounds the string.
std::string LocalTimeNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

} // namespace

// A clock set through SetDateTime stands still at that text, so that tests
// know what the device reports; SyncTime gives the PC's clock back.
RecorderReply RecorderDevice::GetDateTime(const Call&)
{
    auto clock = mFixture.Read(ClockFile);
    // Only a Time string counts. A file without one falls back to the live clock.
    if (clock && clock->is_object() && clock->value("Time", json()).is_string())
        return RecorderReply::Json(json{{"Time", (*clock)["Time"]}}.dump());
    return RecorderReply::Json(json{{"Time", LocalTimeNow()}}.dump());
}

RecorderReply RecorderDevice::SetDateTime(const Call& call)
{
    auto body = json::parse(call.Body, nullptr, false);
    // The body must have exactly one key, Time, holding a string.
    if (!body.is_object() || body.size() != 1 || !body.value("Time", json()).is_string())
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    std::tm parsed{};
    std::string text = body["Time"].get<std::string>();
    const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &parsed);
    // strptime must use up the whole text, so anything after the seconds is refused.
    if (!end || *end != '\0')
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    // The body is stored as sent, so GetDateTime answers exactly the text that was set.
    if (!mFixture.Write(ClockFile, body))
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    return RecorderReply::Json("");
}

RecorderReply RecorderDevice::SyncTime(const Call&)
{
    std::error_code error;
    // Removing a file that does not exist leaves error clear, so SyncTime also succeeds when no
    // clock was set.
    std::filesystem::remove(mFixture.Folder() + "/" + ClockFile, error);
    if (error)
        return RecorderReply::Refusal(RecorderErrors::OperationFailed);
    return RecorderReply::Json("");
}

// Voltages.json holds {"Voltage": [64 numbers]}; without it every line reads 48.
RecorderReply RecorderDevice::GetChannelVoltage(const Call& call)
{
    int channel = call.Target.Channel();
    if (channel == 0)
        return RecorderReply::Refusal(RecorderErrors::InvalidParameter);
    // Used only when Voltages.json does not exist.
    json voltage = DefaultVoltage;
    auto voltages = mFixture.Read(VoltagesFile);
    if (voltages) {
        auto list = voltages->is_object() ? voltages->value("Voltage", json()) : json();
        // A file that exists but is not an object, has no Voltage array, or is too short refuses
        // the request. Channel 3 needs at least 3 entries and reads list[2].
        if (!list.is_array() || list.size() < size_t(channel))
            return RecorderReply::Refusal(RecorderErrors::OperationFailed);
        // The entry is returned as stored, whatever its JSON type.
        voltage = list[size_t(channel - 1)];
    }
    return RecorderReply::Json(json{{"Voltage", voltage}}.dump());
}
