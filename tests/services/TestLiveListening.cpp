#include "ServicePeers.h"

#include <app/services/AudioPlayer.h>
#include <app/services/WebSocketAudioStream.h>

#include <tests/device/RecorderSession.h>
#include <tests/recorder/RecorderErrors.h>

#include "support/WaitFor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

// Live sound from the test recorder's "AudioMonitor": channel 1 carries only
// the A-law code 0x11, channel 2 only 0x22, so every sample names the
// connection it came from.
namespace {

using namespace std::chrono_literals;

constexpr unsigned char ChannelCodes[] = {0x11, 0x22};
// 8000 one-byte samples: playback starts with one second in hand, and the
// ring holds two.
constexpr size_t OneSecond = 8000;

class LiveListeningTest : public RecorderSession
{
protected:
    void SetUp() override
    {
        RecorderSession::SetUp();
        std::filesystem::create_directories(mFolder + "/Audio");
        for (int channel = 1; channel <= 2; ++channel)
            std::ofstream(mFolder + "/" + RecorderFixture::AudioFile(channel), std::ios::binary)
                << std::string(4000, char(ChannelCodes[channel - 1]));
    }

    JString MonitorUrl(int channel) const
    {
        return JString::Format("ws://127.0.0.1:%d/Device/AudioMonitor?ID=%s&Token=%s&Channel=%d",
                               int(mRecorder.Port()), mIdentity.ID.c_str(), mDevice->Token.Data(), channel);
    }
};

// Half a second of sound a message, each held for a while: the ring holds
// half a second, then one second, when playback starts, neither earlier nor
// later.
TEST_F(LiveListeningTest, PlaybackStartsOnceOneSecondIsBuffered)
{
    mRecorder.SetAudioPace(OneSecond / 2, 300ms);
    WebSocketAudioStream stream;
    ASSERT_TRUE(stream.Fetch(MonitorUrl(1)));
    short sample = 0;
    size_t silentPolls = 0;
    const testing::AssertionResult started = PollUntil([&] {
        size_t before = stream.Buffered();
        size_t given = stream.GetSamples(&sample, 1);
        if (given == 0) {
            EXPECT_LT(before, OneSecond);
            ++silentPolls;
            return false;
        }
        EXPECT_GE(stream.Buffered() + 1, OneSecond);
        return true;
    });
    ASSERT_TRUE(started);
    EXPECT_GT(silentPolls, 0u);
    EXPECT_EQ(sample, AlawDecodeArray[ChannelCodes[0]]);
    stream.Stop();
}

// The channel's sound alternates between two codes, so that the ring's
// content shows which bytes it kept: it must end with the newest message.
TEST_F(LiveListeningTest, ARingKeepsOnlyTheNewestTwoSeconds)
{
    constexpr size_t Ring = 2 * OneSecond;
    struct Case
    {
        // Bytes of the first code, then of the second, in the channel's file.
        size_t First;
        size_t Second;
        size_t Message;
        std::chrono::milliseconds Interval;
    };
    const Case cases[] = {
        // Messages shorter than the ring push the oldest bytes out.
        {Ring * 3 / 4, Ring * 3 / 4, Ring * 3 / 4, 50ms},
        // One message longer than the ring leaves only its own end.
        {Ring / 4, Ring, Ring + Ring / 4, 10s},
    };
    for (const Case& test : cases) {
        std::ofstream(mFolder + "/" + RecorderFixture::AudioFile(1), std::ios::binary | std::ios::trunc)
            << std::string(test.First, char(ChannelCodes[0]))
            << std::string(test.Second, char(ChannelCodes[1]));
        mRecorder.SetAudioPace(test.Message, test.Interval);
        WebSocketAudioStream stream;
        ASSERT_TRUE(stream.Fetch(MonitorUrl(1)));
        ASSERT_TRUE(PollUntil([&] { return Seen(stream.Buffered(), Ring); }));
        std::vector<short> samples(Ring + 100);
        ASSERT_EQ(stream.GetSamples(samples.data(), samples.size()), Ring);
        stream.Stop();

        const size_t newest = std::min(test.Message, Ring);
        const short last = samples[Ring - 1];
        EXPECT_EQ(std::count(samples.end() - 100 - newest, samples.end() - 100, last), ptrdiff_t(newest))
            << test.Message;
        EXPECT_EQ(std::count(samples.begin(), samples.begin() + ptrdiff_t(Ring - newest), last), 0)
            << test.Message;
        if (newest == Ring) {
            EXPECT_EQ(last, AlawDecodeArray[ChannelCodes[1]]);
        }
    }
}

// A message up to the limit fills the ring; one byte more ends the
// connection before it is kept.
TEST_F(LiveListeningTest, AMessageBeyondItsLimitEndsTheConnection)
{
    for (size_t size : {WebSocketAudioStream::MaxMessageSize, WebSocketAudioStream::MaxMessageSize + 1}) {
        SCOPED_TRACE(size);
        std::ofstream(mFolder + "/" + RecorderFixture::AudioFile(1), std::ios::binary | std::ios::trunc)
            << std::string(size, char(ChannelCodes[0]));
        mRecorder.SetAudioPace(size, 10s);
        std::atomic<int> disconnects = 0;
        WebSocketAudioStream stream;
        stream.DisconnectCallBack = [&] { ++disconnects; };
        ASSERT_TRUE(stream.Fetch(MonitorUrl(1)));
        if (size == WebSocketAudioStream::MaxMessageSize) {
            ASSERT_TRUE(PollUntil([&] { return Seen(stream.Buffered(), WebSocketAudioStream::RingSize); }));
            EXPECT_EQ(disconnects, 0);
        } else {
            ASSERT_TRUE(PollUntil([&] { return Seen(disconnects, 1); }));
            EXPECT_EQ(stream.Buffered(), 0u);
        }
        stream.Stop();
    }
}

TEST_F(LiveListeningTest, DisconnectIsReportedOnceAndNotForOwnCloses)
{
    mRecorder.SetAudioPace(400, 50ms);
    std::atomic<int> disconnects = 0;
    WebSocketAudioStream stream;
    stream.DisconnectCallBack = [&] { ++disconnects; };

    ASSERT_TRUE(stream.Fetch(MonitorUrl(1)));
    stream.Stop();
    ASSERT_TRUE(mRecorder.WaitForSockets("AudioMonitor", 0, Watchdog));

    ASSERT_TRUE(stream.Fetch(MonitorUrl(1)));
    mRecorder.GoOffline();
    ASSERT_TRUE(PollUntil([&] { return disconnects > 0; }));
    EXPECT_FALSE(stream.IsConnected());

    // A refused connection is no disconnect, and the old one reports no more.
    EXPECT_FALSE(stream.Fetch(MonitorUrl(1)));
    ASSERT_TRUE(mRecorder.GoOnline());
    mRecorder.Drop("AudioMonitor", 1);
    EXPECT_FALSE(stream.Fetch(MonitorUrl(1)));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(disconnects, 1);
}

TEST_F(LiveListeningTest, ANewConnectionHearsNothingOfTheOldOne)
{
    mRecorder.SetAudioPace(400, 5ms);
    std::atomic<int> disconnects = 0;
    WebSocketAudioStream stream;
    stream.DisconnectCallBack = [&] { ++disconnects; };
    short sample = 0;
    for (int round = 0; round < 6; ++round) {
        int channel = round % 2 + 1;
        ASSERT_TRUE(stream.Fetch(MonitorUrl(channel)));
        ASSERT_TRUE(PollUntil([&] { return Seen(stream.GetSamples(&sample, 1), 1); }));
        for (int i = 0; i < 4000 && stream.GetSamples(&sample, 1) == 1; ++i)
            ASSERT_EQ(sample, AlawDecodeArray[ChannelCodes[channel - 1]]) << "round " << round;
    }
    stream.Stop();
    ASSERT_TRUE(mRecorder.WaitForSockets("AudioMonitor", 0, Watchdog));
    EXPECT_EQ(disconnects, 0);
}

// The player reports monitoring through its signals, from any thread.
class LivePlayerTest : public LiveListeningTest
{
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto* player = AudioPlayer::Instance();
        // An output opened by an earlier test is opened anew, on this driver.
        player->Restart();
        player->PlayStateChanged.Connect([](bool playing) { PlayStates.Add(playing); }, DirectConnection);
        player->MonitorStateChanged.Connect([](bool on) { MonitorStates.Add(on); }, DirectConnection);
        player->ListenStarted.Connect([] { ListenStarts.Add(true); }, DirectConnection);
        player->DurationChanged.Connect([](int seconds) { Durations.Add(seconds); }, DirectConnection);
        player->ListenFailed.Connect(
            [](JString url, JList<JString> texts) {
                std::vector<std::string> failure{url.StdString()};
                for (const JString& text : texts)
                    failure.push_back(text.StdString());
                Failures.Add(failure);
            },
            DirectConnection);
    }

    static size_t Count(SignalLog<bool>& log, bool value)
    {
        size_t n = 0;
        log.WaitFor([&](const std::vector<bool>& values) {
            n = size_t(std::count(values.begin(), values.end(), value));
            return true;
        });
        return n;
    }

    static bool WaitForCount(SignalLog<bool>& log, bool value, size_t count)
    {
        return log.WaitFor([&](const std::vector<bool>& values) {
            return size_t(std::count(values.begin(), values.end(), value)) >= count;
        });
    }

    static inline SignalLog<bool> PlayStates;
    static inline SignalLog<bool> MonitorStates;
    static inline SignalLog<bool> ListenStarts;
    static inline SignalLog<int> Durations;
    // Each failed listen: its URL, then the device's texts.
    static inline SignalLog<std::vector<std::string>> Failures;
};

TEST_F(LivePlayerTest, MonitoringStartsStopsAndReportsADropOnce)
{
    mRecorder.SetAudioPace(400, 50ms);
    auto* player = AudioPlayer::Instance();
    size_t ons = Count(MonitorStates, true);
    size_t offs = Count(MonitorStates, false);
    size_t starts = Count(ListenStarts, true);

    player->Listen(MonitorUrl(1));
    EXPECT_EQ(Count(ListenStarts, true), starts + 1);
    ASSERT_TRUE(WaitForCount(MonitorStates, true, ons + 1));
    ASSERT_TRUE(WaitForCount(PlayStates, true, 1));

    mRecorder.GoOffline();
    ASSERT_TRUE(WaitForCount(MonitorStates, false, offs + 1));
    ASSERT_TRUE(mRecorder.GoOnline());

    // A second Listen after the drop monitors again; the old connection's
    // close never reaches it. Its own end comes from Stop, once.
    player->Listen(MonitorUrl(2));
    ASSERT_TRUE(WaitForCount(MonitorStates, true, ons + 2));
    ASSERT_TRUE(mRecorder.WaitForSockets("AudioMonitor", 1, Watchdog));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Count(MonitorStates, false), offs + 1);
    player->PauseResume();
    EXPECT_EQ(Count(MonitorStates, false), offs + 2);
    ASSERT_TRUE(mRecorder.WaitForSockets("AudioMonitor", 0, Watchdog));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Count(MonitorStates, false), offs + 2);
    EXPECT_EQ(Count(MonitorStates, true), ons + 2);
}

TEST_F(LivePlayerTest, ARefusedListenReportsNoMonitoring)
{
    auto* player = AudioPlayer::Instance();
    size_t ons = Count(MonitorStates, true);
    size_t stops = Count(PlayStates, false);
    mRecorder.Drop("AudioMonitor", 1);
    player->Listen(MonitorUrl(1));
    // One false from Listen's own Stop, one from the worker.
    ASSERT_TRUE(WaitForCount(PlayStates, false, stops + 2));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Count(MonitorStates, true), ons);
}

// A listen the recorder refuses says why, with the recorder's own texts, or
// with none when no answer came; one stopped or replaced before it opened
// is no failure.
TEST_F(LivePlayerTest, ARefusedListenSaysWhy)
{
    auto* player = AudioPlayer::Instance();
    auto withoutRight = [&](bool right) {
        std::optional<nlohmann::json> users = mFixture->Read(RecorderFixture::UsersFile);
        ASSERT_TRUE(users);
        // Neither an administrator nor allowed to listen.
        (*users)["UserList"][0]["Permission"] =
            right ? nlohmann::json({1, 1, 1, 1, 1, 1}) : nlohmann::json({0, 1, 1, 1, 1, 0});
        ASSERT_TRUE(mFixture->Write(RecorderFixture::UsersFile, *users));
    };
    struct Case
    {
        const char* what;
        int channel;
        std::function<void()> fault;
        std::vector<std::string> texts;
    } cases[] = {
        {"no live sound on the line", 3, [] {}, RecorderErrors::OperationFailed},
        {"no right to listen", 1, [&] { withoutRight(false); }, RecorderErrors::PermissionDenied},
        {"no answer", 1, [&] { mRecorder.Drop("AudioMonitor", 1); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t failures = Failures.Values().size();
        c.fault();
        player->Listen(MonitorUrl(c.channel));
        ASSERT_TRUE(Failures.WaitFor([&](const auto& values) { return values.size() > failures; }));
        std::vector<std::string> expected{MonitorUrl(c.channel).StdString()};
        expected.insert(expected.end(), c.texts.begin(), c.texts.end());
        EXPECT_EQ(Failures.Values().back(), expected);
        withoutRight(true);
    }

    // Stopped while its refusal is on the way: no failure. The next listen
    // is served once the stopped one has ended.
    const size_t failures = Failures.Values().size();
    const size_t asked = mRecorder.CountRequests("AudioMonitor");
    mRecorder.Delay("AudioMonitor", 2s, 1);
    player->Listen(MonitorUrl(3));
    ASSERT_TRUE(PollUntil([&] { return mRecorder.CountRequests("AudioMonitor") > asked; }));
    player->Stop();
    const size_t ons = Count(MonitorStates, true);
    mRecorder.SetAudioPace(400, 50ms);
    player->Listen(MonitorUrl(1));
    ASSERT_TRUE(WaitForCount(MonitorStates, true, ons + 1));
    player->Stop();
    EXPECT_EQ(Failures.Values().size(), failures);
}

} // namespace
