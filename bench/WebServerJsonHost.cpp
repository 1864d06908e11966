// Serves one small JSON answer under "/Device/Info" on 127.0.0.1 and a port
// of the system's choosing, printed as "Port N", until SIGINT or SIGTERM.
// BenchWebServer.sh measures it with wrk against nginx, and with many idle
// connections held open against itself without them.

#include <app/VirtualDevice/WebConnection.h>
#include <app/VirtualDevice/WebServer.h>

#include <csignal>
#include <cstdio>

using namespace VirtualDevice;

namespace {

struct InfoTarget final : WebInterface
{
    bool Entry(WebConnection* connection, JVector<WebString>&) override
    {
        connection->ResponseJson(info);
        return true;
    }

    nlohmann::json info{{"Channels", 64},     {"DisplayModel", "Virtual"}, {"ID", "VIRTUAL0261213083748"},
                        {"Model", "Virtual"}, {"SupportPlayBack", 1},      {"Version", "0.0.0.0"}};
};

} // namespace

int main()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    InfoTarget target;
    WebServer server;
    server.SetListenAddress("127.0.0.1");
    // Every client of the benchmark comes from 127.0.0.1, idle ones included.
    server.SetConnectionLimits(4000, 4000);
    server.RegisterInterface("Device", &target);
    if (!server.Listen(0))
        return 1;
    std::printf("Port %d\n%s\n", server.Port(), target.info.dump().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&signals, &signal);
    server.Disable();
    return 0;
}
