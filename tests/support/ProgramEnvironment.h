#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The environment of a program that a test or a benchmark starts, or of the
// test process itself: a home of its own, and ParlonApp kept on this
// machine. Header only, so that the benchmarks use it without the tests'
// main.

using EnvironmentVariables = std::vector<std::pair<std::string, std::string>>;

// The update server for a program under test: a closed port on loopback,
// which refuses at once.
inline constexpr const char* ClosedUpdateServer = "https://127.0.0.1:1";

// A port of that kind (SOCK_STREAM or SOCK_DGRAM) that was free on
// 127.0.0.1 a moment ago.
inline uint16_t FreePort(int type)
{
    const int s = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// HOME and the XDG folders inside folder, made (the runtime folder for its
// owner alone): whatever the program keeps, it keeps there.
inline EnvironmentVariables HomeVariables(const std::string& folder)
{
    const std::filesystem::path home(folder);
    const EnvironmentVariables variables = {
        {"HOME", home.string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()},
        {"XDG_CACHE_HOME", (home / ".cache").string()},
        {"XDG_STATE_HOME", (home / ".local/state").string()},
        {"XDG_RUNTIME_DIR", (home / "run").string()},
    };
    for (const auto& [name, path] : variables)
        std::filesystem::create_directories(path);
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
    return variables;
}

// ParlonApp on this machine alone: discovery on loopback and on that port,
// no update server, sound into SDL's dummy driver.
inline EnvironmentVariables ProgramVariables(uint16_t scanPort)
{
    return {
        {"PARLON_SCAN_ADDRESSES", "127.0.0.1"},
        {"PARLON_SCAN_PORT", std::to_string(scanPort)},
        {"PARLON_UPDATE_SERVER_URL", ClosedUpdateServer},
        {"SDL_AUDIODRIVER", "dummy"},
    };
}

// Sets them in this process, for itself and the programs it starts.
inline void SetEnvironment(const EnvironmentVariables& variables)
{
    for (const auto& [name, value] : variables)
        setenv(name.c_str(), value.c_str(), 1);
}

// As "NAME=VALUE" words, for env(1).
inline std::vector<std::string> EnvironmentWords(const EnvironmentVariables& variables)
{
    std::vector<std::string> words;
    for (const auto& [name, value] : variables)
        words.push_back(name + "=" + value);
    return words;
}
