#pragma once

// The service's host program as the flood tests run it, and the new client
// that each of them expects to be served.

#include <app/VirtualDevice/AdminPassword.h>

#include "ServiceHelpers.h"
#include "WebClient.h"
#include "support/ChildProcess.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// The administrator's password of the host's devices.
inline constexpr const char* FloodPassword = "flood test";

// The host program on 127.0.0.1 (or the address given), started through the
// given launcher prefix (such as prlimit or env) when there is one.
class Host
{
public:
    explicit Host(std::vector<std::string> prefix = {}, const std::string& address = "127.0.0.1")
    {
        setenv("PARLON_SDK_ADDRESS", address.c_str(), 1);
        setenv("PARLON_SDK_PORT", "0", 1);
        setenv("PARLON_SDK_DISCOVERY_PORT", std::to_string(FreeUdpPort()).c_str(), 1);
        setenv("PARLON_VD_ADMIN_PASSWORD", FloodPassword, 1);
        prefix.push_back(VIRTUAL_DEVICE_HOST);
        mProcess = std::make_unique<ChildProcess>(prefix);
        const std::string line = mProcess->ReadLine();
        if (line.rfind("Port ", 0) == 0)
            mPort = std::stoi(line.substr(5));
    }

    int Port() const { return mPort; }
    int Pid() const { return mProcess->Pid(); }

    // Processor time used so far, user and system.
    std::chrono::duration<double> ProcessorTime() const
    {
        std::ifstream file("/proc/" + std::to_string(Pid()) + "/stat");
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        unsigned long long user = 0, system = 0;
        // Fields 3 to 13, then utime and stime.
        for (int i = 3; i <= 13; ++i)
            fields >> field;
        fields >> user >> system;
        return std::chrono::duration<double>(double(user + system) / double(sysconf(_SC_CLK_TCK)));
    }

    // The largest resident size the process has had, in bytes.
    size_t PeakResidentSize() const
    {
        std::ifstream file("/proc/" + std::to_string(Pid()) + "/status");
        for (std::string line; std::getline(file, line);) {
            if (line.rfind("VmHWM:", 0) == 0)
                return std::stoull(line.substr(6)) * 1024;
        }
        return 0;
    }

private:
    std::unique_ptr<ChildProcess> mProcess;
    int mPort = -1;
};

inline std::string LoopbackAddress(int index)
{
    return "127.0.0." + std::to_string(2 + index);
}

struct NewClientVisit
{
    int login = 0; // the status of each answer; 0 for none
    int deviceInfo = 0;
    double milliseconds = 0;

    bool Served() const { return login == 200 && deviceInfo == 200; }
};

// Logs in as the administrator on that connection; the answer's status and
// the token it gives (empty for none).
inline int LogIn(HttpClient& client, std::string& token)
{
    const std::string login =
        nlohmann::json{{"UserName", "admin"}, {"Password", ::VirtualDevice::AdminPassword::DigestOf(FloodPassword).StdString()}}
            .dump();
    client.SendRaw("POST /Device/Login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                   "Content-Length: " +
                   std::to_string(login.size()) + "\r\n\r\n" + login);
    const HttpAnswer answer = client.ReadAnswer();
    const auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
    token = parsed.is_object() ? parsed.value("Token", std::string()) : std::string();
    return answer.status;
}

// A new client from that address: logs in as the administrator and asks for
// the device's information on the same connection, timed from connecting to
// the second answer.
inline NewClientVisit VisitAsNewClient(int port, const std::string& from, const std::string& server = "127.0.0.1")
{
    NewClientVisit visit;
    const auto start = std::chrono::steady_clock::now();
    HttpClient client(port, from, server);
    std::string token;
    visit.login = LogIn(client, token);
    if (visit.login == 200)
        visit.deviceInfo = client.Request("GET", "/Device/GetDeviceInfo?Token=" + token).status;
    visit.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return visit;
}

// Creates a virtual device through the host's management request, from
// 127.0.0.1 to the address the host listens on; its status.
inline int CreateDevice(int port, const std::string& server = "127.0.0.1")
{
    const std::string body = R"({"Name":"Attacked"})";
    HttpClient client(port, "127.0.0.1", server);
    client.SendRaw("POST /VirtualDevice/Create HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                   "Content-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body);
    return client.ReadAnswer().status;
}

// The connections the host on that address and port has accepted and holds
// open, as ss sees them: those established, but for those still waiting in
// its listener's queue. The port alone is not enough: a client elsewhere on
// the machine, of another test, may have the same port on another address.
inline int HeldConnections(int port, const std::string& address = "127.0.0.1")
{
    ChildProcess ss({"sh", "-c",
                     "ss -Htn state established state listening '( src " + address + ":" + std::to_string(port) +
                         " )' | awk '$1 == \"LISTEN\" { queued += $2 } $1 == \"ESTAB\" { held++ } "
                         "END { print held - queued }'"});
    const std::string count = ss.ReadLine();
    return count.empty() ? -1 : std::stoi(count);
}
