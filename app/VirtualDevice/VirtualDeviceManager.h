#pragma once

#include <app/VirtualDevice/ReplyLimiter.h>
#include <app/VirtualDevice/WebInterface.h>
#include <app/VirtualDevice/WebString.h>
#include <app/VirtualDevice/WebToken.h>

#include <corekit/JSocket.h>
#include <corekit/JString.h>
#include <corekit/JThread.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace VirtualDevice {

class VirtualDevice;
class WebConnection;

// Owns the virtual devices: loads them from the virtual-device folder, answers
// the management requests under "/VirtualDevice/" (from this machine only, and
// never from a web page: see LocalRequest),
// routes "/Device/" requests to one device, and runs the discovery responder
// that answers "Scan" datagrams with one JSON datagram per device, within the
// bounds of a ReplyLimiter.
//
// The mutex guards the devices, the record path and the opening and closing
// of the responder's socket. Entry holds it until the answer is given, so no
// device goes while one of its handlers runs; a device handler must not call
// back into the manager. Lock order: this mutex, then the web server's.
class VirtualDeviceManager final : public WebInterface, public JThread
{
public:
    static constexpr int DefaultDiscoveryPort = 6066;
    static constexpr size_t MaxDatagram = 1024;

    static VirtualDeviceManager* Instance();
    ~VirtualDeviceManager() override;

    // Where Start binds the responder (every interface and port 6066 unless
    // set); takes effect at the next Start.
    void SetDiscoveryAddress(const JString& address);
    void SetDiscoveryPort(int port) { mDiscoveryPort = port; }

    // True at once while the responder runs.
    [[nodiscard]] bool Start();
    // Ends the responder and deletes every device; nothing while it does not run.
    void Stop();
    bool IsRunning() const { return mRunning; }
    // Forgets the devices, the record path and the replies counted, and reads
    // the folder again, as the manager does when first used. Not while the
    // responder runs. Tests start each case with a service as new.
    void Reload();

    bool Entry(WebConnection* connection, JVector<WebString>& segments) override;
    bool TakesBody(const JVector<WebString>& segments) const override;

    // One received datagram (length -1 for a failed receive): a "Scan"
    // request is answered, anything else ignored.
    void HandleDatagram(const JSocketAddr& sender, const unsigned char* data, int length);
    void SearchResponse(const JSocketAddr& sender, const unsigned char* ids, int length);
    static bool SkipDevice(const VirtualDevice* device, const unsigned char* ids, int length);

    JString RecordPathFile() const;
    [[nodiscard]] bool LoadRecordPath();
    [[nodiscard]] bool SaveRecordPath();

protected:
    void Run() override;

private:
    struct Operation
    {
        void (VirtualDeviceManager::*handler)(WebConnection*);
        bool takesBody;
    };

    VirtualDeviceManager();
    void GetVirtualDeviceList();
    [[nodiscard]] bool OpenResponder();
    void DeleteDevices();
    bool RouteToDevice(WebConnection* connection, JVector<WebString>& segments);
    VirtualDevice* FindDevice(const JString& id) const;

    void EnableScanService(WebConnection* connection);
    void GetRecordPath(WebConnection* connection);
    void SetRecordPath(WebConnection* connection);
    void List(WebConnection* connection);
    void Create(WebConnection* connection);
    void Delete(WebConnection* connection);
    void Rename(WebConnection* connection);

    std::mutex mMutex;
    JSocket mSocket;
    JString mRecordPath;
    std::map<JString, std::unique_ptr<VirtualDevice>> mDevices;
    std::map<WebString, Operation> mOperations;
    std::atomic<bool> mRunning{false};
    // Stop deleted the devices; the next Start loads them again.
    std::atomic<bool> mDevicesDropped{false};
    JString mDiscoveryAddress{"0.0.0.0"};
    std::atomic<int> mDiscoveryPort{DefaultDiscoveryPort};
    ReplyLimiter mReplyLimiter;
};

} // namespace VirtualDevice
