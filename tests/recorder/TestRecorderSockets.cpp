#include <tests/recorder/RecorderCallPlayer.h>
#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderErrors.h>
#include <tests/recorder/RecorderFixture.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/HttpClient.h>
#include <app/device/WebSocketClient.h>

#include <corekit/JSocket.h>

#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The status messages a client of the status monitor receives, as JSON.
class StatusListener
{
public:
    // Opens the status monitor at the URL.
    [[nodiscard]] bool Open(const std::string& url)
    {
        // The handler is set before Open, so a message sent right after the handshake is not lost.
        // Parsing with exceptions off stores text that is not JSON as a discarded value instead of
        // throwing inside the handler.
        mClient.onmessage = [this](const std::string& message) {
            std::lock_guard lock(mMutex);
            mMessages.push_back(json::parse(message, nullptr, false));
            mChanged.notify_all();
        };
        return mClient.Open(url);
    }
    // Waits until that many have come; what came.
    std::vector<json> Received(size_t count, std::chrono::milliseconds watchdog)
    {
        std::unique_lock lock(mMutex);
        // This returns when the watchdog runs out even if fewer messages came. Callers check the
        // size themselves, so a timeout shows up as a failed size check rather than a hang. The
        // list is copied out while the lock is held.
        mChanged.wait_for(lock, watchdog, [&] { return mMessages.size() >= count; });
        return mMessages;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<json> mMessages;
    // Declared last, so it is destroyed before the mutex, condition and list that its handler
    // writes to.
    WebSocketClient mClient;
};

class RecorderSocketsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The default fixture is written with this password, and Login below sends its digest.
        mIdentity.Password = "secret";
        // The folder is named after the running test, so the users and audio files that one test
        // rewrites stay in that test's folder.
        mFolder = MakeTestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(WriteDefaultFixture(mFolder, mIdentity));
        ASSERT_TRUE(mRecorder.Start(mFolder));
        mToken = Login(mIdentity.UserName, mIdentity.Password);
        ASSERT_FALSE(mToken.empty());
    }

    // This gives an empty string on a transport failure or any status other than 200, so a refused
    // login shows up as an empty token. On 200 the body must hold a string Token, or the parse or
    // get throws.
    std::string Login(const std::string& userName, const std::string& password)
    {
        HttpRequest login;
        login.RequestMethod = HttpRequest::Method::Post;
        login.Url = mRecorder.BaseUrl() + "Login?ID=" + mIdentity.ID;
        login.Body =
            json{{"Password", RecorderFixture::PasswordDigest(password)}, {"UserName", userName}}.dump();
        auto response = mHttp.Send(login);
        if (!response || response->Status != 200)
            return {};
        return json::parse(response->Body)["Token"].get<std::string>();
    }

    // The ID comes first, then the token, then any extra parameters, which must start with '&'.
    // For example, Query("T", "&Channel=2") gives "?ID=<id>&Token=T&Channel=2".
    std::string Query(const std::string& token, const std::string& more = {}) const
    {
        return "?ID=" + mIdentity.ID + "&Token=" + token + more;
    }

    RecorderIdentity mIdentity;
    std::string mFolder;
    std::string mToken;
    HttpClient mHttp;
    TestRecorder mRecorder;
};

TEST_F(RecorderSocketsTest, AudioMonitorStreamsTheChannelsBytesInALoop)
{
    // The bytes count 0 to 250 and then start over. Because 251 does not divide 1000, a stream
    // that went on counting past the end of the file would differ from one that starts again at
    // byte 0. For example, stream byte 1000 must be 0, not 1000 % 251 = 245.
    std::string audio;
    for (int i = 0; i < 1000; ++i)
        audio += char(i % 251);
    std::filesystem::create_directories(mFolder + "/Audio");
    std::ofstream(mFolder + "/" + RecorderFixture::AudioFile(2), std::ios::binary) << audio;
    // 300 is the message size the loop below checks for.
    mRecorder.SetAudioPace(300, 5ms);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> messages;
    WebSocketClient client;
    client.onmessage = [&](const std::string& message) {
        std::lock_guard lock(mutex);
        messages.push_back(message);
        changed.notify_all();
    };
    ASSERT_TRUE(client.Open("ws://127.0.0.1:" + std::to_string(mRecorder.Port()) + "/Device/AudioMonitor" +
                            Query(mToken, "&Channel=2")));
    std::unique_lock lock(mutex);
    // Eight messages of 300 bytes make 2400 bytes, which runs past the end of the 1000-byte file
    // twice. Any messages beyond eight are checked too.
    ASSERT_TRUE(changed.wait_for(lock, Watchdog, [&] { return messages.size() >= 8; }));
    std::string received;
    for (auto& message : messages) {
        EXPECT_EQ(message.size(), 300u);
        received += message;
    }
    for (size_t i = 0; i < received.size(); ++i)
        ASSERT_EQ(received[i], audio[i % audio.size()]) << i;
}

TEST_F(RecorderSocketsTest, MonitorsRefuseWhatTheDeviceWouldRefuse)
{
    // Both extra accounts are copies of the first user, so they keep its password digest and log
    // in with the administrator's password. "listener" has its last permission flag at 0.
    // "partial" has its last flag at 1, but its flag for channel 1 in ChannelsPermission is 0.
    auto users = *RecorderFixture(mFolder).Read(RecorderFixture::UsersFile);
    json listener = users["UserList"][0];
    listener["UserName"] = "listener";
    listener["Permission"] = json::array({0, 1, 1, 1, 1, 0});
    json partial = users["UserList"][0];
    partial["UserName"] = "partial";
    partial["Permission"] = json::array({0, 1, 1, 1, 1, 1});
    partial["ChannelsPermission"][0] = 0;
    users["UserList"].push_back(listener);
    users["UserList"].push_back(partial);
    // The file is rewritten while the recorder runs, and the two logins below depend on the
    // recorder seeing the new accounts.
    ASSERT_TRUE(RecorderFixture(mFolder).Write(RecorderFixture::UsersFile, users));
    std::string noMonitoring = Login("listener", mIdentity.Password);
    std::string noChannel1 = Login("partial", mIdentity.Password);

    struct Case
    {
        std::string Target;
        int Status;
        std::vector<std::string> Texts;
    };
    // These are plain HTTP GETs to the monitor paths. Each refusal is a 500 with the three-text
    // error list. A request the recorder would accept gets 426 instead, because it carries no
    // WebSocket upgrade. Channels 0 and 65 lie outside 1 to 64.
    const Case cases[] = {
        {"StatusMonitor?ID=OTHER&Token=" + mToken, 500, RecorderErrors::DeviceDoesNotExist},
        {"StatusMonitor" + Query("0000000000000000"), 500, RecorderErrors::NotLoggedIn},
        {"AudioMonitor" + Query(mToken, "&Channel=0"), 500, RecorderErrors::InvalidParameter},
        {"AudioMonitor" + Query(mToken, "&Channel=65"), 500, RecorderErrors::InvalidParameter},
        // The 64th line is a line, one without sound here.
        {"AudioMonitor" + Query(mToken, "&Channel=64"), 500, RecorderErrors::OperationFailed},
        {"AudioMonitor" + Query(noMonitoring, "&Channel=2"), 500, RecorderErrors::PermissionDenied},
        {"AudioMonitor" + Query(noChannel1, "&Channel=1"), 500, RecorderErrors::PermissionDenied},
        // No audio in the fixture for the channel.
        {"AudioMonitor" + Query(noChannel1, "&Channel=2"), 500, RecorderErrors::OperationFailed},
        // Accepted, but only as a WebSocket.
        {"StatusMonitor" + Query(mToken), 426, {}},
    };
    for (auto& test : cases) {
        HttpRequest request;
        request.Url = mRecorder.BaseUrl() + test.Target;
        auto response = mHttp.Send(request);
        ASSERT_TRUE(response) << test.Target;
        EXPECT_EQ(response->Status, test.Status) << test.Target;
        // Only the 426 case has no texts, and its body is not checked.
        if (!test.Texts.empty()) {
            EXPECT_EQ(json::parse(response->Body), (json{{"Error", test.Texts}})) << test.Target;
        }
    }
}

TEST_F(RecorderSocketsTest, DiscoveryAnswersScansThatDoNotListTheDevice)
{
    // The responder's port is read back from Discovery(). The local socket binds port 0 to get a
    // free one, and its receive timeout makes an unanswered datagram give a received count of 0 or
    // less, which answer turns into an empty string.
    ASSERT_TRUE(mRecorder.StartDiscovery());
    JSocket socket;
    ASSERT_TRUE(socket.Open(JSocket::UDP));
    ASSERT_TRUE(socket.Bind(JSocketAddr("127.0.0.1", 0)));
    ASSERT_TRUE(socket.SetRecvTimeout(1000));
    const JSocketAddr responder("127.0.0.1", mRecorder.Discovery().Port());
    auto answer = [&](const std::string& request) {
        EXPECT_EQ(socket.SendTo(request.data(), int(request.size()), responder), int(request.size()));
        char buffer[2048];
        JSocketAddr sender;
        int received = socket.RecvFrom(buffer, sizeof buffer, sender);
        return received > 0 ? std::string(buffer, size_t(received)) : std::string();
    };

    std::string reply = answer("Scan");
    auto expected = *RecorderFixture(mFolder).Read(RecorderFixture::DeviceFile);
    // The expected reply is the fixture's device file, with Port replaced by the HTTP port the
    // recorder actually serves on.
    expected["Port"] = mRecorder.Port();
    EXPECT_EQ(json::parse(reply), expected);
    // A scan that carries the full ID after a 20-character entry gets no answer. One that carries
    // only the first 19 characters of the ID is answered like a bare scan.
    EXPECT_EQ(answer("Scan" + std::string(20, 'X') + mIdentity.ID), "");
    EXPECT_EQ(json::parse(answer("Scan" + mIdentity.ID.substr(0, 19))), expected);
    EXPECT_EQ(answer("Hello"), "");
    // The log holds the three scans, whether answered or not, in the order sent. "Hello" does not
    // appear in it.
    EXPECT_EQ(mRecorder.Discovery().Requests(),
              (std::vector<std::string>{"Scan", "Scan" + std::string(20, 'X') + mIdentity.ID,
                                        "Scan" + mIdentity.ID.substr(0, 19)}));
}

} // namespace

namespace {

// The round of calls goes to the status monitors in order, and again from
// its start once it is through; a round of another shape is refused.
TEST_F(RecorderSocketsTest, TheCallPlayerPushesItsRoundOverAndOver)
{
    StatusListener listener;
    ASSERT_TRUE(listener.Open("ws://127.0.0.1:" + std::to_string(mRecorder.Port()) + "/Device/StatusMonitor" +
                              Query(mToken)));
    // This waits until the recorder counts the monitor connection, so the player cannot push its
    // first message before a listener is there.
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));

    RecorderCallPlayer player;
    // Three malformed rounds are refused: an empty list, a negative After, and a Status that is
    // not an object.
    EXPECT_FALSE(player.Start(mRecorder, json{{"Calls", json::array()}}));
    EXPECT_FALSE(player.Start(mRecorder, json{{"Calls", {{{"After", -1}, {"Status", json::object()}}}}}));
    EXPECT_FALSE(player.Start(mRecorder, json{{"Calls", {{{"After", 5}, {"Status", "ringing"}}}}}));
    const json ringing = {{"ChannelList", {{{"Channel", 2}, {"State", 3}}}}};
    const json onHook = {{"ChannelList", {{{"Channel", 2}, {"State", 1}}}}};
    // The round has two entries, so five messages read ringing, on hook, ringing, on hook,
    // ringing. Messages 2 and 4 can only come from the round starting over.
    ASSERT_TRUE(player.Start(mRecorder, json{{"Calls", {{{"After", 5}, {"Status", ringing}},
                                                        {{"After", 5}, {"Status", onHook}}}}}));
    const std::vector<json> messages = listener.Received(5, Watchdog);
    ASSERT_GE(messages.size(), 5u);
    // The player is stopped before the checks run. messages is a copy, so anything that arrives
    // later does not change it.
    player.Stop();
    for (size_t at = 0; at < 5; ++at)
        EXPECT_EQ(messages[at], at % 2 == 0 ? ringing : onHook) << at;
}

// The status flood, set as a fault mode: once the status monitor opens,
// every line rings (second ring), is answered, hangs up, dials out and hangs
// up again, with a new caller each round, until the recorder stops.
TEST_F(RecorderSocketsTest, TheStatusFloodCyclesEveryLineWithoutPause)
{
    std::string error;
    // The number after "flood:" comes back as the Ring value of the ringing message, 2 here, as
    // the cycle table below expects.
    ASSERT_TRUE(mRecorder.AddFault("StatusMonitor=flood:2", error)) << error;
    StatusListener listener;
    ASSERT_TRUE(listener.Open("ws://127.0.0.1:" + std::to_string(mRecorder.Port()) + "/Device/StatusMonitor" +
                              Query(mToken)));
    // Fifteen are needed because up to four leading messages may be dropped to line up on a ring,
    // which still leaves 11, at least the ten checked.
    std::vector<json> messages = listener.Received(15, Watchdog);
    ASSERT_GE(messages.size(), 15u);
    mRecorder.StopStatusFlood();
    // The listener may join in the middle of a round: from its first ring on.
    const auto ringing = std::find_if(messages.begin(), messages.begin() + 5, [](const json& message) {
        return message["ChannelList"][0]["State"] == 3;
    });
    ASSERT_NE(ringing, messages.begin() + 5) << "no round begins in the first five messages";
    messages.erase(messages.begin(), ringing);
    // The flood counts what it sent, and that is at least the ten messages checked.
    EXPECT_GE(mRecorder.StatusFlood().Messages(), 10u);

    struct Expected
    {
        int state;
        int ring;
        bool numbered;
    };
    // One round is five messages: ringing with Ring 2, answered, on hook, dialing out, on hook.
    // Only the two on-hook messages have an empty PhoneNumber. at % 5 picks the step once the list
    // starts at a ring.
    const Expected cycle[] = {{3, 2, true}, {4, 0, true}, {1, 0, false}, {5, 0, true}, {1, 0, false}};
    for (size_t at = 0; at < 10; ++at) {
        SCOPED_TRACE(at);
        const json& list = messages[at]["ChannelList"];
        // Every message lists all of the identity's channels, numbered from 1 in order.
        ASSERT_EQ(list.size(), size_t(mIdentity.Channels));
        for (int line = 0; line < mIdentity.Channels; ++line) {
            EXPECT_EQ(list[line]["Channel"], line + 1);
            EXPECT_EQ(list[line]["State"], cycle[at % 5].state);
            EXPECT_EQ(list[line]["Ring"], cycle[at % 5].ring);
            EXPECT_EQ(list[line]["PhoneNumber"].get<std::string>().empty(), !cycle[at % 5].numbered);
        }
    }
    // A new caller on the next round.
    EXPECT_NE(messages[0]["ChannelList"][0]["PhoneNumber"], messages[5]["ChannelList"][0]["PhoneNumber"]);
    // Within one message the caller also differs from line to line.
    EXPECT_NE(messages[0]["ChannelList"][0]["PhoneNumber"], messages[0]["ChannelList"][1]["PhoneNumber"]);
}

} // namespace
