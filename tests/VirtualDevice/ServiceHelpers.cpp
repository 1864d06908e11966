/*
 * Implements the shared helpers of the service tests: resetting the service's singletons, picking
 * a free UDP port, writing device folders, and sending requests either through the curl program
 * over a real socket or straight into the web server's routing. Curl needs a listening server on
 * the given port; Route uses the singleton web server and needs no listener.
 */
#include "ServiceHelpers.h"

#include <app/VirtualDevice/Environment.h>
#include <app/VirtualDevice/ParlonSDK.h>
#include <app/VirtualDevice/VirtualDeviceManager.h>
#include <app/VirtualDevice/WebServer.h>

#include "support/ChildProcess.h"

#include <filesystem>
#include <fstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

void ServiceAsNew()
{
    // The SDK stops and the web server closes before the manager reloads, so the reload reads the
    // device folders that the test wrote before this call.
    VirtualDevice::ParlonSDK_Exit();
    VirtualDevice::WebServer::Instance()->Close();
    VirtualDevice::VirtualDeviceManager::Instance()->Reload();
}

int FreeUdpPort()
{
    // Binding to port 0 makes the system pick a free port, and getsockname reports which one. The
    // socket is closed before returning, so another program may take the port before it is used.
    // The result is -1 when bind or getsockname fails.
    int handle = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t size = sizeof address;
    int port = -1;
    if (bind(handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(handle, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(handle);
    return port;
}

std::string DeviceFolder(const std::string& id)
{
    return VirtualDevice::Environment::Instance()->VirtualDeviceFolder().StdString() + "/" + id;
}

void WriteDeviceFolder(const std::string& id, const std::string& name)
{
    std::filesystem::create_directories(DeviceFolder(id));
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any later load reads it.
    std::ofstream(DeviceFolder(id) + "/Info") << R"({"Name":")" << name << R"("})";
}

CurlAnswer Curl(int port, const std::string& target, const std::string& body,
                const std::vector<std::string>& headers)
{
    // The -w format prints a newline and the status code after the body. The first line read is
    // therefore the body and the second is the status. --noproxy "*" keeps any proxy set in the
    // environment out of the way.
    std::vector<std::string> arguments = {"curl", "-s", "--noproxy", "*", "-w", "\n%{http_code}\n"};
    if (!body.empty())
        arguments.insert(arguments.end(), {"--data-binary", body});
    // The JSON content type is added only when the caller gives no headers of its own.
    if (headers.empty() && !body.empty())
        arguments.insert(arguments.end(), {"-H", "Content-Type: application/json"});
    for (const std::string& header : headers)
        arguments.insert(arguments.end(), {"-H", header});
    arguments.push_back("http://127.0.0.1:" + std::to_string(port) + target);
    ChildProcess curl(arguments);
    CurlAnswer answer;
    answer.body = curl.ReadLine();
    std::string status = curl.ReadLine();
    // A missing status line, as when curl could not run or connect, gives status 0.
    answer.status = status.empty() ? 0 : std::stoi(status);
    return answer;
}

void Route(const std::string& target, const std::string& body, const std::string& peer,
           VirtualDevice::WebReply& reply)
{
    VirtualDevice::WebRequest request;
    // The method and content type follow from whether the body is empty. The request reaches
    // HandleRequest directly, so no socket or parsing is involved, and the reply is filled in
    // place.
    request.method = body.empty() ? "GET" : "POST";
    request.target = target;
    request.host = "127.0.0.1";
    request.hasBody = !body.empty();
    request.contentType = body.empty() ? "" : "application/json";
    request.body = body;
    request.peerAddress = peer;
    VirtualDevice::WebServer::Instance()->HandleRequest(request, reply);
}
