/*
 * Runs a LAN discovery scan as one thread per source address plus the loopback, all feeding one
 * cache that emits DeviceFound. Each thread reports finished passes through PassDone, which turns
 * the count into a percentage and ends the scan at the total. Mutex guards the scan state and the
 * address and port settings.
 */
#include <app/device/DeviceScanner.h>
#include <app/device/ScanDeviceCache.h>
#include <app/device/ScanDeviceThread.h>

#include <corekit/JNetwork.h>

DeviceScanner::DeviceScanner()
    : Cache(std::make_unique<ScanDeviceCache>([this](const FoundDeviceInfo& info) { DeviceFound(info); }))
{
}

DeviceScanner::DeviceScanner(const JVector<JString>& addresses, uint16_t port) : DeviceScanner()
{
    mAddresses = addresses;
    mPort = port;
}

void DeviceScanner::SetAddresses(const JVector<JString>& addresses)
{
    std::lock_guard lock(Mutex);
    mAddresses = addresses;
}

void DeviceScanner::SetPort(uint16_t port)
{
    std::lock_guard lock(Mutex);
    mPort = port;
}

DeviceScanner::~DeviceScanner()
{
    Clear();
}

void DeviceScanner::Scan()
{
    std::lock_guard lock(Mutex);
    if (Scanning)
        return;
    JVector<JString> addresses;
    if (mAddresses)
        addresses = *mAddresses;
    else if (!JNetwork::GetNetWorkCardList(addresses))
        addresses.Clear(); // the loopback scan still runs
    if (!addresses.Contains("127.0.0.1"))
        addresses.Append("127.0.0.1");
    PassesDone = 0;
    PassesTotal = ScanDeviceThread::Passes * addresses.Size();
    Scanning = true;
    // No pass of the previous scan is outstanding, so its threads no longer
    // need the mutex held here.
    Clear();
    for (const JString& address : addresses) {
        auto thread = std::make_unique<ScanDeviceThread>(address, mPort, Cache.get(), [this] { PassDone(); });
        if (thread->Start())
            Threads.push_back(std::move(thread));
        else
            PassesTotal -= ScanDeviceThread::Passes;
    }
    if (Threads.empty())
        Scanning = false;
}

void DeviceScanner::PassDone()
{
    std::lock_guard lock(Mutex);
    PassesDone += 1;
    // Doubles keep the ratio fractional: 3 of 6 passes gives 50.
    double progress = PassesDone / PassesTotal * 100;
    if (PassesDone >= PassesTotal)
        Scanning = false;
    ProgressChanged(int(progress));
}

void DeviceScanner::Stop()
{
    // Clear joins the threads before Mutex is taken, since a thread finishing a pass waits for it
    // in PassDone.
    Clear();
    std::lock_guard lock(Mutex);
    Scanning = false;
}

bool DeviceScanner::Running()
{
    std::lock_guard lock(Mutex);
    return Scanning;
}

void DeviceScanner::Clear()
{
    for (auto& thread : Threads)
        thread->Stop();
    Threads.clear();
    Cache->Clear();
}
