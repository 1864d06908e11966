/*
 * Implements JSocket over the POSIX IPv4 calls and converts JSocketAddr to and from sockaddr_in.
 * Each operation that uses the handle goes through WithHandle, which reads the handle once under a
 * shared lock of mUseMutex. Close first swaps the handle for -1, then shuts the socket down to
 * wake blocked calls, then takes the mutex alone before closing. Receives compare the handle again
 * after returning, so a receive ended by Close reports -1.
 */
#include <corekit/JSocket.h>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Malformed address texts and ports outside 0-65535 are refused, never
// turned into some other address.
bool ToSockAddr(const JSocketAddr& addr, sockaddr_in& result)
{
    // Zeroing clears the padding of the structure before the fields are set.
    result = {};
    result.sin_family = AF_INET;
    // Checked before the cast, which would otherwise wrap 70000 to 4464.
    if (addr.Port() < 0 || addr.Port() > 65535)
        return false;
    result.sin_port = htons(uint16_t(addr.Port()));
    // inet_pton returns 1 only for well-formed dotted text.
    return inet_pton(AF_INET, addr.IP().Data(), &result.sin_addr) == 1;
}

JSocketAddr FromSockAddr(const sockaddr_in& addr)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    return JSocketAddr(text, ntohs(addr.sin_port));
}

} // namespace

template <typename Result, typename Call> Result JSocket::WithHandle(Result invalid, Call call)
{
    // The shared lock stays held for the whole call, so Close's exclusive lock waits until the
    // call returns.
    std::shared_lock lock(mUseMutex);
    int handle = mHandle.load();
    return handle == -1 ? invalid : call(handle);
}

// The exchange leaves the source without a handle, so its destructor does not close this socket.
JSocket::JSocket(JSocket&& other) noexcept : mHandle(other.mHandle.exchange(-1)) {}

JSocket& JSocket::operator=(JSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        mHandle.store(other.mHandle.exchange(-1));
    }
    return *this;
}

JSocket::~JSocket()
{
    Close();
}

bool JSocket::Open(Type type)
{
    // A failing socket call stores -1, and an unknown Type leaves the -1 from Close, so IsValid
    // reports both as failure.
    Close();
    if (type == TCP)
        mHandle.store(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    else if (type == UDP)
        mHandle.store(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    return IsValid();
}

void JSocket::Close()
{
    // The exchange gives the handle to exactly one closer, and operations starting afterwards see
    // -1 at once.
    int handle = mHandle.exchange(-1);
    if (handle == -1)
        return;
    // Shutting down before locking wakes a blocked receive; otherwise the lock would wait on it
    // without end.
    shutdown(handle, SHUT_RDWR);
    std::unique_lock lock(mUseMutex);
    close(handle);
}

bool JSocket::SetOption(int level, int name, const void* value, unsigned size)
{
    return WithHandle(false, [&](int handle) { return setsockopt(handle, level, name, value, size) == 0; });
}

bool JSocket::SetRecvTimeout(int timeout)
{
    if (timeout < 0)
        return false;
    // For example, 2500 ms becomes 2 s and 500000 µs.
    timeval value = {timeout / 1000, (timeout % 1000) * 1000};
    return SetOption(SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
}

bool JSocket::EnableBroadcast()
{
    int value = 1;
    return SetOption(SOL_SOCKET, SO_BROADCAST, &value, sizeof value);
}

bool JSocket::JoinMulticast(const JString& multi_ip, const JString& local_ip)
{
    ip_mreq request = {};
    if (inet_pton(AF_INET, multi_ip.Data(), &request.imr_multiaddr) != 1 ||
        inet_pton(AF_INET, local_ip.Data(), &request.imr_interface) != 1)
        return false;
    return SetOption(IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request);
}

bool JSocket::Bind(const JSocketAddr& addr)
{
    sockaddr_in address;
    return ToSockAddr(addr, address) && WithHandle(false, [&](int handle) {
               return bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
           });
}

bool JSocket::Connect(const JSocketAddr& addr)
{
    sockaddr_in address;
    return ToSockAddr(addr, address) && WithHandle(false, [&](int handle) {
               return connect(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
           });
}

bool JSocket::Listen(int backlog)
{
    return WithHandle(false, [&](int handle) { return listen(handle, backlog) == 0; });
}

JSocket JSocket::Accept(JSocketAddr& addr)
{
    JSocket accepted;
    sockaddr_in peer = {};
    socklen_t size = sizeof peer;
    int handle = WithHandle(-1, [&](int handle) {
        return accept4(handle, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
    });
    // The accepted handle and the peer address are set only when accept4 succeeded.
    if (handle != -1) {
        accepted.mHandle.store(handle);
        addr = FromSockAddr(peer);
    }
    return accepted;
}

int JSocket::SendTo(const void* buf, int length, const JSocketAddr& addr)
{
    sockaddr_in address;
    // Checked before WithHandle, so a socket without a handle returns 0 even for a bad address or
    // length.
    bool valid = ToSockAddr(addr, address) && length >= 0;
    return WithHandle(0, [&](int handle) {
        return valid ? int(sendto(handle, buf, size_t(length), MSG_NOSIGNAL,
                                  reinterpret_cast<sockaddr*>(&address), sizeof address))
                     : -1;
    });
}

int JSocket::RecvFrom(void* buf, int length, JSocketAddr& addr)
{
    return WithHandle(0, [&](int handle) {
        sockaddr_in sender = {};
        socklen_t size = sizeof sender;
        int count =
            length < 0
                ? -1
                : int(recvfrom(handle, buf, size_t(length), 0, reinterpret_cast<sockaddr*>(&sender), &size));
        // A receive woken by Close reports an empty datagram: that is a failure.
        if (count < 0 || mHandle.load() != handle)
            return -1;
        addr = FromSockAddr(sender);
        return count;
    });
}

int JSocket::Send(const void* buf, int length)
{
    return WithHandle(-1, [&](int handle) {
        return length < 0 ? -1 : int(send(handle, buf, size_t(length), MSG_NOSIGNAL));
    });
}

int JSocket::Recv(void* buf, int length)
{
    return WithHandle(-1, [&](int handle) {
        int count = length < 0 ? -1 : int(recv(handle, buf, size_t(length), 0));
        // A receive woken by Close returns 0, and the handle check turns that into -1.
        return mHandle.load() == handle ? count : -1;
    });
}
