// The discovery responder: a "Scan" datagram, optionally followed by the
// 20-byte IDs the asker already knows, gets one JSON datagram per other device
// as far as the reply limits allow.

#include <app/VirtualDevice/VirtualDevice.h>
#include <app/VirtualDevice/VirtualDeviceManager.h>
#include <app/VirtualDevice/WebServer.h>

#include <cstring>

namespace VirtualDevice {

static constexpr int KnownIdLength = 20;

void VirtualDeviceManager::Run()
{
    unsigned char buffer[MaxDatagram];
    while (mRunning) {
        JSocketAddr sender;
        int received = mSocket.RecvFrom(buffer, int(sizeof buffer), sender);
        HandleDatagram(sender, buffer, received);
    }
}

void VirtualDeviceManager::HandleDatagram(const JSocketAddr& sender, const unsigned char* data, int length)
{
    if (length >= 4 && std::memcmp(data, "Scan", 4) == 0)
        SearchResponse(sender, data + 4, length - 4);
}

bool VirtualDeviceManager::SkipDevice(const VirtualDevice* device, const unsigned char* ids, int length)
{
    const std::string& id = device->Id().StdString();
    if (id.size() != size_t(KnownIdLength))
        return false;
    for (int offset = 0; length - offset >= KnownIdLength; offset += KnownIdLength) {
        if (std::memcmp(ids + offset, id.data(), KnownIdLength) == 0)
            return true;
    }
    return false;
}

void VirtualDeviceManager::SearchResponse(const JSocketAddr& sender, const unsigned char* ids, int length)
{
    // A device without a web port cannot be reached by whoever asks.
    int port = WebServer::Instance()->Port();
    if (port <= 0)
        return;
    const auto now = ReplyLimiter::Clock::now();
    std::lock_guard lock(mMutex);
    for (auto& [id, device] : mDevices) {
        if (SkipDevice(device.get(), ids, length))
            continue;
        if (!mReplyLimiter.Allow(sender.IP(), now))
            return;
        nlohmann::json reply = nlohmann::json::object();
        device->ToJson(reply);
        reply["Port"] = port;
        std::string text = reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        (void)mSocket.SendTo(text.data(), int(text.size()), sender);
    }
}

} // namespace VirtualDevice
