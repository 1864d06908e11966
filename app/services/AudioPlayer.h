#pragma once

#include <app/services/AudioPlayRequest.h>
#include <app/services/FileAudioStream.h>
#include <app/services/HttpAudioStream.h>
#include <app/services/WebSocketAudioStream.h>

#include <corekit/JList.h>
#include <corekit/JQueue.h>
#include <corekit/JSignal.h>
#include <corekit/JThread.h>

#include <atomic>
#include <cstdint>
#include <mutex>

struct sonicStreamStruct;

// The program's one audio player. A worker opens one source at a time (a
// local file, a device's record file over HTTP or a channel's live sound over
// WebSocket), SDL's audio thread mixes
// its decoded samples through the sonic speed changer into the output, and
// every state change is announced by the signals below.
//
// One player lock serialises Stop, PauseResume, Seek, SetSpeed and the
// worker's "set stream, resume, signal" steps. It is never held during a fetch
// nor taken by the output callback; what the callback reads (the speed stream,
// a stream's read position) changes only under SDL_LockAudioDevice or while
// the device is paused. Only SDL's audio subsystem is ever shut down: the GUI
// runs on SDL too.
class AudioPlayer final : public JThread
{
public:
    static constexpr int SampleRate = 8000;
    static constexpr int BufferSamples = 1024;

    static AudioPlayer* Instance();
    ~AudioPlayer() override;

    // Stops what plays and queues url; an empty url only stops.
    void Play(const JString& url);
    // Plays a channel's live sound ("ws://" URL) in real time, at any speed.
    void Listen(const JString& url);
    void Stop();
    void PauseResume();
    // percent is clamped to 0..100. The new place is reported at once, also
    // while paused.
    void Seek(int percent);
    // The panel offers 2.0, 1.5, 1.25, 1.0, 0.75 and 0.5.
    void SetSpeed(float speed);
    float Speed();
    void Shutdown();
    // After Shutdown, starts the worker again as at first use. The program
    // shuts its services down once, with its main window; tests that build
    // and end several main windows in one process start them again.
    void Restart();

    // Initialises SDL audio and opens the device once; true when it is open.
    [[nodiscard]] bool Init();
    static void AudioOutputCallBack(void* player, unsigned char* out, int len);
    void FillAudioWithSpeed(unsigned char* out, int len);
    // The live path of the output callback: no speed change.
    void FillAudio(unsigned char* out, int len);
    // Reports a dropped live connection once; nothing when not monitoring.
    void OnMonitorDisconnected();
    // Whether a live stream is the current source.
    bool IsMonitoring() const { return mMonitoring; }
    // Whether a live stream is the current source or still opening.
    bool IsListening() const { return mListening; }

    // On SDL's mixing scale; values outside 0..128 are clamped when mixing
    // (SDL's mixer wraps around above 128).
    std::atomic<int> Volume = 128;

    JSignal<bool> PlayStateChanged;
    JSignal<int> FetchPercentChanged;
    JSignal<int> ReadPercentChanged;
    JSignal<int> PlayPositionChanged;
    JSignal<int> DurationChanged;
    JSignal<> ListenStarted;
    JSignal<bool> MonitorStateChanged;
    enum class Failure : uint8_t
    {
        // No sound output opened; the detail is SDL's reason.
        NoSoundOutput,
        // The recording is larger than AudioStream::MaxSize.
        TooLarge,
        // The recording could not be fetched or read.
        NotFetched,
    };
    // A request that plays nothing: its URL, why, and a detail.
    JSignal<JString, Failure, JString> PlayFailed;
    // A live stream that did not open (neither stopped nor replaced first):
    // its URL and the device's texts of its refusal (English, Simplified
    // Chinese, Traditional Chinese), none when the device gave no answer.
    JSignal<JString, JList<JString>> ListenFailed;

protected:
    void Run() override;

private:
    AudioPlayer();

    template <typename Stream> void ForwardCallBacks(Stream& stream);
    void PlayRequest(const AudioPlayRequest& request);
    void ListenRequest(const AudioPlayRequest& request);
    // The device is paused or locked by the caller.
    void RecreateSpeedStream();
    // A play-back that has reached the end of its source pauses, and reads
    // as stopped, its position at the end.
    void FinishPlayback(uint64_t generation);
    // From the output callback: the source gave its last sample.
    void ReportEnd(AudioStream& stream);
    static bool AtEnd(const AudioStream& stream);

    std::atomic<AudioStream*> mCurrentStream = nullptr;
    HttpAudioStream mHttpStream;
    FileAudioStream mFileStream;
    WebSocketAudioStream mLiveStream;
    JQueueBlock<AudioPlayRequest> mRequests;
    short mSamples[BufferSamples] = {};
    sonicStreamStruct* mSpeedStream = nullptr;
    float mSpeed = 1.0f;
    std::atomic<uint32_t> mDevice = 0;
    std::atomic<bool> mRunning = false;
    // The current source is the live stream; changed only under mLock.
    std::atomic<bool> mMonitoring = false;
    // A live request is queued, opening or playing; changed only under mLock.
    std::atomic<bool> mListening = false;
    std::atomic<uint64_t> mGeneration = 0;
    // The generation of the request whose source is being fetched.
    std::atomic<uint64_t> mFetchGeneration = 0;
    // The output has reported the end of the current source once.
    std::atomic<bool> mEndReported = false;
    std::mutex mLock;
};
