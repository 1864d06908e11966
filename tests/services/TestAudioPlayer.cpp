#include "ServicePeers.h"

#include <app/services/AudioPlayer.h>

#include "support/ChildTest.h"
#include "support/TestEnvironment.h"

#include <corekit/JThread.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

// SDL's disk driver writes what the output callback produced, in real time, to
// one file for the whole process (silence while the device is paused).
namespace {

SignalLog<bool> PlayStates;
SignalLog<int> ReadPercents;
SignalLog<int> Positions;
SignalLog<int> Durations;

std::string PlayedFile()
{
    return TestHome() + "/played.s16";
}

std::string ReadBytes(const std::string& path, size_t offset = 0)
{
    std::ifstream file(path, std::ios::binary);
    file.seekg(std::streamoff(offset));
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

size_t PlayedSize()
{
    return ReadBytes(PlayedFile()).size();
}

// The samples written since offset, without the silence before and after.
std::string PlayedSince(size_t offset)
{
    std::string bytes = ReadBytes(PlayedFile(), offset);
    size_t first = 0;
    while (first + 1 < bytes.size() && bytes[first] == 0 && bytes[first + 1] == 0)
        first += 2;
    size_t last = bytes.size() & ~size_t(1);
    while (last >= first + 2 && bytes[last - 2] == 0 && bytes[last - 1] == 0)
        last -= 2;
    return bytes.substr(first, last - first);
}

// A 440 Hz tone as A-law bytes, and sox's own decoding of it.
struct Tone
{
    std::string AlawPath;
    std::string Decoded;
};

Tone MakeTone(const std::string& folder, double seconds)
{
    Tone tone;
    tone.AlawPath = folder + "/tone.al";
    std::string decoded = folder + "/tone.s16";
    RunCommand("sox -n -t raw -r 8000 -e a-law -b 8 -c 1 " + tone.AlawPath + " synth " +
               std::to_string(seconds) + " sine 440 vol 0.5");
    RunCommand("sox -t raw -r 8000 -e a-law -b 8 -c 1 " + tone.AlawPath + " -t raw -e signed -b 16 -L " +
               decoded);
    tone.Decoded = ReadBytes(decoded);
    return tone;
}

double StatValue(const std::string& stat, const std::string& name)
{
    std::smatch match;
    if (!std::regex_search(stat, match, std::regex(name + R"(:\s+([0-9.]+))")))
        return 0;
    return std::stod(match[1]);
}

} // namespace

class AudioPlayerTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", PlayedFile().c_str(), 1);
        // Made by the suite, so that it lasts while SDL writes into it.
        std::ofstream(PlayedFile(), std::ios::binary);
        AudioPlayer* player = AudioPlayer::Instance();
        // An output opened by an earlier test is opened anew, on this driver.
        player->Restart();
        player->PlayStateChanged.Connect([](bool playing) { PlayStates.Add(playing); }, DirectConnection);
        player->ReadPercentChanged.Connect([](int percent) { ReadPercents.Add(percent); }, DirectConnection);
        player->PlayPositionChanged.Connect([](int seconds) { Positions.Add(seconds); }, DirectConnection);
        player->DurationChanged.Connect([](int seconds) { Durations.Add(seconds); }, DirectConnection);
    }

    void SetUp() override
    {
        mPlayer->Stop();
        mPlayer->SetSpeed(1.0f);
        mPlayer->Volume = 128;
        PlayStates.Clear();
        ReadPercents.Clear();
        Positions.Clear();
        Durations.Clear();
    }

    void TearDown() override { mPlayer->Stop(); }

    // Plays url to its end and returns what was played.
    std::string PlayToEnd(const std::string& url)
    {
        size_t offset = PlayedSize();
        mPlayer->Play(JString(url.c_str()));
        EXPECT_TRUE(PlayStates.WaitForValue(true));
        EXPECT_TRUE(ReadPercents.WaitForValue(100));
        // The last samples are out once a second of silence has followed.
        size_t end = PlayedSize() + 16000;
        for (int wait = 0; wait < 600 && PlayedSize() < end; ++wait)
            JThread::mSleep(100);
        return PlayedSince(offset);
    }

    AudioPlayer* mPlayer = AudioPlayer::Instance();
};

TEST_F(AudioPlayerTest, FullSpeedPlaysExactlyWhatSoxDecodes)
{
    struct Case
    {
        double Seconds;
        int Volume;
    };
    // SDL's mixer would wrap around above 128: the player clamps.
    for (Case c : {Case{3, 128}, Case{1, 1000}}) {
        SetUp();
        mPlayer->Volume = c.Volume;
        Tone tone = MakeTone(MakeTestFolder("full"), c.Seconds);
        ASSERT_EQ(tone.Decoded.size(), size_t(c.Seconds * 16000));
        std::string played = PlayToEnd(tone.AlawPath);
        ASSERT_GE(played.size(), tone.Decoded.size()) << c.Volume;
        EXPECT_TRUE(played.compare(0, tone.Decoded.size(), tone.Decoded) == 0) << c.Volume;
        EXPECT_EQ(Durations.Values().back(), int(c.Seconds));
    }
}

TEST_F(AudioPlayerTest, SpeedChangesTheLengthNotThePitch)
{
    for (float speed : {2.0f, 0.5f}) {
        SetUp();
        std::string folder = MakeTestFolder("speed");
        Tone tone = MakeTone(folder, 2);
        mPlayer->SetSpeed(speed);
        std::string played = PlayToEnd(tone.AlawPath);
        std::ofstream(folder + "/played.s16", std::ios::binary) << played;
        std::string stat =
            RunCommand("sox -t raw -r 8000 -e signed -b 16 -c 1 -L " + folder + "/played.s16 -n stat 2>&1");
        double length = StatValue(stat, R"(Length \(seconds\))");
        EXPECT_NEAR(length, 2 / speed, 0.2 * 2 / speed) << speed << "\n" << stat;
        EXPECT_NEAR(StatValue(stat, "Rough\\s+frequency"), 440, 44) << speed << "\n" << stat;
    }
}

TEST_F(AudioPlayerTest, PlaysOverHttpFromAnIndependentServer)
{
    std::string folder = MakeTestFolder("served");
    Tone tone = MakeTone(folder, 1);
    FolderHttpServer server(folder);
    ASSERT_FALSE(server.BaseUrl().empty());
    std::string played = PlayToEnd(server.BaseUrl() + "tone.al");
    ASSERT_GE(played.size(), tone.Decoded.size());
    EXPECT_TRUE(played.compare(0, tone.Decoded.size(), tone.Decoded) == 0);
}

TEST_F(AudioPlayerTest, StopAbandonsAServerThatNeverAnswers)
{
    AudioHttpPeer peer;
    ASSERT_TRUE(peer.IsUp());
    mPlayer->Play(JString(peer.Url("/stall").c_str()));
    JThread::mSleep(500);
    mPlayer->Stop();
    // The worker is free again well before the transfer's own time limits.
    Tone tone = MakeTone(MakeTestFolder("after"), 1);
    PlayStates.Clear();
    mPlayer->Play(JString(tone.AlawPath.c_str()));
    EXPECT_TRUE(PlayStates.WaitForValue(true, 20));
}

TEST_F(AudioPlayerTest, SeekMovesPlaybackAndIsClamped)
{
    std::string path = MakeTestFolder("seek") + "/minute.al";
    std::ofstream(path, std::ios::binary) << std::string(60 * 8000, '\xd5');
    mPlayer->Play(JString(path.c_str()));
    ASSERT_TRUE(PlayStates.WaitForValue(true));
    mPlayer->Seek(50);
    EXPECT_TRUE(Positions.WaitForValue(30));
    mPlayer->Seek(150);
    EXPECT_TRUE(ReadPercents.WaitForValue(100));
    EXPECT_TRUE(Positions.WaitForValue(60));
}

TEST_F(AudioPlayerTest, PauseResumeWithoutSourceDoesNothing)
{
    mPlayer->PauseResume();
    EXPECT_TRUE(PlayStates.Values().empty());
}

TEST_F(AudioPlayerTest, PauseResumeTogglesPlayback)
{
    std::string path = MakeTestFolder("pause") + "/minute.al";
    std::ofstream(path, std::ios::binary) << std::string(60 * 8000, '\xd5');
    mPlayer->Play(JString(path.c_str()));
    ASSERT_TRUE(PlayStates.WaitForValue(true));
    PlayStates.Clear();
    mPlayer->PauseResume();
    mPlayer->PauseResume();
    EXPECT_EQ(PlayStates.Values(), (std::vector<bool>{false, true}));
}

// Play once a recording has played to its end plays it again, whole, from
// its first sample, and the position starts again from the start.
TEST_F(AudioPlayerTest, PlayAtTheEndPlaysTheRecordingAgainFromItsStart)
{
    Tone tone = MakeTone(MakeTestFolder("again"), 1);
    const std::string first = PlayToEnd(tone.AlawPath);
    ASSERT_GE(first.size(), tone.Decoded.size());
    // The end is told as a stop.
    ASSERT_TRUE(PlayStates.WaitFor([](const std::vector<bool>& states) {
        return states.size() >= 2 && states[states.size() - 2] && !states.back();
    }));
    PlayStates.Clear();
    ReadPercents.Clear();
    Positions.Clear();
    const size_t offset = PlayedSize();
    mPlayer->PauseResume();
    EXPECT_TRUE(PlayStates.WaitForValue(true));
    ASSERT_TRUE(ReadPercents.WaitForValue(100));
    // The last samples are out once a second of silence has followed.
    const size_t end = PlayedSize() + 16000;
    for (int wait = 0; wait < 600 && PlayedSize() < end; ++wait)
        JThread::mSleep(100);
    const std::string again = PlayedSince(offset);
    ASSERT_GE(again.size(), tone.Decoded.size());
    EXPECT_TRUE(again.compare(0, tone.Decoded.size(), tone.Decoded) == 0);
    ASSERT_FALSE(Positions.Values().empty());
    EXPECT_EQ(Positions.Values().front(), 0);
}

TEST_F(AudioPlayerTest, FailedOrEmptyRequestsReportStopped)
{
    mPlayer->Play(JString());
    EXPECT_EQ(PlayStates.Values(), std::vector<bool>{false});
    PlayStates.Clear();
    mPlayer->Play(JString((TestHome() + "/missing.al").c_str()));
    // Once from the stop, once from the worker's failed fetch.
    EXPECT_TRUE(PlayStates.WaitFor([](const std::vector<bool>& states) { return states.size() == 2; }));
    EXPECT_EQ(PlayStates.Values(), (std::vector<bool>{false, false}));
}

// A request that plays nothing says why, with its URL: a recording over the
// playback limit (announced by the server, or a local file of that size)
// as too large, one the server or the disk does not give as not fetched. A
// request stopped before its transfer ended says nothing.
TEST_F(AudioPlayerTest, ARequestThatPlaysNothingSaysWhy)
{
    AudioHttpPeer peer;
    ASSERT_TRUE(peer.IsUp());
    const std::string large = MakeTestFolder("large") + "/large.al";
    {
        // Sparse: the size costs no disk.
        std::ofstream file(large, std::ios::binary);
    }
    std::filesystem::resize_file(large, AudioStream::MaxSize + 1);
    using Failure = AudioPlayer::Failure;
    struct Case
    {
        std::string url;
        Failure failure;
    };
    const Case cases[] = {
        {peer.Url("/announce/" + std::to_string(AudioStream::MaxSize + 1)), Failure::TooLarge},
        {large, Failure::TooLarge},
        {peer.Url("/missing"), Failure::NotFetched},
        {TestHome() + "/missing.al", Failure::NotFetched},
    };
    SignalLog<std::string> failures;
    auto connection = mPlayer->PlayFailed.Connect(
        [&](JString url, Failure failure, JString) {
            failures.Add(url.StdString() + (failure == Failure::TooLarge ? " too large" : " not fetched"));
        },
        DirectConnection);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        failures.Clear();
        PlayStates.Clear();
        mPlayer->Play(JString(c.url.c_str()));
        const std::string expected = c.url + (c.failure == Failure::TooLarge ? " too large" : " not fetched");
        EXPECT_TRUE(failures.WaitForValue(expected));
        EXPECT_EQ(PlayStates.Values().back(), false);
    }
    failures.Clear();
    mPlayer->Play(JString(peer.Url("/stall").c_str()));
    JThread::mSleep(300);
    mPlayer->Stop();
    Tone tone = MakeTone(MakeTestFolder("unfailing"), 1);
    PlayStates.Clear();
    mPlayer->Play(JString(tone.AlawPath.c_str()));
    EXPECT_TRUE(PlayStates.WaitForValue(true, 20));
    EXPECT_TRUE(failures.Values().empty());
    mPlayer->PlayFailed.Disconnect(connection);
}

// Without a sound output that opens (here a driver SDL does not have), a
// request is not dropped in silence: the player says that nothing plays, and
// why, each time it is asked.
TEST(AudioPlayerOutput, NoSoundOutputIsReportedForEveryRequest)
{
    if (RanInChild({"env", "SDL_AUDIODRIVER=nosuchdriver"}))
        return;
    SignalLog<std::string> failures;
    AudioPlayer* player = AudioPlayer::Instance();
    auto connection = player->PlayFailed.Connect(
        [&](JString, AudioPlayer::Failure failure, JString reason) {
            if (failure == AudioPlayer::Failure::NoSoundOutput)
                failures.Add(reason.StdString());
        },
        DirectConnection);
    const std::string recording = TestHome() + "/silence.al";
    std::ofstream(recording, std::ios::binary) << std::string(8000, '\xD5');
    for (size_t request = 1; request <= 2; ++request) {
        player->Play(JString(recording.c_str()));
        ASSERT_TRUE(failures.WaitFor(
            [&](const std::vector<std::string>& values) { return values.size() == request; }));
    }
    for (const std::string& reason : failures.Values())
        EXPECT_FALSE(reason.empty());
    player->PlayFailed.Disconnect(connection);
}
