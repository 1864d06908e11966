/*
 * Exercises DeviceManager from several threads at once. A worker that took a shared_ptr from
 * FindDevice keeps a usable Device after RemoveDevice drops it from Devices and deletes its
 * folder. A login cut off by removal never recreates that folder. Lookups run against repeated
 * registration and removal, and concurrent saves of one device leave a file that loads back whole.
 * Promises and polling fix the point at which each race happens.
 */
#include "RegistryFiles.h"

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/DeviceManager.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A worker that looked a device up keeps using it, under its mutex, while the
// GUI thread removes it from the registry.
TEST(DeviceManagerThreads, RemoveWhileAWorkerHoldsTheDevice)
{
    const JString root = MakeRegistryFolder("RemoveWhileAWorkerHoldsTheDevice");
    DeviceManager registry(root);
    ASSERT_TRUE(registry.RegisterDevice("Front desk", "E1"));

    // holding is set once the worker has its device and removed once RemoveDevice has returned, so
    // the worker's write under the mutex always comes after the removal.
    std::promise<void> holding;
    std::promise<void> removed;
    // A promise hands out its future only once, so the future is taken here and moved into the
    // lambda.
    std::thread worker([&, removedFuture = removed.get_future()] {
        std::shared_ptr<Device> device = registry.FindDevice("E1");
        ASSERT_TRUE(device);
        holding.set_value();
        removedFuture.wait();
        std::lock_guard lock(device->Mutex);
        device->SetName("Still here");
        EXPECT_EQ(device->ID, "E1");
    });
    holding.get_future().wait();
    // Index 0 is the only device registered above.
    registry.RemoveDevice(0);
    EXPECT_TRUE(registry.Devices.empty());
    EXPECT_FALSE(FolderExists((root + "E1").StdString()));
    removed.set_value();
    worker.join();
}

// The device's connection thread is in the middle of a login, at the request
// whose answer would save the device file, when the device is removed while
// a worker still holds it: the login ends there, and the folder stays gone.
TEST(DeviceManagerThreads, ARemovedDeviceStopsAndNeverWritesItsFolderAgain)
{
    const std::string folder = MakeTestFolder("ARemovedDeviceStops");
    RecorderIdentity identity;
    identity.Password = "secret";
    ASSERT_TRUE(WriteDefaultFixture(folder, identity));
    TestRecorder recorder;
    ASSERT_TRUE(recorder.Start(folder));
    constexpr auto delay = 500ms;
    // Holds back the GetDeviceInfo answer so the login is parked at that request while the device
    // is removed.
    recorder.Delay("GetDeviceInfo", delay, 1);

    const JString root = MakeRegistryFolder("ARemovedDeviceStops");
    DeviceManager registry(root);
    const JString id(identity.ID);
    ASSERT_TRUE(registry.RegisterDevice("Front desk", id));
    std::shared_ptr<Device> worker = registry.FindDevice(id);
    ASSERT_TRUE(worker);
    {
        // The polling below shows that the login goes on after this block releases the device
        // mutex.
        std::lock_guard lock(worker->Mutex);
        worker->Address = "127.0.0.1";
        worker->Port = recorder.Port();
        worker->UserName = JString(identity.UserName);
        worker->Password = JString(identity.Password);
        worker->LoginImpl();
    }
    // Polls for up to 60 s, in 5 ms steps; the ASSERT then tells a timeout apart from a request
    // that arrived exactly once.
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (recorder.CountRequests("GetDeviceInfo") == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(recorder.CountRequests("GetDeviceInfo"), 1u);

    registry.RemoveDevice(0);
    const std::string deviceFolder = (root + id).StdString();
    EXPECT_FALSE(FolderExists(deviceFolder));
    // Saving the removed device fails rather than creating its folder again.
    EXPECT_FALSE(worker->Save());
    // Past the moment the delayed answer arrives, nothing of the login goes on.
    std::this_thread::sleep_for(delay + 1s);
    EXPECT_FALSE(FolderExists(deviceFolder));
    // No GetChannelSetting request shows that the login did not go past GetDeviceInfo.
    EXPECT_EQ(recorder.CountRequests("GetChannelSetting"), 0u);
    EXPECT_NE(worker->ConnectState, Connected);
}

TEST(DeviceManagerThreads, LookupsDuringRegistrationAndRemoval)
{
    DeviceManager registry(MakeRegistryFolder("LookupsDuringRegistrationAndRemoval"));
    std::atomic<bool> running = true;
    std::atomic<int> seen = 0;
    std::thread worker([&] {
        while (running) {
            // Between a removal and the next registration FindDevice may return null; a device
            // that is found must still read as whole under its mutex.
            if (std::shared_ptr<Device> device = registry.FindDevice("F1")) {
                std::lock_guard lock(device->Mutex);
                if (device->ID == "F1")
                    ++seen;
            }
        }
    });
    // 200 rounds of registering F1 and removing index 0 give the worker many chances to hit either
    // step.
    for (int round = 0; round < 200; ++round) {
        ASSERT_TRUE(registry.RegisterDevice("Desk", "F1"));
        registry.RemoveDevice(0);
    }
    running = false;
    worker.join();
    EXPECT_TRUE(registry.Devices.empty());
}

TEST(DeviceManagerThreads, SavesOfOneDeviceDoNotMix)
{
    const JString root = MakeRegistryFolder("SavesOfOneDeviceDoNotMix");
    DeviceManager registry(root);
    ASSERT_TRUE(registry.RegisterDevice("Desk", "G1"));
    // The reference stays valid because the device is never removed while the threads run.
    Device& device = *registry.Devices[0];
    device.SavePassword = true;
    device.Password = "secret";
    std::atomic<bool> failed = false;
    // Four threads saving 50 times each give 200 overlapping saves of the same device.
    std::thread threads[4];
    for (auto& thread : threads) {
        thread = std::thread([&] {
            for (int i = 0; i < 50; ++i) {
                if (!device.Save())
                    failed = true;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(failed);

    // A fresh manager on the same root reads the file back; one device with its password shows the
    // saves did not interleave into a broken file.
    DeviceManager again(root);
    again.LoadDeviceList();
    ASSERT_EQ(again.Devices.size(), 1u);
    EXPECT_EQ(again.Devices[0]->Password, "secret");
}

} // namespace
