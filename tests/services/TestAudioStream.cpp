/*
 * Tests the audio streams that feed the player. It checks A-law decoding against a reference file,
 * clamping on seek, and how file and HTTP streams fetch, report through their callbacks and hand
 * out samples. StreamLog routes the fetch, read, position and duration callbacks into SignalLogs,
 * so each test can read back what was reported. The HTTP tests use an AudioHttpPeer whose paths
 * answer as each test needs. Their fetches run on std::async, so the test can wait with a time
 * limit and call Stop when a fetch would not end by itself.
 */
#include "ServicePeers.h"

#include <app/services/FileAudioStream.h>
#include <app/services/HttpAudioStream.h>

#include "support/AllocationWatch.h"
#include "support/ShortTimeouts.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <corekit/JFile.h>
#include <corekit/JThread.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <iterator>

namespace {

std::string WriteAudioFile(const std::string& name, const std::string& bytes)
{
    // Writes the bytes to a file with the given name in the audio test folder and returns the full
    // path, ready for Fetch.
    std::string path = MakeTestFolder("audio") + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct StreamLog
{
    explicit StreamLog(AudioStream& stream)
    {
        // The lambdas capture this, so the log must outlive any callback the stream makes.
        // Building a new log on the same stream replaces these callbacks.
        stream.FetchPercentCallBack = [this](int value) { Fetch.Add(value); };
        stream.ReadPercentCallBack = [this](int value) { Read.Add(value); };
        stream.PositionCallBack = [this](int value) { Position.Add(value); };
        stream.DurationCallBack = [this](int value) { Duration.Add(value); };
    }
    SignalLog<int> Fetch, Read, Position, Duration;
};

} // namespace

TEST(AudioStream, ALawDecodeEqualsSoxForAllCodes)
{
    std::ifstream file("tests/services/data/alaw_codes.s16", std::ios::binary);
    std::string reference((std::istreambuf_iterator<char>(file)), {});
    ASSERT_EQ(reference.size(), 512u);
    unsigned char codes[256];
    for (int i = 0; i < 256; ++i)
        codes[i] = (unsigned char)i;
    short decoded[256];
    AudioStream::ALawDecode(codes, 256, decoded);
    for (int i = 0; i < 256; ++i) {
        // Each reference sample is two bytes, low byte first. The low byte is cast to unsigned so
        // that it does not sign-extend into the high byte.
        short expected = short((unsigned char)reference[size_t(2 * i)] | (reference[size_t(2 * i + 1)] << 8));
        EXPECT_EQ(decoded[i], expected) << "code " << i;
    }
    EXPECT_EQ(AlawDecodeArray[0xD5], 8);
    EXPECT_EQ(AlawDecodeArray[0x55], -8);
}

TEST(AudioStream, SeekIsClampedToTheWholeLength)
{
    FileAudioStream stream;
    ASSERT_TRUE(stream.Fetch(JString(WriteAudioFile("ten.al", std::string(10000, '\xd5')).c_str())));
    // For 10000 bytes, 50% lands on byte 5000, while 150% and -20% clamp to 10000 and 0.
    for (auto [percent, position] : {std::pair{50, 5000}, {150, 10000}, {-20, 0}, {100, 10000}}) {
        stream.Seek(percent);
        EXPECT_EQ(stream.ReadPos(), uint64_t(position)) << percent;
    }
    short samples[16];
    // After Seek(100) the stream sits at its end, so it has no samples left to give.
    EXPECT_EQ(stream.GetSamples(samples, 16), 0u);
}

TEST(FileAudioStream, PlaysTwoSecondsReportingEachStepOnce)
{
    FileAudioStream stream;
    StreamLog log(stream);
    ASSERT_TRUE(stream.Fetch(JString(WriteAudioFile("two.al", std::string(16000, '\xd5')).c_str())));
    // 16000 bytes make 2 seconds, at the 8000 bytes per second these tests count with.
    EXPECT_EQ(log.Duration.Values().back(), 2);
    EXPECT_EQ(log.Fetch.Values().back(), 100);
    // Fetch also reports reads and positions, so clearing both logs keeps only what playback
    // reports.
    log.Read.Clear();
    log.Position.Clear();
    short samples[100];
    size_t total = 0;
    // This takes 160 reads of 100 samples each, and the loop ends when GetSamples returns 0.
    while (size_t n = stream.GetSamples(samples, 100)) {
        EXPECT_EQ(samples[0], 8);
        total += n;
    }
    EXPECT_EQ(total, 16000u);
    std::vector<int> percents;
    for (int p = 1; p <= 100; ++p)
        percents.push_back(p);
    // Across those 160 reads, each percent from 1 to 100 is reported exactly once, and each whole
    // second is reported once.
    EXPECT_EQ(log.Read.Values(), percents);
    EXPECT_EQ(log.Position.Values(), (std::vector<int>{1, 2}));
}

TEST(FileAudioStream, MissingOrEmptyFileFails)
{
    FileAudioStream stream;
    EXPECT_FALSE(stream.Fetch(JString((TestHome() + "/missing.al").c_str())));
    EXPECT_FALSE(stream.Fetch(JString(WriteAudioFile("empty.al", "").c_str())));
}

class HttpAudioStreamTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mPeer.IsUp()); }
    AudioHttpPeer mPeer;
    HttpAudioStream mStream;
};

TEST_F(HttpAudioStreamTest, FetchesFromAnIndependentServer)
{
    std::string folder = MakeTestFolder("served");
    std::string body(24000, '\x55');
    std::ofstream(folder + "/three.al", std::ios::binary) << body;
    FolderHttpServer server(folder);
    ASSERT_FALSE(server.BaseUrl().empty());
    StreamLog log(mStream);
    ASSERT_TRUE(mStream.Fetch(JString((server.BaseUrl() + "three.al").c_str())));
    EXPECT_EQ(log.Duration.Values().back(), 3);
    EXPECT_EQ(log.Fetch.Values().back(), 100);
    EXPECT_EQ(mStream.FetchedSize(), 24000u);
    short samples[24000];
    // 24000 bytes give 3 seconds, one sample per byte, so the last sample is -8, the value the
    // A-law test expects for 0x55.
    EXPECT_EQ(mStream.GetSamples(samples, 24000), 24000u);
    EXPECT_EQ(samples[23999], -8);
}

TEST_F(HttpAudioStreamTest, LowerCaseLengthIsRead)
{
    ASSERT_TRUE(mStream.Fetch(JString(mPeer.Url("/lower").c_str())));
    EXPECT_EQ(mStream.TotalSize(), 400u);
}

TEST_F(HttpAudioStreamTest, RefusedBodies)
{
    for (const char* path : {"/zero", "/nolength", "/missing", "/huge", "/short"})
        EXPECT_FALSE(mStream.Fetch(JString(mPeer.Url(path).c_str()))) << path;
    // An oversized length is refused before anything is allocated.
    EXPECT_FALSE(mStream.Fetch(JString(mPeer.Url("/huge").c_str())));
    // TotalSize stays 0 after the oversized fetch, so its announced length was never taken.
    EXPECT_EQ(mStream.TotalSize(), 0u);
}

// A recording may be as long as MaxSize: its length is taken and played
// while it arrives, and the buffer costs memory only as bytes come in. One
// byte more is refused on the announced length, before anything is allocated.
TEST_F(HttpAudioStreamTest, ARecordingIsTakenUpToItsLimit)
{
    // The oversized length comes first, then exactly MaxSize. Each pass builds a new StreamLog,
    // which replaces the previous pass's callbacks.
    for (uint64_t size : {HttpAudioStream::MaxSize + 1, HttpAudioStream::MaxSize}) {
        SCOPED_TRACE(size);
        const JString url(mPeer.Url("/announce/" + std::to_string(size)).c_str());
        StreamLog log(mStream);
        AllocationWatch watch;
        auto fetch = std::async(std::launch::async, [&] { return mStream.Fetch(url); });
        if (size > HttpAudioStream::MaxSize) {
            // The wait has a time limit, so a fetch that hangs fails the test instead of blocking
            // it.
            ASSERT_EQ(fetch.wait_for(std::chrono::seconds(60)), std::future_status::ready);
            EXPECT_FALSE(fetch.get());
            EXPECT_EQ(mStream.TotalSize(), 0u);
            if (AllocationWatch::Available()) {
                // This is checked only where allocations can be watched: no single allocation
                // reached 1 MiB.
                EXPECT_LT(watch.Largest(), size_t(1) << 20);
            }
            continue;
        }
        // Waits until one second of audio, 8000 bytes, has arrived while the fetch is still
        // running.
        ASSERT_TRUE(PollUntil([&] { return Seen(mStream.FetchedSize(), 8000); }));
        EXPECT_EQ(mStream.TotalSize(), size);
        EXPECT_EQ(log.Duration.Values().back(), int(size / 8000));
        short samples[8000];
        EXPECT_EQ(mStream.GetSamples(samples, 8000), 8000u);
        std::printf("a recording of %llu bytes announced, one second received: %s\n",
                    static_cast<unsigned long long>(size), MemoryFigures().c_str());
        // Stop ends the fetch that is still in progress, which then returns false.
        mStream.Stop();
        ASSERT_EQ(fetch.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_FALSE(fetch.get());
    }
}

// A recording streams with no limit on its whole time, but one that stops
// coming after its first bytes ends by the stall limit, with what came kept.
TEST_F(HttpAudioStreamTest, AStreamStalledAfterItsFirstBytesEndsByTheStallLimit)
{
    // Held for the whole test, so the limits stay shortened while the fetch runs.
    const ShortTimeouts shortTimeouts;
    auto fetch =
        std::async(std::launch::async, [&] { return mStream.Fetch(JString(mPeer.Url("/stalled").c_str())); });
    // Well beyond the shortened limit; without it the fetch would wait until
    // stopped here.
    const bool ended = fetch.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Stop ensures that get() below returns even if the limit did not end the fetch.
    if (!ended)
        mStream.Stop();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(fetch.get());
    // One byte arrived before the stall, and it is kept.
    EXPECT_EQ(mStream.FetchedSize(), 1u);
}

TEST_F(HttpAudioStreamTest, StopEndsAFetchFromAServerThatNeverAnswers)
{
    auto fetch =
        std::async(std::launch::async, [&] { return mStream.Fetch(JString(mPeer.Url("/stall").c_str())); });
    // Gives the fetch time to start, so Stop ends a fetch that is already waiting rather than one
    // that has not begun.
    JThread::mSleep(300);
    mStream.Stop();
    ASSERT_EQ(fetch.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(fetch.get());
}
