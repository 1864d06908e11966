// A discovery request comes from anyone on the LAN: every datagram of up to
// 1024 bytes is either ignored or answered by exactly the devices whose IDs
// it does not list, each once.
#include "FuzzFolder.h"

#include <app/VirtualDevice/AdminPassword.h>
#include <app/VirtualDevice/Environment.h>
#include <app/VirtualDevice/VirtualDevice.h>
#include <app/VirtualDevice/VirtualDeviceManager.h>
#include <app/VirtualDevice/WebServer.h>

#include <corekit/JSocket.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace VirtualDevice;

static void Require(bool condition)
{
    if (!condition)
        std::abort();
}

static const char* const Ids[] = {"VIRTUAL0000000000001", "VIRTUAL0000000000002", "VIRTUAL0000000000003"};

// Never deleted: the web server they register with may be gone at exit.
static ::VirtualDevice::VirtualDevice* Devices[3];
static JSocket Sink;
static int SinkPort = 0;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& folder = FuzzFolder::Make("discovery");
    Require(!folder.empty());
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    AdminPassword::Set(AdminPassword::DigestOf("fuzz"));
    for (const char* id : Ids) {
        std::string device = Environment::Instance()->VirtualDeviceFolder().StdString() + "/" + id;
        std::filesystem::create_directories(device);
        std::ofstream(device + "/Info") << R"({"Name":"Fuzz"})";
    }
    WebServer::Instance()->SetListenAddress("127.0.0.1");
    Require(WebServer::Instance()->Listen(0));
    VirtualDeviceManager::Instance();
    for (int i = 0; i < 3; ++i)
        Devices[i] = new ::VirtualDevice::VirtualDevice(Ids[i]);
    // The replies go to a socket nobody reads; the system drops them when it is full.
    Require(Sink.Open(JSocket::UDP));
    for (SinkPort = 20000; SinkPort < 60000 && !Sink.Bind(JSocketAddr("127.0.0.1", SinkPort)); ++SinkPort) {
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > VirtualDeviceManager::MaxDatagram)
        return 0;
    VirtualDeviceManager::Instance()->HandleDatagram(JSocketAddr("127.0.0.1", SinkPort), data, int(size));
    if (size >= 4 && std::memcmp(data, "Scan", 4) == 0) {
        // SkipDevice agrees with a plain reading of the 20-byte slots.
        for (int i = 0; i < 3; ++i) {
            bool listed = false;
            for (size_t offset = 4; offset + 20 <= size; offset += 20)
                listed = listed || std::memcmp(data + offset, Ids[i], 20) == 0;
            Require(VirtualDeviceManager::SkipDevice(Devices[i], data + 4, int(size) - 4) == listed);
        }
    }
    return 0;
}
