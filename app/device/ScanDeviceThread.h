#pragma once

#include <corekit/JSocket.h>
#include <corekit/JString.h>
#include <corekit/JThread.h>

#include <atomic>
#include <cstdint>
#include <functional>

class ScanDeviceCache;

// One local address's part of a discovery scan: it broadcasts the cache's
// request from that address three times and hands every answer to the cache.
// A pass ends half a second after the last answer, and at the latest
// PassLimit after its request, so that a peer that keeps sending cannot hold
// the scan open.
class ScanDeviceThread : public JThread
{
public:
    static constexpr int Passes = 3;
    static constexpr int SilenceMilliseconds = 500;
    static constexpr int PassLimitMilliseconds = 2000;

    // passDone runs after each pass, on this thread. A thread that cannot
    // prepare its socket reports its passes as done without sending.
    ScanDeviceThread(const JString& address, uint16_t port, ScanDeviceCache* cache,
                     std::function<void()> passDone);
    ~ScanDeviceThread() override;

    // Any thread: ends the scan at once; the passes left are not reported.
    void Stop();

protected:
    void Run() override;

private:
    [[nodiscard]] bool PrepareSocket();
    void ReceiveAnswers();

    JString Address;
    uint16_t Port;
    ScanDeviceCache* Cache;
    std::function<void()> PassDone;
    JSocket Socket;
    std::atomic<bool> Stopping = false;
};
