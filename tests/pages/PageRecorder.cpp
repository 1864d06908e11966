#include "PageRecorder.h"

#include <app/device/DeviceManager.h>

#include "recorder/RecorderFixture.h"

#include <filesystem>
#include <fstream>
#include <mutex>

bool PageRecorder::Start(const std::string& fixtureFolder)
{
    folder = fixtureFolder;
    if (identity.Password.empty())
        identity.Password = "secret";
    if (!WriteDefaultFixture(folder, identity))
        return false;
    std::error_code error;
    std::filesystem::create_directories(folder + "/Audio", error);
    for (int channel = 1; channel <= identity.Channels; ++channel) {
        std::ofstream audio(folder + "/" + RecorderFixture::AudioFile(channel), std::ios::binary);
        if (!(audio << std::string(8000, char(0x10 + channel))))
            return false;
    }
    RecordingPlan plan;
    plan.Days = days;
    plan.Channels = identity.Channels;
    plan.PerChannel = 3;
    plan.Skip = 0;
    std::optional<std::vector<RecorderRecording>> written = WriteRecordings(folder, plan);
    if (!written)
        return false;
    recordings = std::move(*written);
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
    found.Port = server.Port();
    found.Channels = identity.Channels;
    DeviceManager& registry = DeviceManager::Instance();
    if (!registry.RegisterDevice(JString(name), found))
        return false;
    device = registry.FindDevice(JString(identity.ID));
    if (!device)
        return false;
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

void PageRecorder::Unregister()
{
    DeviceManager& registry = DeviceManager::Instance();
    for (size_t index = 0; index < registry.Devices.size(); ++index) {
        if (registry.Devices[index] == device) {
            registry.UnregisterDevice(int(index));
            return;
        }
    }
}
