/*
 * Applies a CurlTransfer's options to a libcurl easy handle and runs libcurl's global set-up once.
 * Time-outs and the stall time are divided by a process-wide divisor that tests raise.
 */
#include <app/device/CurlTransfer.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {
// Atomic because SetUp reads it on transfer threads while a test may set it; each SetUp reads it
// once.
std::atomic<long> gTimeDivisor = 1;
} // namespace

void CurlTransfer::SetUp(CURL* curl, const JString& url) const
{
    curl_easy_setopt(curl, CURLOPT_URL, url.Data());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // An explicitly empty proxy makes libcurl use no proxy, even when proxy environment variables
    // are set.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    const long divisor = gTimeDivisor;
    // In milliseconds, so that a divided time-out keeps its fraction; 0
    // stays "no limit".
    auto divided = [divisor](long seconds) {
        // With divisor 1, 10 s gives 10000 ms; with divisor 30000, 10 s gives 0, which is raised
        // to 1 ms so that it does not turn into "no limit".
        return seconds > 0 ? std::max(1L, seconds * 1000 / divisor) : 0L;
    };
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, divided(ConnectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, divided(TimeoutSeconds));
    if (LowSpeedSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, LowSpeedBytes);
        // The stall time is in whole seconds: 30 s with divisor 60 gives 0, which is raised to 1.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, LowSpeedSeconds / divisor));
    }
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, User);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, User);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, User);
    // libcurl calls the progress callback only when NOPROGRESS is 0, and that callback is how a
    // transfer is ended once its owner stops.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

void CurlTransfer::GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void CurlTransfer::SetTimeDivisor(long divisor)
{
    // A divisor of 0 or below becomes 1, so SetUp never divides by zero.
    gTimeDivisor = std::max(1L, divisor);
}
