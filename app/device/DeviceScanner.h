#pragma once

#include <app/device/FoundDeviceInfo.h>

#include <corekit/JSignal.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ScanDeviceCache;
class ScanDeviceThread;

// The LAN scan: one ScanDeviceThread per local IPv4 address and one for the
// loopback address, sharing one cache of the answers. Scan, Stop, Running and
// destruction belong to one thread (the GUI thread); the signals are emitted
// from the scan's threads.
class DeviceScanner
{
public:
    static constexpr uint16_t DiscoveryPort = 6066;

    // Scans from every adapter's address and 127.0.0.1, to port 6066.
    DeviceScanner();
    // Scans from these addresses and 127.0.0.1 instead, to that port: tests
    // pass no address and never reach a real network.
    DeviceScanner(const JVector<JString>& addresses, uint16_t port);
    ~DeviceScanner();
    DeviceScanner(const DeviceScanner&) = delete;
    DeviceScanner& operator=(const DeviceScanner&) = delete;

    // Where the next scans look: from these addresses instead of every
    // adapter's (127.0.0.1 is always added), and to that port.
    void SetAddresses(const JVector<JString>& addresses);
    void SetPort(uint16_t port);

    // Starts a scan unless one is running.
    void Scan();
    void Stop();
    bool Running();

    // The share of the scan's passes done, 0-100; 100 ends the scan.
    JSignal<int> ProgressChanged;
    JSignal<const FoundDeviceInfo&> DeviceFound;

private:
    // Stops and joins the threads of the last scan and forgets its devices.
    void Clear();
    void PassDone();

    // Also guards mAddresses and mPort.
    std::mutex Mutex;
    bool Scanning = false;
    double PassesDone = 0;
    double PassesTotal = 0;
    std::unique_ptr<ScanDeviceCache> Cache;
    std::vector<std::unique_ptr<ScanDeviceThread>> Threads;
    std::optional<JVector<JString>> mAddresses;
    uint16_t mPort = DiscoveryPort;
};
