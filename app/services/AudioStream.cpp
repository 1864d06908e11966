/*
 * Expands A-law bytes into 16-bit samples through a table built at compile time, and keeps the
 * sizes and read position a stream shares between threads. Each update stores its value, then
 * turns it into a percentage or whole seconds and calls the matching callback only when that
 * figure changed. Reset zeroes everything and reports zero to each callback. Seek goes through the
 * same read-position path, so a seek is reported exactly as a read would be.
 */
#include "AudioStream.h"

#include <algorithm>

namespace {

constexpr short ExpandALaw(unsigned char code)
{
    int value = code ^ 0x55;
    int magnitude = (value & 0x0F) << 4;
    int segment = (value & 0x70) >> 4;
    if (segment == 0)
        magnitude += 8;
    else
        magnitude = (magnitude + 0x108) << (segment - 1);
    return short((value & 0x80) ? magnitude : -magnitude);
}

constexpr std::array<short, 256> MakeTable()
{
    std::array<short, 256> table{};
    for (int code = 0; code < 256; ++code)
        table[size_t(code)] = ExpandALaw((unsigned char)code);
    return table;
}

} // namespace

// Constant-initialised: ready before any other static object's constructor.
const std::array<short, 256> AlawDecodeArray = MakeTable();

// out must have room for n samples; every byte value 0..255 is a valid index into the table.
void AudioStream::ALawDecode(const unsigned char* data, size_t n, short* out)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = AlawDecodeArray[data[i]];
}

// The last-reported figures are zeroed along with the sizes, so a later update that again yields 0
// calls no callback.
void AudioStream::Reset()
{
    mLastPosition = 0;
    mTooLarge = false;
    mTotalSize = 0;
    mFetchedSize = 0;
    mReadPos = 0;
    mLastFetchPercent = 0;
    mLastReadPercent = 0;
    if (FetchPercentCallBack)
        FetchPercentCallBack(0);
    if (DurationCallBack)
        DurationCallBack(0);
    if (PositionCallBack)
        PositionCallBack(0);
    if (ReadPercentCallBack)
        ReadPercentCallBack(0);
}

void AudioStream::UpdateTotalSize(uint64_t n)
{
    mTotalSize = n;
    if (DurationCallBack)
        DurationCallBack(int(n / BytesPerSecond));
}

void AudioStream::UpdateFetchSize(uint64_t n)
{
    // Release: the bytes below n were copied before the size is published.
    mFetchedSize.store(n, std::memory_order_release);
    uint64_t total = mTotalSize;
    // With no total known there is no percentage, and this return also avoids dividing by zero.
    if (total == 0)
        return;
    int percent = int(n * 100 / total);
    // exchange makes only a changed figure report: 4000 of 8000 bytes gives 50 once, however often
    // 4000 arrives.
    if (mLastFetchPercent.exchange(percent) != percent && FetchPercentCallBack)
        FetchPercentCallBack(percent);
}

void AudioStream::UpdateReadPos(uint64_t n)
{
    mReadPos = n;
    uint64_t total = mTotalSize;
    if (total != 0) {
        int percent = int(n * 100 / total);
        if (mLastReadPercent.exchange(percent) != percent && ReadPercentCallBack)
            ReadPercentCallBack(percent);
    }
    // Rounded down, so 12000 bytes reports second 1 until 16000 bytes.
    int seconds = int(n / BytesPerSecond);
    if (mLastPosition.exchange(seconds) != seconds && PositionCallBack)
        PositionCallBack(seconds);
}

void AudioStream::Seek(int percent)
{
    // Reported as a read reports it: while paused no read follows to tell.
    UpdateReadPos(mTotalSize * uint64_t(std::clamp(percent, 0, 100)) / 100);
}
