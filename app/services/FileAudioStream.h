#pragma once

#include <app/services/AudioStream.h>

#include <corekit/JVector.h>

#include <mutex>

// A recording stored on this computer, read whole by Fetch.
class FileAudioStream final : public AudioStream
{
public:
    // False when the file cannot be opened or read, or is empty, or larger
    // than MaxSize (TooLarge).
    bool Fetch(const JString& url) override;
    void Stop() override {}
    size_t GetSamples(short* out, size_t count) override;

private:
    // NOTE: the output callback may still read the previous file while the
    // next one is fetched, so the buffer is only swapped under this lock, and
    // GetSamples only tries it: it never waits on the audio thread.
    std::mutex mBufferMutex;
    JVector<unsigned char> mBuffer;
};
