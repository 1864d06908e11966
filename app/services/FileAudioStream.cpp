/*
 * Loads a whole local recording into memory and hands it to the audio output as decoded A-law
 * samples. Fetch empties the buffer, resets the stream, reads the file and then sets both total
 * and fetched size to its length; GetSamples decodes from mReadPos up to that size.
 */
#include "FileAudioStream.h"

#include <corekit/JFile.h>

#include <algorithm>

bool FileAudioStream::Fetch(const JString& url)
{
    {
        std::lock_guard lock(mBufferMutex);
        mBuffer.Clear();
    }
    Reset();
    JVector<unsigned char> data;
    JFile file(url);
    if (!file.Open(JFile::ReadOnly))
        return false;
    // The size is checked before reading, so an oversize file is never loaded.
    if (file.Size() > int64_t(MaxSize)) {
        mTooLarge = true;
        return false;
    }
    if (!file.ReadAll(data) || data.Size() == 0)
        return false;
    uint64_t size = uint64_t(data.Size());
    {
        std::lock_guard lock(mBufferMutex);
        mBuffer = std::move(data);
    }
    UpdateTotalSize(size);
    UpdateFetchSize(size);
    return true;
}

size_t FileAudioStream::GetSamples(short* out, size_t count)
{
    std::unique_lock lock(mBufferMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return 0;
    uint64_t read = mReadPos;
    // A read position at or past the end yields no samples.
    uint64_t fetched = std::min<uint64_t>(mFetchedSize, uint64_t(mBuffer.Size()));
    size_t n = read < fetched ? size_t(std::min<uint64_t>(count, fetched - read)) : 0;
    if (n > 0)
        ALawDecode(mBuffer.Data() + read, n, out);
    UpdateReadPos(read + n);
    return n;
}
