#pragma once

#include "RecorderDiscovery.h"
#include "RecorderMessages.h"
#include "RecorderScript.h"
#include "RecorderServer.h"
#include "RecorderStatusFlood.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class RecorderDevice;

// A stand-in for a call recorder, for testing the device client end to end.
// It answers the device API over HTTP on 127.0.0.1 from a fixture folder
// (RecorderFixture.h; WriteDefaultFixture in RecorderDefaults.h writes one),
// and tests script it to refuse, delay, stall or drop requests, take it off
// the network and back, and read the requests it received. Every method may
// be called from any thread; Start, Stop and the offline switch from one at
// a time.
class TestRecorder
{
public:
    static constexpr int Always = RecorderScript::Always;

    TestRecorder();
    ~TestRecorder();
    TestRecorder(const TestRecorder&) = delete;
    TestRecorder& operator=(const TestRecorder&) = delete;

    // On the port, or with 0 on a free one.
    [[nodiscard]] bool Start(const std::string& fixtureFolder, uint16_t port = 0);
    // Closes every connection, stalled ones included, and joins the io thread.
    void Stop();
    uint16_t Port() const { return mServer.Port(); }
    // "http://127.0.0.1:<port>/Device/"
    std::string BaseUrl() const;

    // Offline refuses connections and closes the open ones; online listens
    // again on the same port. Logins stay valid across.
    void GoOffline() { mServer.GoOffline(); }
    [[nodiscard]] bool GoOnline() { return mServer.GoOnline(); }
    // Stops answering anything, pings included, with every connection left
    // open, until Thaw; only Thaw and Stop may follow.
    void Freeze() { mServer.Freeze(); }
    void Thaw() { mServer.Thaw(); }

    // Scripting, per operation name ("Login", "GetBaseSetting"), for the next
    // `times` requests of that operation. A record file may also be named by
    // its path ("RecordFiles/2401/15/CH03.Index"); such a rule comes before
    // those of "RecordFiles".
    // Refuses with status 500 and the error envelope holding these texts.
    void Refuse(const std::string& operation, const std::vector<std::string>& texts, int times = Always);
    // Answers this status and body instead.
    void Answer(const std::string& operation, int status, const std::string& body, int times = Always);
    // Answers as usual, that much later.
    void Delay(const std::string& operation, std::chrono::milliseconds delay, int times = Always);
    // Never answers; the connection stays open until the client closes it.
    void Stall(const std::string& operation, int times = Always);
    // Closes the connection without an answer.
    void Drop(const std::string& operation, int times = Always);
    // Answers 200 with a Content-Length of `announced` bytes, sends `sent`
    // bytes of body and closes the connection.
    void CutShort(const std::string& operation, size_t announced, size_t sent, int times = Always);
    // The same, but then sends nothing more and keeps the connection open
    // until the client closes it: a transfer stalled after its first bytes.
    void StallAfter(const std::string& operation, size_t announced, size_t sent, int times = Always);
    // Answers as usual, sent as the delivery says: padded, chunked or paced.
    void Deliver(const std::string& operation, const RecorderDelivery& delivery, int times = Always);
    // Every answer held back that much more, as a device far away on the
    // network answers; stalled and dropped requests stay as they are.
    void SetRoundTrip(std::chrono::milliseconds roundTrip) { mRoundTrip = roundTrip; }
    // A fault mode by name, "Operation=modes" (RecorderFaults.h), for the next
    // `times` requests; false with the reason when it is not one.
    [[nodiscard]] bool AddFault(const std::string& fault, std::string& error, int times = Always);
    void ClearScript() { mScript.Clear(); }

    // The requests received since the start or the last clear, in order.
    std::vector<RecorderRequest> Requests() const;
    // How many of them were of this operation ("GetDeviceInfo").
    size_t CountRequests(const std::string& operation) const;
    void ClearRequests();
    [[nodiscard]] bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;

    // The WebSockets "StatusMonitor" and "AudioMonitor" (logged-in clients only).
    // A status message to every open status monitor; the number reached.
    size_t PushStatus(const std::string& message) { return mServer.Push("StatusMonitor", message); }
    // Until exactly count sockets of the kind are open.
    [[nodiscard]] bool WaitForSockets(const std::string& kind, size_t count,
                                      std::chrono::milliseconds timeout) const
    {
        return mServer.WaitForSockets(kind, count, timeout);
    }
    // Until the sockets of the kind have received count pings in all.
    [[nodiscard]] bool WaitForPings(const std::string& kind, size_t count,
                                    std::chrono::milliseconds timeout) const
    {
        return mServer.WaitForPings(kind, count, timeout);
    }
    // What clients sent on the sockets, in order.
    std::vector<std::string> SocketMessages() const { return mServer.SocketMessages(); }
    // Live audio goes out in messages of that many bytes, one per interval;
    // by default 400 bytes every 50 ms, as fast as it plays.
    void SetAudioPace(size_t bytesPerMessage, std::chrono::milliseconds interval);

    // Every line rings, talks and hangs up without pause, a step every
    // interval, pushed to the open status monitors (RecorderStatusFlood.h);
    // the fault mode "StatusMonitor=flood:MS" starts it when a status
    // monitor opens.
    void StartStatusFlood(std::chrono::milliseconds interval);
    void StopStatusFlood() { mStatusFlood.Stop(); }
    RecorderStatusFlood& StatusFlood() { return mStatusFlood; }

    // Discovery answers on a UDP port of the test's choosing (0: a free one).
    [[nodiscard]] bool StartDiscovery(uint16_t port = 0) { return mDiscovery.Start(port); }
    RecorderDiscovery& Discovery() { return mDiscovery; }

private:
    RecorderReply Handle(const RecorderRequest& request);
    std::string DiscoveryAnswer() const;

    RecorderScript mScript;
    std::unique_ptr<RecorderDevice> mDevice;
    mutable std::mutex mLogMutex;
    mutable std::condition_variable mLogged;
    std::vector<RecorderRequest> mRequests;
    std::atomic<std::chrono::milliseconds> mRoundTrip{std::chrono::milliseconds(0)};
    size_t mAudioBytes = 400;
    std::chrono::milliseconds mAudioInterval{50};
    std::string mFolder;
    RecorderServer mServer;
    RecorderDiscovery mDiscovery;
    RecorderStatusFlood mStatusFlood;
};
