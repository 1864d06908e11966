/*
 * Tests JSocket and JSocketAddr over the loopback interface. JSocket hides its descriptor, so
 * HandleOpenedBy compares the entries of /proc/self/fd before and after a call to find the one it
 * opened, which getsockname and fcntl then inspect. Cases cover calls without a handle, handing
 * ownership over by move, and datagram exchange with sender addresses. They also cover receive
 * timeouts, refusal of malformed addresses and ports, and a stream round trip that ends in sends
 * to a closed peer.
 */
#include <corekit/JNetwork.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>

namespace {

// Receives in these tests wait at most this long, so a lost datagram fails
// the test instead of hanging it.
constexpr int Watchdog = 10000;

std::set<int> OpenHandles()
{
    std::set<int> handles;
    DIR* folder = opendir("/proc/self/fd");
    // Skips the dot entries and the descriptor opendir itself holds, which would otherwise look
    // newly opened.
    while (dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.' && atoi(entry->d_name) != dirfd(folder))
            handles.insert(atoi(entry->d_name));
    }
    closedir(folder);
    return handles;
}

// JSocket does not show its handle; the tests find it as the one descriptor
// that the call opened.
template <typename Call> int HandleOpenedBy(Call call)
{
    std::set<int> before = OpenHandles();
    call();
    std::set<int> opened;
    for (int handle : OpenHandles()) {
        if (!before.count(handle))
            opened.insert(handle);
    }
    // The result is -1 unless exactly one descriptor appeared, so a stray descriptor from
    // elsewhere cannot be taken for the socket's.
    return opened.size() == 1 ? *opened.begin() : -1;
}

int LocalPort(int handle)
{
    sockaddr_in address = {};
    socklen_t size = sizeof address;
    if (getsockname(handle, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return -1;
    // getsockname reports the port in network byte order; after Bind to port 0 this is the port
    // the system chose.
    return ntohs(address.sin_port);
}

bool IsCloseOnExec(int handle)
{
    return (fcntl(handle, F_GETFD) & FD_CLOEXEC) != 0;
}

// Opens and binds to 127.0.0.1 with a port the system chooses; returns that port.
int OpenOnLoopback(JSocket& socket, JSocket::Type type)
{
    int handle = HandleOpenedBy([&] { EXPECT_TRUE(socket.Open(type)); });
    EXPECT_NE(handle, -1);
    EXPECT_TRUE(IsCloseOnExec(handle));
    EXPECT_TRUE(socket.Bind(JSocketAddr("127.0.0.1", 0)));
    EXPECT_TRUE(socket.SetRecvTimeout(Watchdog));
    return LocalPort(handle);
}

} // namespace

TEST(JSocket, WithoutHandleEverythingFails)
{
    JSocket socket;
    JSocketAddr addr("127.0.0.1", 9);
    char buffer[4] = {};
    EXPECT_FALSE(socket.IsValid());
    // Without a handle, SendTo and RecvFrom return 0 while Send and Recv return -1.
    EXPECT_EQ(socket.SendTo(buffer, 4, addr), 0);
    EXPECT_EQ(socket.RecvFrom(buffer, 4, addr), 0);
    EXPECT_EQ(socket.Send(buffer, 4), -1);
    EXPECT_EQ(socket.Recv(buffer, 4), -1);
    EXPECT_FALSE(socket.Bind(addr));
    EXPECT_FALSE(socket.Connect(addr));
    EXPECT_FALSE(socket.Listen(1));
    EXPECT_FALSE(socket.SetRecvTimeout(500));
    EXPECT_FALSE(socket.EnableBroadcast());
    EXPECT_FALSE(socket.JoinMulticast("239.1.2.3", "127.0.0.1"));
    EXPECT_FALSE(socket.Accept(addr).IsValid());
    // The failed Accept and RecvFrom left the address as given.
    EXPECT_EQ(addr.IP(), "127.0.0.1");
}

TEST(JSocket, OpenAndCloseTwice)
{
    JSocket socket;
    // Open refuses the value 2 as a type, and the same socket can still be opened as UDP
    // afterwards.
    EXPECT_FALSE(socket.Open(JSocket::Type(2)));
    ASSERT_TRUE(socket.Open(JSocket::UDP));
    EXPECT_TRUE(socket.EnableBroadcast());
    socket.Close();
    // A second Close on a closed socket is allowed and changes nothing.
    socket.Close();
    EXPECT_FALSE(socket.IsValid());
}

TEST(JSocket, MovingHandsOverTheHandleAndTheLastOwnerClosesIt)
{
    int handle = -1;
    {
        JSocket first;
        handle = HandleOpenedBy([&] { ASSERT_TRUE(first.Open(JSocket::UDP)); });
        JSocket second(std::move(first));
        JSocket third;
        third = std::move(second);
        EXPECT_FALSE(first.IsValid());
        EXPECT_FALSE(second.IsValid());
        EXPECT_TRUE(third.IsValid());
        // The descriptor is still open while third owns it; EBADF after the block shows the last
        // owner closed it.
        EXPECT_NE(fcntl(handle, F_GETFD), -1);
    }
    EXPECT_EQ(fcntl(handle, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

TEST(JSocket, DatagramExchangeReportsTheSender)
{
    JSocket client, server;
    int clientPort = OpenOnLoopback(client, JSocket::UDP);
    int serverPort = OpenOnLoopback(server, JSocket::UDP);
    ASSERT_GT(clientPort, 0);
    ASSERT_GT(serverPort, 0);

    ASSERT_EQ(client.SendTo("Scan", 4, JSocketAddr("127.0.0.1", serverPort)), 4);
    char buffer[16] = {};
    JSocketAddr sender;
    ASSERT_EQ(server.RecvFrom(buffer, sizeof buffer, sender), 4);
    EXPECT_EQ(JString(buffer, 4), "Scan");
    EXPECT_EQ(sender.IP(), "127.0.0.1");
    // The reported sender is the client's bound port, and replying to that address reaches the
    // client.
    EXPECT_EQ(sender.Port(), clientPort);

    ASSERT_EQ(server.SendTo("{}", 2, sender), 2);
    JSocketAddr replier;
    ASSERT_EQ(client.RecvFrom(buffer, sizeof buffer, replier), 2);
    EXPECT_EQ(replier.IP(), "127.0.0.1");
    EXPECT_EQ(replier.Port(), serverPort);
}

TEST(JSocket, ReceiveTimesOutAndLeavesTheAddress)
{
    JSocket socket;
    ASSERT_TRUE(socket.Open(JSocket::UDP));
    ASSERT_TRUE(socket.Bind(JSocketAddr("127.0.0.1", 0)));
    ASSERT_TRUE(socket.SetRecvTimeout(500));
    JSocketAddr addr("10.0.0.7", 6066);
    char buffer[16];
    auto start = std::chrono::steady_clock::now();
    // A timed-out receive returns -1 after roughly the 500 ms timeout and leaves the address
    // argument as it was.
    EXPECT_EQ(socket.RecvFrom(buffer, sizeof buffer, addr), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    EXPECT_EQ(addr.IP(), "10.0.0.7");
    EXPECT_EQ(addr.Port(), 6066);
    // A negative timeout is refused.
    EXPECT_FALSE(socket.SetRecvTimeout(-1));
}

// Texts that inet_addr would have read as some address (or as
// 255.255.255.255) and ports beyond 16 bits are refused; nothing is sent.
TEST(JSocket, MalformedAddressesAreRefused)
{
    JSocket receiver;
    int port = OpenOnLoopback(receiver, JSocket::UDP);
    const char* texts[] = {"127.1",     "127.0.0.1 x", "0x7f.0.0.1", "127.0.0.01",
                           "256.0.0.1", "1.2.3.4.5",   "",           "localhost"};
    JVector<JSocketAddr> cases;
    for (const char* text : texts)
        cases.Append(JSocketAddr(text, port));
    // Port -1 and ports above 65535 are refused; 65536 + port would truncate to the receiver's own
    // port, so a send that went through would reach it.
    cases.Append(JSocketAddr("127.0.0.1", -1));
    cases.Append(JSocketAddr("127.0.0.1", 65536 + port));
    for (const JSocketAddr& addr : cases) {
        SCOPED_TRACE(testing::Message() << '"' << addr.IP() << "\" " << addr.Port());
        JSocket udp, tcp;
        ASSERT_TRUE(udp.Open(JSocket::UDP));
        ASSERT_TRUE(tcp.Open(JSocket::TCP));
        EXPECT_EQ(udp.SendTo("x", 1, addr), -1);
        EXPECT_FALSE(udp.Bind(addr));
        EXPECT_FALSE(udp.Connect(addr));
        EXPECT_FALSE(tcp.Connect(addr));
    }
    for (const char* text : texts) {
        JSocket udp;
        ASSERT_TRUE(udp.Open(JSocket::UDP));
        EXPECT_FALSE(udp.JoinMulticast(text, "127.0.0.1")) << text;
        EXPECT_FALSE(udp.JoinMulticast("239.1.2.3", text)) << text;
    }
    // Every send above was refused, even the one whose port truncates to the receiver's, so
    // nothing arrives and the receive times out with -1.
    ASSERT_TRUE(receiver.SetRecvTimeout(200));
    char buffer[4];
    JSocketAddr sender;
    EXPECT_EQ(receiver.RecvFrom(buffer, sizeof buffer, sender), -1);
}

TEST(JSocket, StreamRoundTripAndSendToAClosedPeer)
{
    JSocket listener, client;
    int port = OpenOnLoopback(listener, JSocket::TCP);
    ASSERT_TRUE(listener.Listen(4));
    int clientHandle = HandleOpenedBy([&] { ASSERT_TRUE(client.Open(JSocket::TCP)); });
    ASSERT_TRUE(client.SetRecvTimeout(Watchdog));
    ASSERT_TRUE(client.Connect(JSocketAddr("127.0.0.1", port)));

    JSocketAddr peer;
    JSocket accepted;
    int acceptedHandle = HandleOpenedBy([&] { accepted = listener.Accept(peer); });
    ASSERT_TRUE(accepted.IsValid());
    EXPECT_TRUE(IsCloseOnExec(acceptedHandle));
    EXPECT_EQ(peer.IP(), "127.0.0.1");
    // The accepted peer's port is the client's ephemeral port as getsockname reports it.
    EXPECT_EQ(peer.Port(), LocalPort(clientHandle));
    ASSERT_TRUE(accepted.SetRecvTimeout(Watchdog));

    char buffer[16] = {};
    ASSERT_EQ(client.Send("hello", 5), 5);
    ASSERT_EQ(accepted.Recv(buffer, 5), 5);
    EXPECT_EQ(JString(buffer, 5), "hello");
    ASSERT_EQ(accepted.Send("ok", 2), 2);
    ASSERT_EQ(client.Recv(buffer, sizeof buffer), 2);

    // Without MSG_NOSIGNAL the broken pipe would end the test process.
    accepted.Close();
    // After the peer has closed, Recv returns 0 for end of stream.
    EXPECT_EQ(client.Recv(buffer, sizeof buffer), 0);
    int result = 0;
    // Early sends may still succeed until the peer's reset arrives, so up to 100 tries are made
    // for one to fail with -1.
    for (int attempt = 0; attempt < 100 && result != -1; ++attempt)
        result = client.Send("more", 4);
    EXPECT_EQ(result, -1);
}
