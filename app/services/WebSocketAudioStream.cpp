/*
 * Turns a device's WebSocket sound messages into samples for playback. The client's thread runs
 * the open, close and message callbacks. Opens and closes go as Results into a blocking queue that
 * Fetch waits on. Message bytes go into the ring under mRingMutex, and GetSamples decodes them
 * from A-law for the output. Each Result carries the connection generation, so Fetch ignores
 * reports from an earlier connection.
 */
#include "WebSocketAudioStream.h"

#include <app/device/DeviceJson.h>

#include <algorithm>
#include <chrono>
#include <cstring>

WebSocketAudioStream::WebSocketAudioStream()
{
    mClient.SetMessageLimit(MaxMessageSize);
    mClient.onopen = [this] { OnOpen(); };
    mClient.onclose = [this] { OnClose(); };
    mClient.onmessage = [this](const std::string& message) {
        // Bytes are kept only between Fetch and Stop, while the connection is open; empty messages
        // are dropped.
        if (mStreaming && mClient.IsConnected() && !message.empty())
            AppendData(message);
    };
}

void WebSocketAudioStream::OnOpen()
{
    // Messages of an earlier connection are delivered on this same thread
    // before this point, so none of them reaches the new connection's ring.
    ClearBuffer();
    mConnected = true;
    mResults.Push({mClient.Generation(), true, {}});
}

void WebSocketAudioStream::OnClose()
{
    // exchange lets only a connection that was open, and not already cleared by Stop, report a
    // disconnect.
    bool wasConnected = mConnected.exchange(false);
    mResults.Push({mClient.Generation(), false, DeviceJson::ErrorTexts(mClient.Refusal())});
    if (wasConnected && DisconnectCallBack)
        DisconnectCallBack();
}

bool WebSocketAudioStream::Fetch(const JString& url)
{
    // Ends any earlier stream and empties the queue, so only this connection's results are waited
    // for.
    Stop();
    Reset();
    ClearBuffer();
    mResults.Clear();
    mRefusal = JList<JString>();
    mStreaming = true;
    if (!mClient.Open(url)) {
        mStreaming = false;
        return false;
    }
    const uint64_t generation = mClient.Generation();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ConnectWaitMs);
    Result result;
    while (mStreaming) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        // Waiting stops at the deadline. Reports of other generations are skipped without
        // extending it.
        if (left.count() <= 0 || !mResults.Pop(result, int(left.count())))
            break;
        if (result.Generation != generation)
            continue;
        // A Stop from another thread during the wait clears mStreaming, so an open arriving then
        // still fails.
        if (result.Opened && mStreaming)
            return true;
        // A close of this connection keeps the refusal texts it carried, which may be none.
        mRefusal = std::move(result.Refusal);
        break;
    }
    mStreaming = false;
    mConnected = false;
    mClient.Close();
    return false;
}

void WebSocketAudioStream::Stop()
{
    mStreaming = false;
    // Wakes a Fetch blocked in Pop: with the current generation and no open, it ends that wait as
    // a failure with no refusal.
    mResults.Push({mClient.Generation(), false, {}});
    // Cleared before closing, so that our own close is no disconnect.
    mConnected = false;
    mClient.Close();
    ClearBuffer();
}

size_t WebSocketAudioStream::GetSamples(short* out, size_t count)
{
    std::lock_guard lock(mRingMutex);
    // Holds back output until StartSize bytes are in the ring, and again after each time the ring
    // runs dry.
    if (!mStarted) {
        if (mCount < StartSize)
            return 0;
        mStarted = true;
    }
    size_t n = std::min(count, mCount);
    if (n == 0) {
        mStarted = false;
        return 0;
    }
    // Decodes in two parts when the read wraps past the end of the ring; otherwise the second part
    // is empty.
    size_t first = std::min(n, RingSize - mHead);
    ALawDecode(mRing.data() + mHead, first, out);
    ALawDecode(mRing.data(), n - first, out + first);
    mHead = (mHead + n) % RingSize;
    mCount -= n;
    return n;
}

size_t WebSocketAudioStream::Buffered()
{
    std::lock_guard lock(mRingMutex);
    return mCount;
}

void WebSocketAudioStream::ClearBuffer()
{
    std::lock_guard lock(mRingMutex);
    mStarted = false;
    mHead = 0;
    mCount = 0;
}

void WebSocketAudioStream::AppendData(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t length = bytes.size();
    std::lock_guard lock(mRingMutex);
    // A message at least as long as the ring keeps only its last RingSize bytes.
    if (length >= RingSize) {
        std::memcpy(mRing.data(), data + length - RingSize, RingSize);
        mHead = 0;
        mCount = RingSize;
        return;
    }
    // Drops the oldest bytes to make room. In a ring of 10 with head 2 and count 8, adding 5 bytes
    // moves head to 5 and count to 5 before the copy, which then fills the ring.
    if (length > RingSize - mCount) {
        mHead = (mHead + length + mCount - RingSize) % RingSize;
        mCount = RingSize - length;
    }
    size_t tail = (mHead + mCount) % RingSize;
    size_t first = std::min(length, RingSize - tail);
    std::memcpy(mRing.data() + tail, data, first);
    std::memcpy(mRing.data(), data + first, length - first);
    mCount += length;
}
