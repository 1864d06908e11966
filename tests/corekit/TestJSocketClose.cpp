/*
 * Checks that Close from another thread ends a JSocket receive blocked in the kernel.
 * CloseWhileBlocked starts the receive through std::async and polls /proc/self/task/<tid>/syscall
 * until that thread is in recvfrom, then closes on a second async task. Every wait is bounded by a
 * 60-second watchdog that aborts the process. A last case races Close against the start of a
 * receive.
 */
#include <corekit/JSocket.h>

#include "support/LoopbackListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

template <typename T> T WaitOrAbort(std::future<T>& result, const char* what)
{
    // The test aborts rather than failing, since a std::async future's destructor would wait
    // forever for a hung thread.
    if (result.wait_for(60s) != std::future_status::ready) {
        fprintf(stderr, "watchdog: %s did not return\n", what);
        std::abort();
    }
    return result.get();
}

// True once the thread sits in the given system call.
bool WaitUntilInSystemCall(pid_t thread, long call)
{
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
        // The first field is the number of the system call the thread is in; anything else means
        // keep polling.
        long current = -1;
        if (file >> current && current == call)
            return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// Runs receive on a new thread and closes the socket once the receive waits
// inside the system.
template <typename Receive> int CloseWhileBlocked(JSocket& socket, Receive receive)
{
    std::atomic<pid_t> thread = 0;
    auto result = std::async(std::launch::async, [&] {
        // This is the kernel thread ID, which /proc/self/task lists, not a std::thread::id.
        thread = pid_t(syscall(SYS_gettid));
        return receive();
    });
    while (thread == 0)
        std::this_thread::yield();
    EXPECT_TRUE(WaitUntilInSystemCall(thread, SYS_recvfrom));
    // Close runs on its own task so that a Close that itself hangs is caught by the watchdog.
    auto closing = std::async(std::launch::async, [&] {
        socket.Close();
        return true;
    });
    WaitOrAbort(closing, "Close");
    return WaitOrAbort(result, "the blocked receive");
}

} // namespace

TEST(JSocketClose, CloseEndsABlockedDatagramReceive)
{
    JSocket socket;
    ASSERT_TRUE(socket.Open(JSocket::UDP));
    ASSERT_TRUE(socket.Bind(JSocketAddr("127.0.0.1", 0)));
    JSocketAddr sender("10.0.0.7", 6066);
    char buffer[64];
    EXPECT_EQ(CloseWhileBlocked(socket, [&] { return socket.RecvFrom(buffer, sizeof buffer, sender); }), -1);
    EXPECT_FALSE(socket.IsValid());
    // The receive ended by Close returns -1 and leaves the sender address as given.
    EXPECT_EQ(sender.IP(), "10.0.0.7");
    EXPECT_EQ(sender.Port(), 6066);
}

TEST(JSocketClose, CloseEndsABlockedStreamReceive)
{
    const LoopbackListener listener(1);
    ASSERT_GT(listener.Port(), 0);

    JSocket socket;
    ASSERT_TRUE(socket.Open(JSocket::TCP));
    ASSERT_TRUE(socket.Connect(JSocketAddr("127.0.0.1", listener.Port())));
    char buffer[64];
    // The stream Recv must also be found in recvfrom before Close ends it with -1.
    EXPECT_EQ(CloseWhileBlocked(socket, [&] { return socket.Recv(buffer, sizeof buffer); }), -1);
}

// Close may come before, during or after the receive starts: the receive
// always ends, with -1 (closed under it) or 0 (no handle left).
TEST(JSocketClose, CloseRacingTheStartOfAReceive)
{
    for (int round = 0; round < 200; ++round) {
        JSocket socket;
        ASSERT_TRUE(socket.Open(JSocket::UDP));
        ASSERT_TRUE(socket.Bind(JSocketAddr("127.0.0.1", 0)));
        auto result = std::async(std::launch::async, [&] {
            char buffer[64];
            JSocketAddr sender;
            return socket.RecvFrom(buffer, sizeof buffer, sender);
        });
        // Odd rounds sleep 10 to 1990 microseconds before Close and even rounds close at once, so
        // Close lands at varied points around the receive's start.
        if (round % 2)
            std::this_thread::sleep_for(std::chrono::microseconds(round * 10));
        socket.Close();
        int received = WaitOrAbort(result, "a receive racing Close");
        EXPECT_TRUE(received == -1 || received == 0) << received;
    }
}
