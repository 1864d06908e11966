// Discovery answers arrive from anyone on the LAN: every byte string must be
// either ignored or recorded as one device with a valid ID, without crashing.
#include <app/common/DeviceId.h>
#include <app/device/ScanDeviceCache.h>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A datagram is read into 1023 bytes and ends at its first zero byte.
    std::string text(reinterpret_cast<const char*>(data), size < 1023 ? size : 1023);
    int found = 0;
    ScanDeviceCache cache([&found](const FoundDeviceInfo& info) {
        if (!DeviceId::IsValidDiscovered(info.ID) || info.Address != JString("127.0.0.1"))
            std::abort();
        ++found;
    });
    cache.AddDevice("127.0.0.1", text.c_str());
    // The same answer again is a known ID.
    cache.AddDevice("127.0.0.1", text.c_str());
    if (found > 1)
        std::abort();
    return 0;
}
