/*
 * Runs one local address's share of a scan. It opens a UDP socket bound to that address with
 * broadcast enabled. For each pass it sends the cache's current request to the broadcast address,
 * passes each answer to the cache until silence or the pass limit ends the pass, and then reports
 * the pass. Stop may come from any thread: it sets the flag and closes the socket, so a waiting
 * receive returns.
 */
#include <app/device/ScanDeviceCache.h>
#include <app/device/ScanDeviceThread.h>

#include <algorithm>
#include <chrono>

ScanDeviceThread::ScanDeviceThread(const JString& address, uint16_t port, ScanDeviceCache* cache,
                                   std::function<void()> passDone)
    : Address(address), Port(port), Cache(cache), PassDone(std::move(passDone))
{
}

ScanDeviceThread::~ScanDeviceThread()
{
    // Stop comes first so that Run leaves its loop and any waiting receive; only then can Join
    // return.
    Stop();
    Join();
}

void ScanDeviceThread::Stop()
{
    Stopping = true;
    Socket.Close();
}

void ScanDeviceThread::Run()
{
    if (!PrepareSocket()) {
        Socket.Close();
        // Without a socket the passes are still reported, so the count of reported passes is the
        // same as for a working socket unless Stop comes first.
        for (int pass = 0; pass < Passes && !Stopping; ++pass)
            PassDone();
        return;
    }
    const JSocketAddr broadcast("255.255.255.255", Port);
    for (int pass = 0; pass < Passes && !Stopping; ++pass) {
        Cache->SendRequest([&](const std::vector<unsigned char>& request) {
            Socket.SendTo(request.data(), int(request.size()), broadcast);
        });
        ReceiveAnswers();
        // A stop during the receive leaves this pass unreported, as Stop promises.
        if (!Stopping)
            PassDone();
    }
    Socket.Close();
}

bool ScanDeviceThread::PrepareSocket()
{
    // NOTE: Stop may close the socket from another thread at any moment; the
    // flag is read after opening so that a socket opened after Stop is not used.
    return Socket.Open(JSocket::UDP) && !Stopping && Socket.Bind(JSocketAddr(Address, 0)) &&
           Socket.SetRecvTimeout(SilenceMilliseconds) && Socket.EnableBroadcast();
}

void ScanDeviceThread::ReceiveAnswers()
{
    using namespace std::chrono;
    // The deadline is fixed when the pass starts, so answers arriving before it cannot extend the
    // pass past PassLimitMilliseconds.
    const auto deadline = steady_clock::now() + milliseconds(PassLimitMilliseconds);
    // The end of the previous pass may have shortened it.
    if (!Socket.SetRecvTimeout(SilenceMilliseconds))
        return;
    char buffer[1024];
    while (!Stopping) {
        // Each round uses the time left until the deadline. For example, with 1700 ms of the 2000
        // gone, left is 300, which is below the 500 ms silence, so the receive timeout shrinks to
        // 300.
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0)
            return;
        if (left < SilenceMilliseconds && !Socket.SetRecvTimeout(int(left)))
            return;
        JSocketAddr sender;
        // One byte of the buffer is kept free for the NUL that turns the datagram into the C
        // string AddDevice takes.
        int received = Socket.RecvFrom(buffer, int(sizeof buffer) - 1, sender);
        // A result of zero or less, including the one after Stop closes the socket, ends the pass.
        if (received <= 0)
            return;
        buffer[received] = 0;
        Cache->AddDevice(sender.IP(), buffer);
    }
}
