#pragma once

#include "support/ChildProcess.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// A release on a loopback HTTPS update server: a throwaway certificate
// authority made by openssl, packages made by gzip and hashes by sha256sum.
// Start points the update client at the server through the test overrides.
class ReleaseServer
{
public:
    struct File
    {
        std::string Path;
        std::string Content;
    };

    // Runs a shell command; true when it exits with 0.
    static bool Run(const std::string& command);
    // Upper-case SHA-256 of a file by sha256sum.
    static std::string Sha256Sum(const std::string& path);
    static void WriteText(const std::string& path, const std::string& content);
    static std::string ReadText(const std::string& path);

    // The certificate authority of this test process, made once; a second
    // authority that the server does not use serves the untrusted case.
    static std::string TrustedAuthority();
    static std::string OtherAuthority();

    // Starts the server; false when it did not start.
    [[nodiscard]] bool Start();
    std::string BaseUrl() const { return "https://127.0.0.1:" + mPort; }
    // The application's folder as the server serves it.
    std::string AppFolder() const { return mWww + "/Firmware/ParlonApp"; }

    // Gzips each file into the application's folder below packageFolder and
    // returns the manifest's "Files" elements.
    nlohmann::json Package(const std::vector<File>& files, const std::string& packageFolder) const;
    // Writes the manifest at manifestPath and "Version.json" naming it.
    void Publish(const std::string& version, const nlohmann::json& manifest,
                 const std::string& manifestPath = "List.json", nlohmann::json info = {}) const;

private:
    static std::string MakeAuthority(const std::string& name);

    std::string mWww;
    std::string mPort;
    std::unique_ptr<ChildProcess> mServer;
};
