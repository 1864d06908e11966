#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The recorder's answer to discovery scans. It listens on 0.0.0.0 (a broadcast
// sent from 127.0.0.1 reaches no socket bound to 127.0.0.1) and answers
// loopback senders only, once per "Scan" request that does not list its ID,
// with GetDeviceInfo's object plus "Port". Tests add replies of their own and
// can make it keep sending.
class RecorderDiscovery
{
public:
    // The device description at the time of a request, "Port" included;
    // called on the responder's thread.
    using Describe = std::function<std::string()>;

    explicit RecorderDiscovery(Describe describe);
    ~RecorderDiscovery();
    RecorderDiscovery(const RecorderDiscovery&) = delete;
    RecorderDiscovery& operator=(const RecorderDiscovery&) = delete;

    // Port 0 takes a free port.
    [[nodiscard]] bool Start(uint16_t port);
    void Stop();
    uint16_t Port() const { return mPort; }

    // Texts sent after the device's own answer to every request, listed or not.
    void AddReply(std::string text);
    // A text sent once, `delay` after each request from the `fromRequest`-th
    // on (counting from 0): a device that appears late and answers slowly.
    void AddLateReply(std::string text, size_t fromRequest, std::chrono::milliseconds delay);
    // On: after each request, the answers are sent again every 100 ms until
    // the next request.
    void SetFlood(bool flood) { mFlood = flood; }
    // The requests received from loopback, in order.
    std::vector<std::string> Requests() const;

private:
    struct Impl;
    Describe mDescribe;
    std::atomic<uint16_t> mPort = 0;
    std::atomic<bool> mFlood = false;
    mutable std::mutex mMutex;
    std::vector<std::string> mReplies;
    struct LateReply
    {
        std::string Text;
        size_t FromRequest;
        std::chrono::milliseconds Delay;
    };
    std::vector<LateReply> mLateReplies;
    std::vector<std::string> mRequests;
    std::unique_ptr<Impl> mImpl;
};
