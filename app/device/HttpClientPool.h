#pragma once

#include <app/device/HttpClient.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// A few HTTP clients that send a batch of requests side by side, each on a
// connection of its own, so that a device far away answers several at once
// instead of one round trip after another. The clients follow the abort and
// the lent cancel flag of the client the pool was made for: stopping a device
// or cancelling its job ends their transfers too, and a batch started while it
// is stopped sends nothing.
class HttpClientPool
{
public:
    static constexpr int DefaultSize = 4;

    // `leader` outlives the pool.
    explicit HttpClientPool(const HttpClient& leader) : mLeader(leader) {}

    // Calls send(index, client) once for every index below count, starting
    // them in ascending order, at most Size() at a time; the calling thread
    // is one of the senders. Once a call returns false, no higher index
    // starts (lower ones still run, so the caller can take the answers in
    // order up to the first failure). Returns when every started call has.
    // No index starts while the leader is stopped.
    void Run(size_t count, const std::function<bool(size_t index, HttpClient& client)>& send);

    int Size() const { return mSize; }
    // 1 sends one request after another on the calling thread.
    void SetSize(int size);
    // Off closes the connection after every request (for measurements).
    void SetConnectionReuse(bool enable);

private:
    HttpClient& Client(size_t index);

    const HttpClient& mLeader;
    int mSize = DefaultSize;
    bool mReuse = true;
    std::vector<std::unique_ptr<HttpClient>> mClients;
};
