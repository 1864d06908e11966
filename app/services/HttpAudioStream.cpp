/*
 * Streams a recording over HTTP with libcurl into a buffer sized from the response's
 * Content-Length, which the audio output decodes while the download continues. Fetch clears the
 * buffer and runs the transfer on the calling thread until it ends. HeaderCallBack passes the
 * Content-Length value to OnContentLength, which allocates the buffer; WriteCallBack then copies
 * each body chunk into it and advances the fetched size that GetSamples reads up to. mRunning
 * being false, or a CancelCallBack returning true, makes the progress callback abort the transfer.
 */
#include "HttpAudioStream.h"

#include <app/device/CurlTransfer.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>
#include <new>
#include <strings.h>
#include <type_traits>

namespace {

// A transfer that moves less than one byte a second for this long has stalled.
constexpr long LowSpeedTimeSeconds = 30;

static_assert(std::is_same_v<curl_off_t, int64_t>);

} // namespace

HttpAudioStream::HttpAudioStream()
{
    CurlTransfer::GlobalInit();
}

bool HttpAudioStream::Fetch(const JString& url)
{
    CURL* curl = curl_easy_init();
    if (!curl)
        return false;
    mRunning = true;
    {
        std::lock_guard lock(mBufferMutex);
        mFetchedSize = 0;
        mBuffer.reset();
        mBufferSize = 0;
    }
    Reset();
    // A recording streams for as long as it plays: no limit on the whole.
    const CurlTransfer setUp{.TimeoutSeconds = 0,
                             .LowSpeedSeconds = LowSpeedTimeSeconds,
                             .OnHeader = HeaderCallBack,
                             .OnBody = WriteCallBack,
                             .OnProgress = ProgressCallBack,
                             .User = this};
    setUp.SetUp(curl, url);
    // An HTTP status of 400 or more makes curl_easy_perform fail instead of passing an error page
    // to WriteCallBack.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // A transfer stopped through mRunning reports failure even when curl_easy_perform returned
    // CURLE_OK.
    return result == CURLE_OK && mRunning;
}

size_t HttpAudioStream::GetSamples(short* out, size_t count)
{
    std::unique_lock lock(mBufferMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return 0;
    uint64_t read = mReadPos;
    // Samples stop at what WriteCallBack has copied, and never go past the allocated buffer.
    uint64_t fetched = std::min<uint64_t>(mFetchedSize.load(std::memory_order_acquire), mBufferSize);
    size_t n = read < fetched ? size_t(std::min<uint64_t>(count, fetched - read)) : 0;
    if (n > 0)
        ALawDecode(mBuffer.get() + read, n, out);
    UpdateReadPos(read + n);
    return n;
}

bool HttpAudioStream::OnContentLength(std::string_view value)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    uint64_t length = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    // A value that does not parse leaves the header ignored and the transfer going.
    if (error != std::errc() || end == value.data())
        return true;
    if (length > MaxSize)
        mTooLarge = true;
    // A length of 0, one above MaxSize, or a Content-Length arriving after body data returns
    // false, and HeaderCallBack then returns 0 so libcurl aborts.
    if (length == 0 || length > MaxSize || mFetchedSize != 0)
        return false;
    // nothrow turns a failed allocation into an aborted transfer instead of an exception thrown
    // through libcurl's C callback.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[size_t(length)]);
    if (!buffer)
        return false;
    {
        std::lock_guard lock(mBufferMutex);
        mBuffer = std::move(buffer);
        mBufferSize = length;
    }
    UpdateTotalSize(length);
    return true;
}

size_t HttpAudioStream::HeaderCallBack(char* data, size_t size, size_t count, void* user)
{
    auto* stream = static_cast<HttpAudioStream*>(user);
    size_t length = size * count;
    static constexpr std::string_view name = "content-length:";
    if (length > name.size() && strncasecmp(data, name.data(), name.size()) == 0) {
        if (!stream->OnContentLength(std::string_view(data + name.size(), length - name.size())))
            return 0;
    }
    return length;
}

size_t HttpAudioStream::WriteCallBack(char* data, size_t size, size_t count, void* user)
{
    auto* stream = static_cast<HttpAudioStream*>(user);
    uint64_t total = stream->mTotalSize;
    if (!stream->mRunning || total == 0)
        return 0;
    uint64_t fetched = stream->mFetchedSize;
    // The copy is clipped to the room left: with total 1000, fetched 900 and a 300-byte chunk, 100
    // bytes are copied and 100 returned, which is less than the chunk, so libcurl ends with a
    // write error.
    size_t copied = size_t(std::min<uint64_t>(size * count, total - fetched));
    std::memcpy(stream->mBuffer.get() + fetched, data, copied);
    stream->UpdateFetchSize(fetched + copied);
    return copied;
}

int HttpAudioStream::ProgressCallBack(void* user, int64_t, int64_t, int64_t, int64_t)
{
    auto* stream = static_cast<HttpAudioStream*>(user);
    bool cancelled = stream->CancelCallBack && stream->CancelCallBack();
    // Returning 1 makes libcurl abort the transfer.
    return stream->mRunning && !cancelled ? 0 : 1;
}
