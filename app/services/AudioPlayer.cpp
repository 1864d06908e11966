#include "AudioPlayer.h"

#include <SDL2/SDL.h>
#include <sonic.h>

#include <algorithm>
#include <cstring>

AudioPlayer* AudioPlayer::Instance()
{
    // A function-local static, built on first use and destroyed at program exit.
    static AudioPlayer player;
    return &player;
}

template <typename Stream> void AudioPlayer::ForwardCallBacks(Stream& stream)
{
    stream.FetchPercentCallBack = [this](int percent) { FetchPercentChanged(percent); };
    stream.ReadPercentCallBack = [this](int percent) { ReadPercentChanged(percent); };
    stream.PositionCallBack = [this](int seconds) { PlayPositionChanged(seconds); };
    stream.DurationCallBack = [this](int seconds) { DurationChanged(seconds); };
}

AudioPlayer::AudioPlayer()
{
    ForwardCallBacks(mHttpStream);
    ForwardCallBacks(mFileStream);
    // A request that went stale before its transfer started still ends it.
    mLiveStream.DisconnectCallBack = [this] { OnMonitorDisconnected(); };
    // The HTTP transfer cancels itself once the generation it was started for is no longer
    // current, for example after a Stop during the fetch.
    mHttpStream.CancelCallBack = [this] { return mFetchGeneration != mGeneration; };
    mSpeedStream = sonicCreateStream(SampleRate, 1);
    // mRunning is set before Start so the worker's loop runs, and it is cleared again if the
    // worker fails to start.
    mRunning = true;
    if (!Start())
        mRunning = false;
}

AudioPlayer::~AudioPlayer()
{
    Shutdown();
    if (mDevice != 0)
        SDL_CloseAudioDevice(mDevice);
    sonicDestroyStream(mSpeedStream);
    if (SDL_WasInit(SDL_INIT_AUDIO))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioPlayer::Play(const JString& url)
{
    // Stop raises the generation and clears the queue, so this request is the only live one and
    // carries the new generation.
    Stop();
    mRequests.Push(AudioPlayRequest{url, mGeneration});
}

void AudioPlayer::Listen(const JString& url)
{
    // Progress is reset to zero and the listen is announced before the old source stops.
    ListenStarted();
    FetchPercentChanged(0);
    ReadPercentChanged(0);
    PlayPositionChanged(0);
    DurationChanged(0);
    Stop();
    std::lock_guard lock(mLock);
    mListening = true;
    mRequests.Push(AudioPlayRequest{url, mGeneration});
}

// Counting starts here: the generation rises, queued requests are dropped, the current source
// stops, the output pauses and the speed buffer is emptied. Signals go out only after mLock is
// released.
void AudioPlayer::Stop()
{
    bool wasMonitoring;
    {
        std::lock_guard lock(mLock);
        ++mGeneration;
        mRequests.Clear();
        wasMonitoring = mMonitoring.exchange(false);
        mListening = false;
        if (AudioStream* stream = mCurrentStream)
            stream->Stop();
        if (mDevice != 0) {
            SDL_PauseAudioDevice(mDevice, 1);
            RecreateSpeedStream();
        }
        // Idle has no source: a later PauseResume must not revive this one.
        mCurrentStream = nullptr;
    }
    if (wasMonitoring)
        MonitorStateChanged(false);
    PlayStateChanged(false);
}

// While monitoring, PauseResume stops instead, because a live stream is not paused. Otherwise
// `playing` is true when the device is not playing now, and it means the device is about to
// resume.
void AudioPlayer::PauseResume()
{
    if (mMonitoring) {
        Stop();
        return;
    }
    bool playing;
    {
        std::lock_guard lock(mLock);
        AudioStream* stream = mCurrentStream;
        if (mDevice == 0 || !stream)
            return;
        playing = SDL_GetAudioDeviceStatus(mDevice) != SDL_AUDIO_PLAYING;
        // Play after the end plays the recording again from its start.
        if (playing && AtEnd(*stream)) {
            SDL_LockAudioDevice(mDevice);
            stream->Seek(0);
            SDL_UnlockAudioDevice(mDevice);
        }
        mEndReported = false;
        // Clearing mEndReported lets a later end be reported again.
        SDL_PauseAudioDevice(mDevice, playing ? 0 : 1);
    }
    PlayStateChanged(playing);
}

void AudioPlayer::Seek(int percent)
{
    std::lock_guard lock(mLock);
    AudioStream* stream = mCurrentStream;
    if (!stream || mDevice == 0)
        return;
    // The seek happens under the device lock, so the output callback never reads from the stream
    // while it moves.
    SDL_LockAudioDevice(mDevice);
    stream->Seek(percent);
    mEndReported = false;
    SDL_UnlockAudioDevice(mDevice);
}

void AudioPlayer::SetSpeed(float speed)
{
    std::lock_guard lock(mLock);
    // The speed is kept in mSpeed so that RecreateSpeedStream can set it again on the new stream.
    mSpeed = speed;
    if (mDevice != 0)
        SDL_LockAudioDevice(mDevice);
    sonicSetSpeed(mSpeedStream, speed);
    if (mDevice != 0)
        SDL_UnlockAudioDevice(mDevice);
}

float AudioPlayer::Speed()
{
    std::lock_guard lock(mLock);
    return mSpeed;
}

void AudioPlayer::Shutdown()
{
    // The exchange makes Shutdown run only once until Restart sets mRunning again.
    if (!mRunning.exchange(false))
        return;
    ++mGeneration;
    // Quit wakes the worker's Pop. All three streams are stopped before Join, since the worker may
    // be inside one of their fetches.
    mRequests.Quit();
    mHttpStream.Stop();
    mFileStream.Stop();
    // Cleared before the live stream closes, so that its close reports
    // nothing (the disconnect callback stays installed: it may be running).
    mMonitoring = false;
    mLiveStream.Stop();
    Join();
    std::lock_guard lock(mLock);
    // These fields are cleared again after Join, under the lock, so nothing the worker set while
    // finishing survives.
    mMonitoring = false;
    mListening = false;
    mCurrentStream = nullptr;
    if (mDevice != 0)
        SDL_PauseAudioDevice(mDevice, 1);
}

void AudioPlayer::Restart()
{
    Shutdown();
    {
        // The next request opens the output again, with the driver then named.
        std::lock_guard lock(mLock);
        if (mDevice != 0)
            SDL_CloseAudioDevice(mDevice);
        mDevice = 0;
        if (SDL_WasInit(SDL_INIT_AUDIO))
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mSpeed = 1.0f;
        sonicDestroyStream(mSpeedStream);
        mSpeedStream = sonicCreateStream(SampleRate, 1);
    }
    // A restart also resets the volume to 128 and the speed to 1.
    Volume = 128;
    mRequests.Reopen();
    mRunning = true;
    if (!Start())
        mRunning = false;
}

// Runs for each request. It starts SDL audio when needed and opens the output only once; it
// returns false when either step fails.
bool AudioPlayer::Init()
{
    std::lock_guard lock(mLock);
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (mDevice == 0) {
        SDL_AudioSpec wanted{};
        wanted.freq = SampleRate;
        // The output is mono 16-bit little-endian, so each callback gets 2 bytes per sample, and
        // BufferSamples sets its size.
        wanted.format = AUDIO_S16LSB;
        wanted.channels = 1;
        wanted.samples = BufferSamples;
        wanted.callback = AudioOutputCallBack;
        wanted.userdata = this;
        // Opened paused; SDL converts when the hardware differs.
        mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    }
    return mDevice != 0;
}

void AudioPlayer::RecreateSpeedStream()
{
    // NOTE: sonic keeps its buffered samples across sonicSetSampleRate; only
    // a new stream starts empty.
    SDL_LockAudioDevice(mDevice);
    sonicDestroyStream(mSpeedStream);
    mSpeedStream = sonicCreateStream(SampleRate, 1);
    sonicSetSpeed(mSpeedStream, mSpeed);
    SDL_UnlockAudioDevice(mDevice);
}

void AudioPlayer::Run()
{
    while (mRunning) {
        AudioPlayRequest request;
        // The timed Pop lets the loop check mRunning again while the queue is empty.
        if (!mRequests.Pop(request, 1000))
            continue;
        // End notices come before the generation check, because FinishPlayback checks its own
        // generation under the lock.
        if (request.Ended) {
            FinishPlayback(request.Generation);
            continue;
        }
        if (request.Generation != mGeneration || request.Url.IsEmpty())
            continue;
        if (!Init()) {
            // SDL keeps its error text per thread: this one's tells why.
            const JString reason(SDL_GetError());
            bool current;
            {
                std::lock_guard lock(mLock);
                // Only a request that is still current reports the failure; a stale one ends
                // without a word.
                current = request.Generation == mGeneration;
                if (current)
                    mListening = false;
            }
            if (current)
                PlayFailed(request.Url, Failure::NoSoundOutput, reason);
            continue;
        }
        PlayRequest(request);
    }
    // SDL keeps per-thread data (its error text) for threads it did not start.
    SDL_TLSCleanup();
}

void AudioPlayer::OnMonitorDisconnected()
{
    {
        std::lock_guard lock(mLock);
        // The exchange ensures one report at most, and none once Stop or Shutdown has cleared
        // mMonitoring.
        if (!mMonitoring.exchange(false))
            return;
        mListening = false;
        mCurrentStream = nullptr;
        if (mDevice != 0)
            SDL_PauseAudioDevice(mDevice, 1);
    }
    MonitorStateChanged(false);
    PlayStateChanged(false);
}

void AudioPlayer::ListenRequest(const AudioPlayRequest& request)
{
    {
        std::lock_guard lock(mLock);
        if (request.Generation != mGeneration)
            return;
        // The current stream is set before the fetch, which runs outside the lock.
        mCurrentStream = &mLiveStream;
    }
    bool fetched = mLiveStream.Fetch(request.Url);
    bool monitoring = false;
    bool failed = false;
    {
        std::lock_guard lock(mLock);
        // After the fetch, the generation, the current stream and the connection are all checked
        // again, since Stop or a disconnect may have come in the meantime.
        if (fetched && request.Generation == mGeneration && mCurrentStream == &mLiveStream &&
            mLiveStream.IsConnected()) {
            // A disconnect from here on finds monitoring set and reports.
            mMonitoring = true;
            SDL_PauseAudioDevice(mDevice, 0);
            monitoring = true;
        } else {
            mCurrentStream = nullptr;
            // A request stopped or replaced meanwhile did not fail.
            failed = request.Generation == mGeneration;
            if (failed)
                mListening = false;
            // A stale connection that opened anyway is not left streaming.
            if (fetched && request.Generation != mGeneration)
                mLiveStream.Stop();
        }
    }
    if (monitoring)
        MonitorStateChanged(true);
    PlayStateChanged(monitoring);
    if (failed)
        ListenFailed(request.Url, fetched ? JList<JString>() : mLiveStream.Refusal());
}

void AudioPlayer::PlayRequest(const AudioPlayRequest& request)
{
    if (request.Url.StdString().starts_with("ws://")) {
        ListenRequest(request);
        return;
    }
    AudioStream* stream = &mFileStream;
    if (request.Url.StdString().starts_with("http://"))
        stream = &mHttpStream;
    {
        std::lock_guard lock(mLock);
        if (request.Generation != mGeneration)
            return;
        mCurrentStream = stream;
        // mFetchGeneration lets the HTTP cancel callback tell when this fetch has gone stale.
        mFetchGeneration = request.Generation;
    }
    bool fetched = stream->Fetch(request.Url);
    bool playing = false;
    bool failed = false;
    {
        std::lock_guard lock(mLock);
        if (fetched && request.Generation == mGeneration) {
            mEndReported = false;
            SDL_PauseAudioDevice(mDevice, 0);
            playing = true;
        } else {
            mCurrentStream = nullptr;
            // A request stopped or replaced meanwhile did not fail.
            failed = request.Generation == mGeneration;
        }
    }
    PlayStateChanged(playing);
    if (failed)
        PlayFailed(request.Url, stream->TooLarge() ? Failure::TooLarge : Failure::NotFetched, {});
}

void AudioPlayer::AudioOutputCallBack(void* player, unsigned char* out, int len)
{
    // The output callback runs on SDL's audio thread. The buffer is zeroed first, so any part left
    // unfilled plays as silence, and samples are then mixed into it.
    std::memset(out, 0, size_t(len));
    auto* self = static_cast<AudioPlayer*>(player);
    if (self->mMonitoring)
        self->FillAudio(out, len);
    else
        self->FillAudioWithSpeed(out, len);
}

// Live samples go out at normal speed. For len 4096 the loop wants 2048 samples, taken in chunks
// of BufferSamples. It stops at the first empty read, which leaves the rest silent and reports no
// end.
void AudioPlayer::FillAudio(unsigned char* out, int len)
{
    AudioStream* stream = mCurrentStream;
    if (!stream || len < 2)
        return;
    // SDL_MixAudioFormat takes volumes from 0 to SDL_MIX_MAXVOLUME.
    int volume = std::clamp(Volume.load(), 0, SDL_MIX_MAXVOLUME);
    int remaining = len / 2;
    while (remaining > 0) {
        size_t given = stream->GetSamples(mSamples, size_t(std::min(remaining, BufferSamples)));
        if (given == 0)
            return;
        SDL_MixAudioFormat(out, reinterpret_cast<const Uint8*>(mSamples), AUDIO_S16LSB, Uint32(given) * 2,
                           volume);
        remaining -= int(given);
        out += given * 2;
    }
}

// Samples already in the sonic stream are drained first. Only when sonic returns nothing is a
// chunk pulled from the source and written into it. At speed 2, 1024 source samples yield about
// 512 output samples. An empty source read leads to ReportEnd.
void AudioPlayer::FillAudioWithSpeed(unsigned char* out, int len)
{
    AudioStream* stream = mCurrentStream;
    if (!stream || len < 2)
        return;
    int volume = std::clamp(Volume.load(), 0, SDL_MIX_MAXVOLUME);
    int remaining = len / 2;
    while (remaining > 0) {
        int wanted = std::min(remaining, BufferSamples);
        int count = sonicReadShortFromStream(mSpeedStream, mSamples, wanted);
        if (count > 0) {
            SDL_MixAudioFormat(out, reinterpret_cast<const Uint8*>(mSamples), AUDIO_S16LSB, Uint32(count) * 2,
                               volume);
            remaining -= count;
            out += count * 2;
            continue;
        }
        size_t given = stream->GetSamples(mSamples, size_t(wanted));
        if (given == 0) {
            ReportEnd(*stream);
            return;
        }
        sonicWriteShortToStream(mSpeedStream, mSamples, int(given));
    }
}

bool AudioPlayer::AtEnd(const AudioStream& stream)
{
    // A source whose total size is unknown (0) is never at its end.
    return stream.TotalSize() > 0 && stream.FetchedSize() >= stream.TotalSize() &&
           stream.ReadPos() >= stream.TotalSize();
}

void AudioPlayer::ReportEnd(AudioStream& stream)
{
    // NOTE: the output callback holds the device's lock, which the worker
    // takes to pause the device: the worker finishes, told through its queue.
    if (AtEnd(stream) && !mEndReported.exchange(true))
        mRequests.Push(AudioPlayRequest{{}, mGeneration, true});
}

void AudioPlayer::FinishPlayback(uint64_t generation)
{
    {
        std::lock_guard lock(mLock);
        AudioStream* stream = mCurrentStream;
        // Everything is checked again under the lock, because a Stop, Seek or new source may have
        // come after the notice was queued. Live monitoring never ends this way.
        if (generation != mGeneration || !stream || mMonitoring || mDevice == 0 || !AtEnd(*stream))
            return;
        SDL_PauseAudioDevice(mDevice, 1);
    }
    PlayStateChanged(false);
}
