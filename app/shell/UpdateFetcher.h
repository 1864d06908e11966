#pragma once

#include <app/device/HttpClient.h>

#include <corekit/JString.h>

#include <cstdint>
#include <optional>
#include <string>

// Fetches update files from the update server over https only. A response
// that is not 200 or that carries a "Location" header is refused before any
// of its body is taken, and no body grows past its bound. One thread fetches
// at a time; Abort may come from any thread and stays in force.
class UpdateFetcher
{
public:
    static constexpr uint64_t ReleaseFileLimit = uint64_t(16) << 20;
    static constexpr uint64_t PackageLimit = uint64_t(1) << 30;

    // The body of a 200 answer of at most limit bytes; nothing otherwise.
    std::optional<std::string> Get(const JString& url, long timeoutSeconds, uint64_t limit);

    // Streams the body to destination + ".part", then renames it over
    // destination. With an expected size the body must have exactly that many
    // bytes, else at least one and at most PackageLimit.
    [[nodiscard]] bool DownloadFile(const JString& url, const JString& destination, uint64_t expectedSize);

    void Abort() { mClient.Abort(); }
    void Resume() { mClient.Resume(); }

private:
    HttpRequest Request(const JString& url, long timeoutSeconds);

    HttpClient mClient;
};
