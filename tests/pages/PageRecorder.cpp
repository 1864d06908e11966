/*
 * Builds a loopback test recorder and ties it to the app's device registry. Start writes the
 * fixture folder (default records, one audio file per channel, the plan's recordings), lets
 * prepare adjust it, then serves it. Register must come after Start, since it takes the running
 * server's port, and it stores the device that LogIn, LogOut and Unregister act on. LogIn and
 * LogOut do nothing without a device. Operations and LastBody read the server's request log to
 * tell tests what the app asked for.
 */
#include "PageRecorder.h"

#include <app/device/DeviceManager.h>

#include <filesystem>
#include <fstream>
#include <mutex>

RecordingPlan PageRecorder::ThreeADay(std::vector<RecordingPlan::Day> days, int channels)
{
    RecordingPlan plan;
    plan.Days = std::move(days);
    plan.Channels = channels;
    plan.PerChannel = 3;
    plan.Skip = 0;
    return plan;
}

bool PageRecorder::Start(const std::string& fixtureFolder)
{
    folder = fixtureFolder;
    // An empty password is replaced before the fixture is written, so Register later copies that
    // same value into the device.
    if (identity.Password.empty())
        identity.Password = "secret";
    if (!WriteDefaultFixture(folder, identity))
        return false;
    std::error_code error;
    // Errors are reported through error, not thrown, and are not checked here; a missing folder
    // only shows up if an audio write below fails.
    std::filesystem::create_directories(folder + "/Audio", error);
    for (int channel = 1; channel <= identity.Channels; ++channel) {
        std::ofstream audio(folder + "/" + RecorderFixture::AudioFile(channel), std::ios::binary);
        // Each channel's sound is 8000 bytes of one value, 0x10 plus the channel: channel 1 gives
        // 0x11 and channel 4 gives 0x14. A failed open or write makes Start return false before
        // anything is served.
        if (!(audio << std::string(8000, char(0x10 + channel))))
            return false;
    }
    // Without a plan, recordings is left as it was.
    if (plan) {
        std::optional<std::vector<RecorderRecording>> written = WriteRecordings(folder, *plan);
        if (!written)
            return false;
        recordings = std::move(*written);
    }
    // prepare runs after every file is written and before the server starts, so the server serves
    // its changes from the start.
    if (prepare)
        prepare(Fixture());
    return server.Start(folder);
}

bool PageRecorder::Register(const std::string& name)
{
    // As the registry takes a device that discovery found.
    FoundDeviceInfo found;
    found.ID = JString(identity.ID);
    found.Model = JString(identity.Model);
    found.DisplayModel = JString(identity.DisplayModel);
    found.Version = JString(identity.Version);
    found.Address = "127.0.0.1";
    // The port comes from the server started in Start, which is why Register needs Start first.
    found.Port = server.Port();
    found.Channels = identity.Channels;
    DeviceManager& registry = DeviceManager::Instance();
    if (!registry.RegisterDevice(JString(name), found))
        return false;
    // The device is looked up by ID after registration; a null result makes Register fail.
    device = registry.FindDevice(JString(identity.ID));
    if (!device)
        return false;
    // The login is set under the same device mutex that LogIn and LogOut hold around the device's
    // own calls.
    std::lock_guard lock(device->Mutex);
    device->UserName = JString(identity.UserName);
    device->Password = JString(identity.Password);
    return true;
}

void PageRecorder::LogIn()
{
    if (!device)
        return;
    std::lock_guard lock(device->Mutex);
    device->LoginImpl();
}

void PageRecorder::LogOut()
{
    if (!device)
        return;
    std::lock_guard lock(device->Mutex);
    device->LogoutImpl();
}

void PageRecorder::Unregister()
{
    DeviceManager& registry = DeviceManager::Instance();
    // The registry removes by index, so the device's position is found by comparing shared
    // pointers; when it is not found, nothing is removed.
    for (size_t index = 0; index < registry.Devices.size(); ++index) {
        if (registry.Devices[index] == device) {
            registry.UnregisterDevice(int(index));
            return;
        }
    }
}

std::vector<std::string> PageRecorder::Operations() const
{
    std::vector<std::string> operations;
    for (const RecorderRequest& request : server.Requests()) {
        const std::string prefix = "/Device/";
        if (request.Target.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string operation = request.Target.substr(prefix.size());
        const size_t query = operation.find('?');
        const size_t channel = operation.find("&Channel=");
        std::string name = operation.substr(0, query);
        if (name == "StatusMonitor" || name == "AudioMonitor")
            continue;
        // For "SetChannelSetting?S=1&Channel=5&X=2" the name is "SetChannelSetting" and the
        // appended part runs from "&Channel=" to the next '&': "&Channel=5". With no later '&',
        // find gives npos and substr takes the rest.
        if (channel != std::string::npos)
            name += operation.substr(channel, operation.find('&', channel + 1) - channel);
        operations.push_back(name);
    }
    return operations;
}

nlohmann::json PageRecorder::LastBody(const std::string& operation) const
{
    nlohmann::json body;
    for (const RecorderRequest& request : server.Requests()) {
        // Only targets beginning with "/Device/" + operation + "?" match, so a request without a
        // query never counts. Later matches overwrite earlier ones. Without exceptions, a
        // malformed body parses to a discarded value, and no match leaves null.
        if (request.Target.find("/Device/" + operation + "?") == 0)
            body = nlohmann::json::parse(request.Body, nullptr, false);
    }
    return body;
}
