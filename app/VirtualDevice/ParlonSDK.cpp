#include <app/VirtualDevice/Environment.h>
#include <app/VirtualDevice/ParlonSDK.h>
#include <app/VirtualDevice/VirtualDeviceManager.h>
#include <app/VirtualDevice/WebServer.h>

#include <cstdlib>
#include <mutex>

namespace VirtualDevice {

static void ExitAtProcessExit()
{
    ParlonSDK_Exit();
}

int ParlonSDK_Init()
{
    [[maybe_unused]] bool created = Environment::Instance()->CreateWorkDirectory();
    WebServer* server = WebServer::Instance();
    [[maybe_unused]] bool listening = server->Start(0);
    [[maybe_unused]] bool responding = VirtualDeviceManager::Instance()->Start();
    // The service's objects die at process exit in the reverse order of their
    // creation, targets first. Registered after they exist, this hook runs
    // before any of them is destroyed, so the web thread is gone by then.
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(ExitAtProcessExit); });
    return server->Port();
}

void ParlonSDK_Exit()
{
    // NOTE: the web thread ends first: once it is gone no request can reach
    // a device that is being taken down.
    WebServer::Instance()->Stop();
    VirtualDeviceManager::Instance()->Stop();
}

} // namespace VirtualDevice
