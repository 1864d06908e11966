#pragma once
// What the page benchmarks share: a home of their own, and test recorders
// registered as devices and online before the clock starts.
#include "BenchFolder.h"

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>
#include <tests/support/ProgramEnvironment.h>

#include <app/device/Device.h>
#include <app/device/DeviceManager.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JWidget.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// HOME and the XDG folders in a new temporary folder; SDL offscreen, no sound.
inline std::string MakeBenchHome(const std::string& name)
{
    const std::string folder = MakeBenchFolder(name);
    if (folder.empty())
        std::abort();
    SetEnvironment(HomeVariables(folder));
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return folder;
}

// Registers the recorder, which serves `identity`, under `name` and logs it
// in; returns once it is online, running the queued calls meanwhile.
inline std::shared_ptr<Device> RegisterOnline(const TestRecorder& recorder, const RecorderIdentity& identity,
                                              const std::string& name)
{
    auto& registry = DeviceManager::Instance();
    if (!registry.RegisterDevice(JString(name), JString(identity.ID)))
        std::abort();
    std::shared_ptr<Device> device = registry.FindDevice(JString(identity.ID));
    {
        std::lock_guard lock(device->Mutex);
        device->Address = "127.0.0.1";
        device->Port = recorder.Port();
        device->Channels = identity.Channels;
        device->UserName = JString(identity.UserName);
        device->Password = JString(identity.Password);
        device->LoginImpl();
    }
    while (device->ConnectState != Connected) {
        JSignalSlot::ExecAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return device;
}

// Runs the GUI loop for a while: the windows are shown, laid out and painted.
inline void RunLoop(std::chrono::milliseconds time)
{
    JWidget quitTarget;
    std::thread timer([&] {
        std::this_thread::sleep_for(time);
        JSignalSlot::Push([&] { JApplication::PostEvent(&quitTarget, new JEvent(JEvent::Quit)); });
    });
    JApplication::Exec(&quitTarget);
    timer.join();
}
