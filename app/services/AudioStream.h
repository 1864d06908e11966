#pragma once

#include <corekit/JString.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

// The G.711 A-law expansion of every code to a signed 16-bit sample.
extern const std::array<short, 256> AlawDecodeArray;

// A source of recorded sound in the devices' one format: 8000 A-law bytes a
// second, one channel, no header. Fetch runs on the player's worker,
// GetSamples on the audio output thread, Seek on the GUI thread; the sizes and
// positions are atomic so that each of them may read what another wrote.
class AudioStream
{
public:
    static constexpr uint64_t BytesPerSecond = 8000;
    // The longest call an index slot can time, 65535 s, is 500 MiB of audio;
    // a larger source is refused before anything is allocated.
    static constexpr uint64_t MaxSize = uint64_t(512) << 20;

    virtual bool Fetch(const JString& url) = 0;
    virtual void Stop() = 0;
    virtual size_t GetSamples(short* out, size_t count) = 0;

    static void ALawDecode(const unsigned char* data, size_t n, short* out);

    void Reset();
    void UpdateTotalSize(uint64_t n);
    void UpdateFetchSize(uint64_t n);
    void UpdateReadPos(uint64_t n);
    // percent is clamped to 0..100; the new place is reported at once.
    void Seek(int percent);

    uint64_t TotalSize() const { return mTotalSize; }
    uint64_t FetchedSize() const { return mFetchedSize; }
    uint64_t ReadPos() const { return mReadPos; }
    // The last Fetch failed because the source is larger than MaxSize.
    bool TooLarge() const { return mTooLarge; }

    std::function<void(int)> FetchPercentCallBack;
    std::function<void(int)> ReadPercentCallBack;
    std::function<void(int)> PositionCallBack;
    std::function<void(int)> DurationCallBack;

protected:
    // Streams are never deleted through the base.
    ~AudioStream() = default;

    std::atomic<uint64_t> mTotalSize = 0;
    std::atomic<uint64_t> mFetchedSize = 0;
    std::atomic<uint64_t> mReadPos = 0;
    std::atomic<int> mLastFetchPercent = 0;
    std::atomic<int> mLastReadPercent = 0;
    std::atomic<int> mLastPosition = 0;
    std::atomic<bool> mTooLarge = false;
};
