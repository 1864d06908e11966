/*
 * Runs batches of requests across a small set of HTTP clients, made on first use, which follow the
 * leader's abort and cancel flag and take the pool's reuse setting. Run hands indexes from one
 * shared counter to the calling thread and up to Size() - 1 extra threads, each sending on its own
 * client; a failed index lowers a shared limit so that no higher index starts.
 */
#include <app/device/HttpClientPool.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

void HttpClientPool::SetSize(int size)
{
    // Zero or a negative size becomes 1.
    mSize = std::max(size, 1);
}

void HttpClientPool::SetConnectionReuse(bool enable)
{
    mReuse = enable;
    for (auto& client : mClients)
        client->SetConnectionReuse(enable);
}

HttpClient& HttpClientPool::Client(size_t index)
{
    while (mClients.size() <= index) {
        auto client = std::make_unique<HttpClient>();
        client->FollowAbort(mLeader);
        // A client made after SetConnectionReuse still gets the stored setting.
        client->SetConnectionReuse(mReuse);
        mClients.push_back(std::move(client));
    }
    return *mClients[index];
}

void HttpClientPool::Run(size_t count, const std::function<bool(size_t index, HttpClient& client)>& send)
{
    std::atomic<size_t> next = 0;
    // One past the highest index allowed to start: lowered to a failed index.
    std::atomic<size_t> limit = count;
    auto sender = [&](HttpClient& client) {
        for (;;) {
            const size_t index = next.fetch_add(1);
            if (index >= limit.load() || mLeader.IsStopped())
                return;
            if (!send(index, client)) {
                size_t current = limit.load();
                // Lowers the limit to index unless it is already lower, since a failed exchange
                // reloads current. With limit 10 and index 3 failing, the limit becomes 3, while a
                // 4 already running still finishes.
                while (index < current && !limit.compare_exchange_weak(current, index)) {
                }
            }
        }
    };
    const size_t senders = std::min(count, size_t(mSize));
    // Made before any thread starts: the vector does not move under them.
    for (size_t at = 0; at < senders; ++at)
        Client(at);
    std::vector<std::thread> threads;
    for (size_t at = 1; at < senders; ++at) {
        // Without another thread the ones running do the work.
        try {
            threads.emplace_back(sender, std::ref(*mClients[at]));
        } catch (const std::system_error&) {
            break;
        }
    }
    // With count 0 there is no sender; otherwise client 0 works on this thread even when no extra
    // thread could start.
    if (senders > 0)
        sender(*mClients[0]);
    for (auto& thread : threads)
        thread.join();
}
