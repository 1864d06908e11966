#pragma once

#include <app/device/FoundDeviceInfo.h>

#include <corekit/JMap.h>
#include <corekit/JString.h>

#include <functional>
#include <mutex>
#include <vector>

// The answers of one discovery scan, shared by its threads. Every request a
// thread sends lists the IDs heard so far, so that devices already found stay
// quiet in the later passes.
class ScanDeviceCache
{
public:
    using DeviceCallback = std::function<void(const FoundDeviceInfo&)>;

    // The callback runs for every new device, on the thread that heard it,
    // with the cache locked.
    explicit ScanDeviceCache(DeviceCallback callback);

    // Forgets the devices and resets the request to "Scan".
    void Clear();

    // One answer: the sender's address and the datagram's text. Anything that
    // is not a complete description of a device with a new, valid ID is
    // ignored.
    void AddDevice(const JString& address, const char* text);

    // Runs send with the current request while no answer can be recorded.
    void SendRequest(const std::function<void(const std::vector<unsigned char>&)>& send);

private:
    std::mutex Mutex;
    JMap<JString, FoundDeviceInfo> Found;
    std::vector<unsigned char> Request;
    DeviceCallback Callback;
};
