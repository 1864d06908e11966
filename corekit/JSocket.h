#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JString.h>

#include <atomic>
#include <shared_mutex>

// An IPv4 address as dotted text and a port in host byte order.
class COREKIT_API JSocketAddr
{
public:
    JSocketAddr() = default;
    JSocketAddr(const JString& ip, int port) : mIP(ip), mPort(port) {}

    const JString& IP() const { return mIP; }
    int Port() const { return mPort; }
    void SetIP(const JString& ip) { mIP = ip; }
    void SetPort(int port) { mPort = port; }

private:
    JString mIP;
    int mPort = 0;
};

// A thin IPv4 TCP or UDP socket. Results are those of the socket call named;
// operations on a socket without a handle fail without touching the system.
//
// Everything about one socket belongs to one thread, except Close: another
// thread may close the socket while this one waits in a receive, and the
// receive then returns -1. Close shuts the socket down before it closes it,
// because closing alone does not wake a blocked receive, and it waits until
// the operations in flight have left before the handle number is released, so
// that none of them can reach a socket that later reuses the number.
class COREKIT_API JSocket
{
public:
    // Every int is a Type, so a caller's unknown value is refused, not
    // undefined.
    enum Type : int
    {
        TCP = 0,
        UDP = 1
    };

    JSocket() = default;
    JSocket(JSocket&& other) noexcept;
    JSocket& operator=(JSocket&& other) noexcept;
    JSocket(const JSocket&) = delete;
    JSocket& operator=(const JSocket&) = delete;
    ~JSocket();

    bool IsValid() const { return mHandle.load() != -1; }

    // Closes any socket this object held first.
    [[nodiscard]] bool Open(Type type);
    void Close();

    // Milliseconds; 0 waits without limit.
    [[nodiscard]] bool SetRecvTimeout(int timeout);
    [[nodiscard]] bool EnableBroadcast();
    [[nodiscard]] bool JoinMulticast(const JString& multi_ip, const JString& local_ip);

    [[nodiscard]] bool Bind(const JSocketAddr& addr);
    [[nodiscard]] bool Connect(const JSocketAddr& addr);
    [[nodiscard]] bool Listen(int backlog);
    // The accepted connection; without a handle when accepting failed.
    JSocket Accept(JSocketAddr& addr);

    // Bytes sent, -1 on error, 0 without a handle.
    int SendTo(const void* buf, int length, const JSocketAddr& addr);
    // Bytes received, -1 on error, time-out or close, 0 without a handle.
    // addr receives the sender only when a datagram arrived.
    int RecvFrom(void* buf, int length, JSocketAddr& addr);
    // Stream transfer: bytes moved, -1 on error and without a handle.
    int Send(const void* buf, int length);
    int Recv(void* buf, int length);

private:
    // Runs call with the handle while Close is held off; invalid without a handle.
    template <typename Result, typename Call> Result WithHandle(Result invalid, Call call);
    bool SetOption(int level, int name, const void* value, unsigned size);

    std::atomic<int> mHandle = -1;
    // Shared by every call that uses the handle, taken alone by Close.
    std::shared_mutex mUseMutex;
};
