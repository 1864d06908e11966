/*
 * Runs the SDK service in process and as a separate host program. In process, ParlonSDK_Init
 * starts the web server once and returns its port, and ParlonSDK_Exit stops it without closing
 * connected clients, so a later Init serves them again on the same port. HostProcess spawns the
 * host binary with extra environment settings, reads its output through a pipe, and can signal it
 * and collect its exit status. Tests cover serving until SIGTERM or SIGINT, a listen failure with
 * a message and status 1, and a bad port with status 2.
 */
#include <app/VirtualDevice/Environment.h>
#include <app/VirtualDevice/ParlonSDK.h>
#include <app/VirtualDevice/VirtualDeviceManager.h>
#include <app/VirtualDevice/WebConnection.h>
#include <app/VirtualDevice/WebServer.h>

#include "ServiceHelpers.h"
#include "WebClient.h"
#include "support/LoopbackListener.h"
#include "support/WaitFor.h"

#include <corekit/JDirectory.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace VirtualDevice;
using namespace std::chrono_literals;

// The test's own environment, copied after the given settings into the child's environment.
extern char** environ;

namespace {

// Upgrades every request it receives to a WebSocket; the counters are atomic because the server
// calls them from its own threads while the test reads them.
struct SocketTarget final : WebInterface
{
    bool Entry(WebConnection* connection, JVector<WebString>&) override
    {
        ++entries;
        WebServer::Instance()->UpgradeWebSocket(connection, this);
        return true;
    }
    void WebSocketClose(WebConnectionId) override { ++closes; }

    std::atomic<int> entries{0};
    std::atomic<int> closes{0};
};

// The host program with its own environment and a pipe from its output,
// and from its errors too when asked.
class HostProcess
{
public:
    // The given settings come first in the child's environment, followed by a copy of every
    // variable of the test process.
    explicit HostProcess(const std::vector<std::string>& settings, bool withErrors = false)
    {
        std::vector<std::string> environment(settings);
        for (char** variable = environ; *variable; ++variable)
            environment.emplace_back(*variable);
        std::vector<char*> envp;
        for (auto& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        int ends[2];
        // O_CLOEXEC keeps both pipe ends out of the child except where dup2 copies the write end
        // onto stdout (and stderr), because dup2 does not copy the close-on-exec flag. If the pipe
        // fails, mPid and mOutput stay -1.
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        if (withErrors)
            posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        char* argv[] = {const_cast<char*>(VIRTUAL_DEVICE_HOST), nullptr};
        // A failed spawn leaves mPid at -1, so the destructor does not kill any process.
        if (posix_spawn(&mPid, VIRTUAL_DEVICE_HOST, &actions, nullptr, argv, envp.data()) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its write end, so ReadLine sees end of file once the child and its
        // copies are gone.
        close(ends[1]);
        mOutput = ends[0];
    }
    ~HostProcess()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        close(mOutput);
    }

    // Reads one byte at a time until a newline, end of file, an error or 20 seconds without data,
    // and returns the line without its newline.
    std::string ReadLine()
    {
        std::string line;
        char c = 0;
        pollfd ready{mOutput, POLLIN, 0};
        while (poll(&ready, 1, 20000) > 0 && read(mOutput, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // The exit status after the signal, -1 when the program did not end in time.
    int Terminate(int signal)
    {
        kill(mPid, signal);
        int status = 0;
        // waitpid with WNOHANG is polled until it reports this child; mPid is reset only after
        // that, so a child that did not end is still killed by the destructor.
        const bool ended = bool(PollUntil([&] { return Seen(waitpid(mPid, &status, WNOHANG), mPid); }));
        if (!ended)
            return -1;
        mPid = -1;
        // An exit by signal is reported as 128 plus the signal number, which stays apart from
        // ordinary exit codes such as the 1 and 2 checked below.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t mPid = -1;
    int mOutput = -1;
};

} // namespace

TEST(ParlonSDK, InitStartsOnceAndExitReturnsWithClientsConnected)
{
    // Static, so the object lives until the program ends and not only for this test body.
    static SocketTarget target;
    ServiceAsNew();
    WebServer* server = WebServer::Instance();
    server->SetListenAddress("127.0.0.1");
    // Port 0 lets the system choose a free port, which ParlonSDK_Init then returns.
    server->SetListenPort(0);
    server->RegisterInterface("Socket", &target);
    // Discovery answers on a private port, never on the network's 6066.
    VirtualDeviceManager::Instance()->SetDiscoveryPort(FreeUdpPort());

    int port = ParlonSDK_Init();
    ASSERT_GT(port, 0);
    // A second Init while the service is running returns the same port.
    EXPECT_EQ(ParlonSDK_Init(), port);
    EXPECT_TRUE(JDirectory::Exists(Environment::Instance()->WorkFolder()));

    WebSocketClient socket(port, "/Socket/Status");
    ASSERT_TRUE(socket.IsOpen());
    HttpClient idle(port);
    EXPECT_EQ(idle.Request("GET", "/README.md").status, 200);

    // Exit runs on another thread, so that if it hangs while the WebSocket and the idle HTTP
    // connection are still open, the 20-second wait fails instead of blocking the test.
    auto exited = std::async(std::launch::async, [] { ParlonSDK_Exit(); });
    ASSERT_EQ(exited.wait_for(20s), std::future_status::ready);
    EXPECT_FALSE(server->IsRunning());
    ParlonSDK_Exit();
    // Exit left the client WebSocket open, so no close was reported.
    EXPECT_EQ(target.closes, 0);

    // Nothing is routed while the service is stopped; the request waits.
    int entries = target.entries;
    idle.SendRaw("GET /Socket/Status HTTP/1.1\r\nHost: x\r\n\r\n");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(target.entries, entries);

    // Restarting reuses the port, and the request sent while stopped is then routed, raising
    // entries by one.
    EXPECT_EQ(ParlonSDK_Init(), port);
    EXPECT_TRUE(PollUntil([&] { return Seen(target.entries, entries + 1); }));
    EXPECT_TRUE(socket.Close());
    EXPECT_TRUE(PollUntil([&] { return Seen(target.closes, 1); }));
    ParlonSDK_Exit();
    // The server still refers to the static target, so it is removed before the next test.
    server->RemoveWebSocketOwner(&target);
}

TEST(ParlonSDK, HostProgramServesUntilTerminated)
{
    // Both SIGTERM and SIGINT have to end the host with exit status 0.
    for (int signal : {SIGTERM, SIGINT}) {
        HostProcess host({"PARLON_SDK_ADDRESS=127.0.0.1", "PARLON_SDK_PORT=0",
                          "PARLON_SDK_DISCOVERY_PORT=" + std::to_string(FreeUdpPort())});
        std::string line = host.ReadLine();
        // The host's first output line is "Port " followed by the port it listens on.
        ASSERT_EQ(line.rfind("Port ", 0), 0u) << line;
        int port = std::stoi(line.substr(5));
        ASSERT_GT(port, 0);
        HttpClient client(port);
        EXPECT_EQ(client.Request("GET", "/README.md").status, 200);
        WebSocketClient unanswered(port, "/Device/StatusMonitor");
        // The host program does not accept a WebSocket on this path.
        EXPECT_FALSE(unanswered.IsOpen());
        EXPECT_EQ(host.Terminate(signal), 0);
    }
}

// A host that cannot listen where it is told says which port and why, and
// ends with a failure instead of running without a port.
TEST(ParlonSDK, HostProgramThatCannotListenSaysWhyAndExits)
{
    // The held listener keeps the port in use, so the host's bind fails with EADDRINUSE; stderr is
    // piped so that the message can be read.
    const LoopbackListener held(1);
    ASSERT_GT(held.Port(), 0);
    const std::string port = std::to_string(held.Port());

    HostProcess host({"PARLON_SDK_ADDRESS=127.0.0.1", "PARLON_SDK_PORT=" + port,
                      "PARLON_SDK_DISCOVERY_PORT=" + std::to_string(FreeUdpPort())},
                     true);
    EXPECT_EQ(host.ReadLine(),
              "VirtualDeviceHost cannot listen on 127.0.0.1 port " + port + ": " + std::strerror(EADDRINUSE));
    // Signal 0 sends nothing, so Terminate only waits for the host to end by itself, with status
    // 1.
    EXPECT_EQ(host.Terminate(0), 1);
}

TEST(ParlonSDK, HostProgramRefusesABadPort)
{
    HostProcess host({"PARLON_SDK_PORT=eighty",
                      "PARLON_SDK_DISCOVERY_PORT=" + std::to_string(FreeUdpPort())});
    // A port that is not a number ends the host with status 2.
    EXPECT_EQ(host.Terminate(0), 2);
}
