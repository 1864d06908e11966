/*
 * Sends one HTTP request at a time through libcurl, driving an easy handle on the client's own
 * multi handle so that Wake can cut a wait short. A Transfer on Send's stack links libcurl's
 * callbacks to the request, the response being filled and the abort and cancel flags: WriteHeader
 * and WriteBody collect headers and body and end the transfer when the size limit or a callback
 * refuses, and Progress ends it once a flag is set. A client may follow a leader, sharing its
 * abort flag, its cancel flag when it has none, and its wakes.
 */
#include "HttpClient.h"

#include <app/device/CurlTransfer.h>

#include <charconv>
#include <mutex>
#include <strings.h>

namespace {

struct Transfer
{
    const HttpRequest* Request;
    HttpResponse* Response;
    const std::atomic<bool>* Aborted;
    const std::atomic<bool>* Cancel;
    void* Handle;
    bool HeadSeen = false;
    uint64_t Received = 0;
    bool TooLarge = false;

    bool Stopped() const { return Aborted->load() || (Cancel != nullptr && Cancel->load()); }

    // Counts a piece of body (or its announced length) against the limit.
    bool Admits(uint64_t bytes)
    {
        const uint64_t limit = Request->MaxBodyBytes;
        // TooLarge stays set once set, and a limit of 0 means none: with a limit of 1000, a
        // running total or a Content-Length of 1200 sets it, and every later call refuses.
        TooLarge = TooLarge || (limit != 0 && bytes > limit);
        return !TooLarge;
    }
};

bool SameName(std::string_view name, std::string_view expected)
{
    return name.size() == expected.size() && strncasecmp(name.data(), expected.data(), name.size()) == 0;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    // The running total, not the chunk, is checked, so many small chunks still reach the limit;
    // returning 0 makes libcurl fail the transfer.
    transfer->Received += length;
    if (!transfer->Admits(transfer->Received))
        return 0;
    // OnHead sees the status on the first body chunk, before any body is passed on, and can refuse
    // the response.
    if (transfer->Request->OnHead && !transfer->HeadSeen) {
        transfer->HeadSeen = true;
        curl_easy_getinfo(static_cast<CURL*>(transfer->Handle), CURLINFO_RESPONSE_CODE,
                          &transfer->Response->Status);
        if (!transfer->Request->OnHead(*transfer->Response))
            return 0;
    }
    if (transfer->Request->OnBody)
        return transfer->Request->OnBody(data, length) ? length : 0;
    transfer->Response->Body.append(data, length);
    return length;
}

size_t WriteHeader(char* data, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    size_t length = size * count;
    std::string_view line(data, length);
    // A new status line starts the headers of the next response (redirect, 100).
    if (line.starts_with("HTTP/")) {
        transfer->Response->Headers.clear();
        return length;
    }
    auto colon = line.find(':');
    // Lines without a colon, such as the blank line that ends the headers, are passed over.
    if (colon == std::string_view::npos)
        return length;
    auto trim = [](std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
            text.remove_suffix(1);
        return std::string(text);
    };
    std::string name = trim(line.substr(0, colon));
    std::string value = trim(line.substr(colon + 1));
    // An announced length beyond the limit ends the transfer before any body.
    if (SameName(name, "Content-Length")) {
        uint64_t announced = 0;
        // A number too large for 64 bits counts as UINT64_MAX and exceeds any limit; a malformed
        // value counts as 0 and is admitted, leaving the body to be counted as it arrives.
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), announced);
        if (error == std::errc::result_out_of_range)
            announced = UINT64_MAX;
        else if (error != std::errc() || end != value.data() + value.size())
            announced = 0;
        if (!transfer->Admits(announced))
            return 0;
    }
    transfer->Response->Headers.emplace_back(std::move(name), std::move(value));
    return length;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero return makes libcurl abort the transfer with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<Transfer*>(user)->Stopped() ? 1 : 0;
}

// Runs the transfer on the client's multi handle, which Wake can rouse from
// its wait: a stalled peer is left at once, not at libcurl's next idle poll.
CURLcode Perform(CURLM* multi, CURL* curl, const Transfer& transfer)
{
    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    // Remains the result when the loop ends on a flag before libcurl reports the handle done.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    int running = 1;
    while (running != 0 && !transfer.Stopped()) {
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        // Waits at most one second, or until Wake calls curl_multi_wakeup, then checks the flags
        // again.
        if (running != 0 && curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    int left = 0;
    // Only the DONE message for this handle sets the result; the queue is drained either way.
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi, curl);
    return result;
}

} // namespace

std::string HttpResponse::Header(std::string_view name) const
{
    for (auto& [key, value] : Headers) {
        if (SameName(key, name))
            return value;
    }
    return {};
}

HttpClient::HttpClient()
{
    CurlTransfer::GlobalInit();
    mHandle = curl_easy_init();
    mMulti = curl_multi_init();
}

HttpClient::~HttpClient()
{
    // A follower leaves its leader's list, so the leader's Wake never reaches it once it is
    // destroyed.
    if (mLeader != nullptr) {
        std::lock_guard lock(mLeader->mFollowersMutex);
        std::erase(mLeader->mFollowers, this);
    }
    if (mHandle)
        curl_easy_cleanup(static_cast<CURL*>(mHandle));
    if (mMulti)
        curl_multi_cleanup(static_cast<CURLM*>(mMulti));
}

void HttpClient::Wake()
{
    if (mMulti)
        curl_multi_wakeup(static_cast<CURLM*>(mMulti));
    std::lock_guard lock(mFollowersMutex);
    // Each follower wakes its own followers in turn, each under its own list's lock.
    for (HttpClient* follower : mFollowers)
        follower->Wake();
}

void HttpClient::FollowAbort(const HttpClient& leader)
{
    // From now on the follower stops with the leader's abort flag and is roused by the leader's
    // Wake; the leader must outlive it, since the destructor reaches back into it.
    mAbortFlag = &leader.mAborted;
    mLeader = &leader;
    std::lock_guard lock(leader.mFollowersMutex);
    leader.mFollowers.push_back(this);
}

const std::atomic<bool>* HttpClient::LentCancel() const
{
    // The client's own cancel flag wins; without one, a follower borrows its leader's.
    if (const std::atomic<bool>* own = mCancel.load())
        return own;
    return mLeader != nullptr ? mLeader->mCancel.load() : nullptr;
}

bool HttpClient::IsStopped() const
{
    const std::atomic<bool>* cancel = LentCancel();
    return IsAborted() || (cancel != nullptr && cancel->load());
}

std::shared_ptr<HttpResponse> HttpClient::Send(const HttpRequest& request)
{
    auto* curl = static_cast<CURL*>(mHandle);
    // Reset first, so it describes only the latest Send, even one that returns early.
    mTooLarge = false;
    Transfer transfer{&request, nullptr, mAbortFlag, LentCancel(), curl};
    if (!curl || !mMulti || transfer.Stopped())
        return nullptr;

    auto response = std::make_shared<HttpResponse>();
    transfer.Response = response.get();

    // The reset drops the previous request's options but keeps the handle's connections, whose
    // reuse FORBID_REUSE below governs.
    curl_easy_reset(curl);
    const CurlTransfer setUp{.ConnectTimeoutSeconds = request.ConnectTimeoutSeconds,
                             .TimeoutSeconds = request.TimeoutSeconds,
                             .LowSpeedBytes = request.LowSpeedBytes,
                             .LowSpeedSeconds = request.LowSpeedSeconds,
                             .OnHeader = WriteHeader,
                             .OnBody = WriteBody,
                             .OnProgress = Progress,
                             .User = &transfer};
    setUp.SetUp(curl, request.Url);
    if (!request.CaBundle.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.CaBundle.c_str());
    if (request.HttpsOnly) {
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    }
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, mReuse ? 0L : 1L);

    // libcurl would add "Accept: */*", "Expect: 100-continue" and a form
    // Content-Type of its own; an empty value removes each.
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept:");
    headers = curl_slist_append(headers, "Expect:");
    if (request.RequestMethod == HttpRequest::Method::Post)
        headers = curl_slist_append(headers, "Content-Type:");
    for (auto& line : request.Headers)
        headers = curl_slist_append(headers, line.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    if (request.RequestMethod == HttpRequest::Method::Post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS, so request.Body must stay unchanged until Perform
        // returns, which happens within this call.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.Body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.Body.size()));
    }

    CURLcode result = Perform(static_cast<CURLM*>(mMulti), curl, transfer);
    // Read even on failure; a status of 0 means no response arrived and is treated as a failure
    // like any libcurl error.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response->Status);
    curl_slist_free_all(headers);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    mTooLarge = transfer.TooLarge;

    if (result != CURLE_OK || response->Status == 0)
        return nullptr;
    return response;
}

// Keeps only unreserved characters; every other byte of the UTF-8 text becomes %XX in uppercase
// hex, so a space (0x20) gives "%20" and a two-byte character gives two escapes.
JString PercentEncode(const JString& value)
{
    JString encoded;
    static constexpr char hex[] = "0123456789ABCDEF";
    for (unsigned char c : value.StdString()) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded.Append(char(c));
        } else {
            char escape[4] = {'%', hex[c >> 4], hex[c & 15], 0};
            encoded.Append(escape);
        }
    }
    return encoded;
}
