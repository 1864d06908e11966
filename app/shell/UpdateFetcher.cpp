/*
 * Builds https requests for the update server and sends them through one HttpClient, either
 * collecting a bounded body in memory or streaming it to a side file that replaces the destination
 * only when complete. Request sets the rules both paths share: the server's security settings and
 * a head check that turns down any answer but a plain 200 before its body is read. Get and
 * DownloadFile check the status and Location again on the returned response.
 */
#include <app/shell/UpdateFetcher.h>

#include <app/common/UpdateServer.h>
#include <app/shell/UpdateFiles.h>

#include <corekit/JFile.h>
#include <corekit/ReplaceFile.h>

HttpRequest UpdateFetcher::Request(const JString& url, long timeoutSeconds)
{
    HttpRequest request;
    request.Url = url;
    request.TimeoutSeconds = timeoutSeconds;
    UpdateServer::Secure(request);
    // Returning false refuses the answer before its body: any status but 200, or a 200 that
    // carries a Location header.
    request.OnHead = [](const HttpResponse& head) {
        return head.Status == 200 && head.Header("Location").empty();
    };
    return request;
}

std::optional<std::string> UpdateFetcher::Get(const JString& url, long timeoutSeconds, uint64_t limit)
{
    std::string body;
    HttpRequest request = Request(url, timeoutSeconds);
    request.MaxBodyBytes = limit;
    request.OnBody = [&](const char* data, size_t size) {
        body.append(data, size);
        return true;
    };
    auto response = mClient.Send(request);
    if (!response || response->Status != 200 || !response->Header("Location").empty())
        return std::nullopt;
    return body;
}

bool UpdateFetcher::DownloadFile(const JString& url, const JString& destination, uint64_t expectedSize)
{
    if (!CreateParentFolders(destination))
        return false;
    // Writing beside the destination keeps an earlier file intact until the whole body has
    // arrived. Any leftover .part file is removed first.
    const JString part = destination + ".part";
    (void)JFile::Remove(part);
    JFile file(part);
    if (!file.Open(JFile::WriteOnly | JFile::Truncate | JFile::Create))
        return false;

    // Without an expected size, the package bound of 1 GiB (1 << 30) applies.
    const uint64_t limit = expectedSize ? expectedSize : PackageLimit;
    uint64_t received = 0;
    HttpRequest request = Request(url, 3600);
    request.MaxBodyBytes = limit;
    request.OnBody = [&](const char* data, size_t size) {
        received += size;
        // Counts every byte offered, whether or not it was written; a short write returns false to
        // the client.
        return file.Write(data, int(size)) == int(size);
    };
    auto response = mClient.Send(request);
    file.Close();
    // An empty body is never accepted. With expectedSize 500, a 499-byte body fails even though
    // the status was 200.
    const bool complete = response && response->Status == 200 && response->Header("Location").empty() &&
                          received > 0 && (expectedSize == 0 || received == expectedSize);
    if (!complete || !MoveFileOver(part, destination)) {
        (void)JFile::Remove(part);
        return false;
    }
    return true;
}
