#pragma once

#include <corekit/JString.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpResponse
{
    long Status = 0;
    std::string Body;
    std::vector<std::pair<std::string, std::string>> Headers;

    // The first header of that name, compared without case; empty when absent.
    std::string Header(std::string_view name) const;
};

struct HttpRequest
{
    enum class Method { Get, Post };

    Method RequestMethod = Method::Get;
    JString Url;
    std::string Body;
    // Extra header lines ("Name: value"). The client adds none of its own.
    std::vector<std::string> Headers;
    // Certificate authorities trusted instead of the system's (a PEM file).
    std::string CaBundle;
    // Refuses every scheme but https; peer and host are verified as always.
    bool HttpsOnly = false;
    long ConnectTimeoutSeconds = 10;
    long TimeoutSeconds = 60;
    // A transfer slower than LowSpeedBytes a second for LowSpeedSeconds has
    // stalled; 0 seconds turns the check off.
    long LowSpeedBytes = 1;
    long LowSpeedSeconds = 0;
    // The largest body accepted, 0 for no limit. A larger one is refused as
    // soon as its announced length or the bytes received pass the limit,
    // before they reach the response or OnBody; Send then gives no response
    // and AnswerTooLarge says why.
    uint64_t MaxBodyBytes = 0;
    // When set, the body is handed over piece by piece instead of being kept in
    // the response; returning false aborts the transfer.
    std::function<bool(const char* data, size_t size)> OnBody;
    // When set, called once with the status and headers before the first body
    // byte reaches OnBody; returning false aborts the transfer.
    std::function<bool(const HttpResponse& head)> OnHead;
};

// One reusable libcurl handle: requests sent through the same client share a
// connection where the server allows it. Send blocks the calling thread; one
// thread sends at a time, while Abort and Wake may come from any thread.
class HttpClient
{
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Null when no response arrived: refused, timed out, aborted or a bad URL.
    std::shared_ptr<HttpResponse> Send(const HttpRequest& request);

    // Ends the transfer in progress at once and refuses new ones until Resume.
    void Abort()
    {
        mAborted = true;
        Wake();
    }
    void Resume() { mAborted = false; }
    bool IsAborted() const { return *mAbortFlag; }
    // Aborted, or the cancel flag lent to it (or to the client it follows) is
    // set: a transfer would end at once.
    bool IsStopped() const;
    // From now on the leader's Abort, Resume, lent cancel flag and Wake
    // govern this client as well; the leader outlives it.
    void FollowAbort(const HttpClient& leader);
    // The sending thread lends the client a flag of its own (null takes it
    // back): while lent, a transfer in progress or started later ends once
    // the flag is true. Only the transfers of that thread stop.
    void SetCancel(const std::atomic<bool>* flag) { mCancel = flag; }
    // Any thread: a transfer waiting for the peer, here or in a client that
    // follows this one, looks at its flags at once instead of at its next poll.
    void Wake();
    // Whether the last Send gave no response because the body passed the
    // request's MaxBodyBytes.
    bool AnswerTooLarge() const { return mTooLarge; }

    // Off closes the connection after every request (for measurements).
    void SetConnectionReuse(bool enable) { mReuse = enable; }

private:
    // The flag lent to this client, else the one lent to its leader.
    const std::atomic<bool>* LentCancel() const;

    void* mHandle = nullptr;
    // Drives the handle, so that Wake can end its wait.
    void* mMulti = nullptr;
    std::atomic<bool> mAborted = false;
    const std::atomic<bool>* mAbortFlag = &mAborted;
    std::atomic<const std::atomic<bool>*> mCancel = nullptr;
    const HttpClient* mLeader = nullptr;
    // The clients following this one, woken with it.
    mutable std::mutex mFollowersMutex;
    mutable std::vector<HttpClient*> mFollowers;
    bool mReuse = true;
    bool mTooLarge = false;
};

// Percent-encodes a value for a URL query.
JString PercentEncode(const JString& value);
