#pragma once

#include <app/device/Device.h>
#include <app/device/DeviceScanner.h>
#include <app/device/FoundDevice.h>

#include <corekit/JSignal.h>
#include <corekit/JSlotOwner.h>
#include <corekit/JString.h>

#include <memory>
#include <mutex>
#include <vector>

// The registry of devices: it owns every device, keeps them in the order the
// user registered them, stores each one's connection data in "info.json" in a
// folder named by its ID, runs the LAN discovery and keeps its answers.
//
// The lists and signals belong to the GUI thread, which alone changes them.
// Workers look devices up with FindDevice: Devices changes only under
// DevicesMutex, and the shared ownership keeps a device a worker holds alive
// after it has been removed.
class DeviceManager : public JSlotOwner
{
public:
    static DeviceManager& Instance();

    // A registry of its own, kept under rootFolder (which ends with "/").
    explicit DeviceManager(const JString& rootFolder);
    ~DeviceManager();
    DeviceManager(const DeviceManager&) = delete;
    DeviceManager& operator=(const DeviceManager&) = delete;

    // The model the ID's first character names; empty when none.
    static JString ModelName(const JString& id);
    static bool IsSupportedModel(const JString& id);

    // A new device for a valid ID of a supported model, else null.
    static std::shared_ptr<Device> CreateDevice(const JString& folder, const JString& id);

    // Loads every device folder under RootFolder; a folder whose file does not
    // load is removed, one whose name is no supported ID is left alone.
    void LoadDeviceList();
    // False when the ID is refused, already registered, or the file cannot be
    // written.
    [[nodiscard]] bool RegisterDevice(const JString& name, const JString& id);
    [[nodiscard]] bool RegisterDevice(const JString& name, const FoundDeviceInfo& info);
    void UnregisterDevice(int index);
    void RemoveDevice(int index);
    void ScanDevice();
    void Shutdown();

    // Any thread: the registered device with that ID, or null.
    std::shared_ptr<Device> FindDevice(const JString& id) const;
    // Any thread: the registered device behind the pointer, held; null when it
    // is not (or no longer) registered. Queued signals may name a device that
    // has been unregistered and deleted since.
    std::shared_ptr<Device> Registered(const Device* device) const;

    JString RootFolder;
    DeviceScanner Scanner;
    std::vector<std::unique_ptr<FoundDevice>> FoundDevices;
    std::vector<std::shared_ptr<Device>> Devices;
    mutable std::mutex DevicesMutex;

    JSignal<int> ScanProgressChanged;
    JSignal<> FoundDevicesChanged;
    JSignal<> DevicesChanged;
    JSignal<Device*> DeviceRegistered;
    JSignal<int> DeviceUnregistered;

private:
    bool Register(const JString& name, const JString& id, const FoundDeviceInfo* info);
    void AppendDevice(const std::shared_ptr<Device>& device);
    void MarkFound(const JString& id, bool registered);
    void OnScanProgress(int progress);
    void OnDeviceFound(const FoundDeviceInfo& info);
};
