#pragma once

#include <app/services/AudioStream.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

// A recording fetched from a device over HTTP (libcurl). The body must
// announce its length: the buffer is sized from "Content-Length" before any
// byte is stored, and playback may follow the transfer while it runs.
class HttpAudioStream final : public AudioStream
{
public:
    HttpAudioStream();

    // Blocks for the whole transfer; false on any failure, an HTTP status of
    // 400 or above, a missing or zero length, a length over MaxSize
    // (TooLarge), or when stopped.
    bool Fetch(const JString& url) override;
    // Aborts a transfer in progress at once, from any thread.
    void Stop() override { mRunning = false; }
    size_t GetSamples(short* out, size_t count) override;

    // Polled during a transfer besides the running flag: true abandons the
    // transfer (the player's request went stale before Fetch started).
    std::function<bool()> CancelCallBack;

private:
    static size_t HeaderCallBack(char* data, size_t size, size_t count, void* user);
    static size_t WriteCallBack(char* data, size_t size, size_t count, void* user);
    static int ProgressCallBack(void* user, int64_t, int64_t, int64_t, int64_t);

    bool OnContentLength(std::string_view value);

    // NOTE: the buffer is only replaced under this lock, which GetSamples only
    // tries, so the output callback never reads a buffer being reallocated.
    // Body bytes are copied past the fetched size without the lock. It is
    // left uninitialised, so that memory is taken as the bytes arrive.
    std::mutex mBufferMutex;
    std::unique_ptr<unsigned char[]> mBuffer;
    uint64_t mBufferSize = 0;
    std::atomic<bool> mRunning = false;
};
