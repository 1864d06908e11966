#pragma once

#include <app/device/WebSocketClient.h>
#include <app/services/AudioStream.h>

#include <corekit/JList.h>
#include <corekit/JQueue.h>
#include <corekit/JString.h>

#include <array>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>

// The live sound of a device channel over WebSocket. The newest two seconds
// are kept in a ring; playback starts, and restarts after running dry, only
// with one second in hand. A live stream has no length: no progress is told.
class WebSocketAudioStream final : public AudioStream
{
public:
    static constexpr size_t RingSize = 2 * BytesPerSecond;
    static constexpr size_t StartSize = BytesPerSecond;
    static constexpr int ConnectWaitMs = 10000;
    // A longer message ends the connection before it is kept: a device
    // sends its sound a fraction of a second at a time.
    static constexpr size_t MaxMessageSize = 8 * BytesPerSecond;

    WebSocketAudioStream();

    // Blocks until the connection is open (true) or failed, timed out or
    // stopped (false).
    bool Fetch(const JString& url) override;
    // After a Fetch that failed: the device's texts of its refusal
    // (English, Simplified Chinese, Traditional Chinese), none when it
    // gave none. Read on the thread that called Fetch.
    const JList<JString>& Refusal() const { return mRefusal; }
    void Stop() override;
    size_t GetSamples(short* out, size_t count) override;

    bool IsConnected() const { return mConnected; }
    size_t Buffered();

    // Called on the client's thread when an open connection closes; not for
    // a close that Stop started.
    std::function<void()> DisconnectCallBack;

private:
    void OnOpen();
    void OnClose();
    void ClearBuffer();
    void AppendData(const std::string& bytes);

    // Open or closed, with the connection generation that reported it: a
    // close of the previous connection can arrive after Fetch has started
    // the next one.
    struct Result
    {
        uint64_t Generation = 0;
        bool Opened = false;
        // A connection the device declined to open: its texts.
        JList<JString> Refusal;
    };
    JQueueBlock<Result> mResults;
    JList<JString> mRefusal;
    std::mutex mRingMutex;
    std::array<unsigned char, RingSize> mRing = {};
    size_t mHead = 0;
    size_t mCount = 0;
    bool mStarted = false;
    std::atomic<bool> mStreaming = false;
    std::atomic<bool> mConnected = false;
    // Declared last so it is destroyed first: its thread, which runs the
    // callbacks above, stops before the members they use go.
    WebSocketClient mClient;
};
