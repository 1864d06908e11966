#include "RegistryFiles.h"

#include <app/device/DeviceManager.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

// A worker that looked a device up keeps using it, under its mutex, while the
// GUI thread removes it from the registry.
TEST(DeviceManagerThreads, RemoveWhileAWorkerHoldsTheDevice)
{
    const JString root = MakeRegistryFolder("RemoveWhileAWorkerHoldsTheDevice");
    DeviceManager registry(root);
    ASSERT_TRUE(registry.RegisterDevice("Front desk", "E1"));

    std::promise<void> holding;
    std::promise<void> removed;
    std::thread worker([&, removedFuture = removed.get_future()] {
        std::shared_ptr<Device> device = registry.FindDevice("E1");
        ASSERT_TRUE(device);
        holding.set_value();
        removedFuture.wait();
        std::lock_guard lock(device->Mutex);
        device->Name = "Still here";
        EXPECT_EQ(device->ID, "E1");
    });
    holding.get_future().wait();
    registry.RemoveDevice(0);
    EXPECT_TRUE(registry.Devices.empty());
    EXPECT_FALSE(FolderExists((root + "E1").StdString()));
    removed.set_value();
    worker.join();
}

TEST(DeviceManagerThreads, LookupsDuringRegistrationAndRemoval)
{
    DeviceManager registry(MakeRegistryFolder("LookupsDuringRegistrationAndRemoval"));
    std::atomic<bool> running = true;
    std::atomic<int> seen = 0;
    std::thread worker([&] {
        while (running) {
            if (std::shared_ptr<Device> device = registry.FindDevice("F1")) {
                std::lock_guard lock(device->Mutex);
                if (device->ID == "F1")
                    ++seen;
            }
        }
    });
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
    Device& device = *registry.Devices[0];
    device.SavePassword = true;
    device.Password = "secret";
    std::atomic<bool> failed = false;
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

    DeviceManager again(root);
    again.LoadDeviceList();
    ASSERT_EQ(again.Devices.size(), 1u);
    EXPECT_EQ(again.Devices[0]->Password, "secret");
}

} // namespace
