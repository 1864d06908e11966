// Runs the virtual-device service until SIGINT or SIGTERM, for tests and for
// trying the service by hand. PARLON_SDK_ADDRESS and PARLON_SDK_PORT place
// the web server (port 0: one the system chooses); without them it listens
// on every interface on the first free port from 80 up. The discovery
// responder binds PARLON_SDK_ADDRESS too (then it hears no broadcasts).
// PARLON_SDK_DISCOVERY_PORT moves the discovery responder off UDP port 6066.
// PARLON_SDK_IDLE_MS sets how long a connection may stay silent (a WebSocket
// is pinged half way through), so that tests need not wait a minute. It
// prints the port, or says on the standard error why there is none and exits
// with status 1.

#include <app/VirtualDevice/ParlonSDK.h>
#include <app/VirtualDevice/VirtualDeviceManager.h>
#include <app/VirtualDevice/WebServer.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace VirtualDevice;

static constexpr long MaxIdleMilliseconds = 24L * 60 * 60 * 1000;

static bool ReadPort(const char* text, int& port)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = int(value);
    return true;
}

int main()
{
    if (const char* address = std::getenv("PARLON_SDK_ADDRESS")) {
        WebServer::Instance()->SetListenAddress(address);
        VirtualDeviceManager::Instance()->SetDiscoveryAddress(address);
    }
    if (const char* text = std::getenv("PARLON_SDK_PORT")) {
        int port = 0;
        if (!ReadPort(text, port)) {
            std::fprintf(stderr, "PARLON_SDK_PORT is not a port number: %s\n", text);
            return 2;
        }
        WebServer::Instance()->SetListenPort(port);
    }
    if (const char* text = std::getenv("PARLON_SDK_IDLE_MS")) {
        char* end = nullptr;
        const long milliseconds = std::strtol(text, &end, 10);
        if (*text == '\0' || *end != '\0' || milliseconds <= 0 || milliseconds > MaxIdleMilliseconds) {
            std::fprintf(stderr, "PARLON_SDK_IDLE_MS is not a number of milliseconds: %s\n", text);
            return 2;
        }
        WebServer::Instance()->SetIdleTimeout(std::chrono::milliseconds(milliseconds));
    }
    if (const char* text = std::getenv("PARLON_SDK_DISCOVERY_PORT")) {
        int port = 0;
        if (!ReadPort(text, port) || port == 0) {
            std::fprintf(stderr, "PARLON_SDK_DISCOVERY_PORT is not a port number: %s\n", text);
            return 2;
        }
        VirtualDeviceManager::Instance()->SetDiscoveryPort(port);
    }

    // Blocked before the service's threads start, so that they inherit the
    // mask and only sigwait below takes the signals.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    int port = ParlonSDK_Init();
    if (port < 0) {
        std::fprintf(stderr, "VirtualDeviceHost cannot listen on %s %s\n",
                     WebServer::Instance()->ListenAddress().Data(),
                     WebServer::Instance()->ListenFailure().c_str());
        ParlonSDK_Exit();
        return 1;
    }
    std::printf("Port %d\n", port);
    std::fflush(stdout);

    int signal = 0;
    sigwait(&signals, &signal);
    ParlonSDK_Exit();
    return 0;
}
