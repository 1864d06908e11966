/*
 * Tests WebSocketClient against a test recorder's StatusMonitor socket. It covers opening,
 * receiving, sending and closing, failed opens, the device dropping off the network, stale events
 * after a reconnect, and stalled handshakes. SetUp writes a fixture, starts the recorder and logs
 * in over HttpClient for a token, which StatusUrl puts in the socket's query. LoggedClient writes
 * every callback to a log under a mutex and wakes waiters, so a test waits for an event count and
 * then compares the whole ordered log. BeforeMessage lets a test hold the client's callback thread
 * inside a message to force a race.
 */
#include <app/device/HttpClient.h>
#include <app/device/WebSocketClient.h>

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderFixture.h>
#include <tests/recorder/TestRecorder.h>

#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// A client whose events are written down as "open", "close" and "message:<text>".
class LoggedClient
{
public:
    LoggedClient()
    {
        mClient.onopen = [this] { Log("open"); };
        mClient.onclose = [this] { Log("close"); };
        // The hook runs before logging, so a held message is not yet in Events.
        mClient.onmessage = [this](const std::string& message) {
            if (mOnMessage)
                mOnMessage();
            Log("message:" + message);
        };
    }

    WebSocketClient& Client() { return mClient; }
    // Runs on the client's thread before a message is logged.
    void BeforeMessage(std::function<void()> function) { mOnMessage = std::move(function); }

    // Waits until at least count events are logged. It returns false on timeout, and nodiscard
    // makes tests assert on it.
    [[nodiscard]] bool WaitFor(size_t count, std::chrono::seconds timeout = Watchdog)
    {
        std::unique_lock lock(mMutex);
        return mChanged.wait_for(lock, timeout, [&] { return mEvents.size() >= count; });
    }
    // Returns a copy taken under the lock, so callers can compare it while the client thread keeps
    // logging.
    std::vector<std::string> Events()
    {
        std::lock_guard lock(mMutex);
        return mEvents;
    }

private:
    // Appends and notifies under the lock, so a waiter's predicate never sees a half-written log.
    void Log(const std::string& event)
    {
        std::lock_guard lock(mMutex);
        mEvents.push_back(event);
        mChanged.notify_all();
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<std::string> mEvents;
    std::function<void()> mOnMessage;
    // Last, so that it ends before the log it writes to.
    WebSocketClient mClient;
};

class WebSocketClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mIdentity.Password = "secret";
        mFolder = MakeTestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(WriteDefaultFixture(mFolder, mIdentity));
        ASSERT_TRUE(mRecorder.Start(mFolder));

        HttpClient http;
        HttpRequest login;
        login.RequestMethod = HttpRequest::Method::Post;
        login.Url = mRecorder.BaseUrl() + "Login?ID=" + mIdentity.ID;
        // The password is sent as the fixture's digest, and the reply's Token field is kept for
        // the socket URL.
        login.Body = nlohmann::json{{"Password", RecorderFixture::PasswordDigest(mIdentity.Password)},
                                    {"UserName", mIdentity.UserName}}
                         .dump();
        auto response = http.Send(login);
        // A fatal failure in SetUp stops the test before its body runs.
        ASSERT_TRUE(response && response->Status == 200);
        mToken = nlohmann::json::parse(response->Body)["Token"].get<std::string>();
    }

    // Builds the loopback status URL with the recorder's port, the device ID and the given token.
    JString StatusUrl(const std::string& token) const
    {
        return "ws://127.0.0.1:" + std::to_string(mRecorder.Port()) +
               "/Device/StatusMonitor?ID=" + mIdentity.ID + "&Token=" + token;
    }
    JString StatusUrl() const { return StatusUrl(mToken); }

    RecorderIdentity mIdentity;
    std::string mFolder;
    std::string mToken;
    TestRecorder mRecorder;
};

TEST_F(WebSocketClientTest, OpensReceivesSendsAndCloses)
{
    LoggedClient logged;
    auto& client = logged.Client();
    EXPECT_FALSE(client.IsConnected());
    ASSERT_TRUE(client.Open(StatusUrl()));
    ASSERT_TRUE(logged.WaitFor(1));
    EXPECT_TRUE(client.IsConnected());
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));

    EXPECT_EQ(mRecorder.PushStatus(R"({"IPaddress":"127.0.0.1"})"), 1u);
    // A 100000-byte message must arrive whole, as one event.
    EXPECT_EQ(mRecorder.PushStatus(std::string(100000, 'x')), 1u);
    // Three events: the open and the two messages.
    ASSERT_TRUE(logged.WaitFor(3));
    EXPECT_TRUE(client.Send("hello"));

    client.Close();
    ASSERT_TRUE(logged.WaitFor(4));
    EXPECT_EQ(logged.Events(), (std::vector<std::string>{"open", R"(message:{"IPaddress":"127.0.0.1"})",
                                                         "message:" + std::string(100000, 'x'), "close"}));
    EXPECT_FALSE(client.IsConnected());
    // Sending after Close fails.
    EXPECT_FALSE(client.Send("too late"));
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 0, Watchdog));
    // The recorder received only "hello", not "too late".
    EXPECT_EQ(mRecorder.SocketMessages(), std::vector<std::string>{"hello"});
}

TEST_F(WebSocketClientTest, FailedOpeningsEndInClose)
{
    LoggedClient logged;
    auto& client = logged.Client();
    // These have a wrong scheme, no host, port 0, a port above 65535 and a non-numeric port. Open
    // rejects each at once and logs nothing.
    for (const char* url :
         {"http://127.0.0.1/", "ws://", "ws://127.0.0.1:0/", "ws://127.0.0.1:65536/", "ws://host:x/"})
        EXPECT_FALSE(client.Open(url)) << url;

    // Refused by the device (not logged in), and a port where nobody listens.
    ASSERT_TRUE(client.Open(StatusUrl("0000000000000000")));
    ASSERT_TRUE(logged.WaitFor(1));
    // The port is kept before Stop, so the next Open targets a port where nobody listens.
    uint16_t closedPort = mRecorder.Port();
    mRecorder.Stop();
    ASSERT_TRUE(client.Open("ws://127.0.0.1:" + std::to_string(closedPort) + "/Device/StatusMonitor"));
    ASSERT_TRUE(logged.WaitFor(2));
    EXPECT_EQ(logged.Events(), (std::vector<std::string>{"close", "close"}));
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(WebSocketClientTest, ADeviceLeavingTheNetworkClosesTheSocket)
{
    LoggedClient logged;
    ASSERT_TRUE(logged.Client().Open(StatusUrl()));
    ASSERT_TRUE(logged.WaitFor(1));
    // Dropping off the network closes the socket from the device's side.
    mRecorder.GoOffline();
    ASSERT_TRUE(logged.WaitFor(2));
    EXPECT_EQ(logged.Events(), (std::vector<std::string>{"open", "close"}));
    EXPECT_FALSE(logged.Client().IsConnected());
}

TEST_F(WebSocketClientTest, EventsOfAnOldConnectionNeverReachTheNewOne)
{
    LoggedClient logged;
    auto& client = logged.Client();
    ASSERT_TRUE(client.Open(StatusUrl()));
    ASSERT_TRUE(logged.WaitFor(1));
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));

    // The client's thread is held inside the first message while the old
    // connection gets a second message and then drops, and a new one opens.
    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    // Only the first message is held. std::exchange clears first on that call.
    logged.BeforeMessage([&entered, released, first = true]() mutable {
        if (std::exchange(first, false)) {
            entered.set_value();
            released.wait();
        }
    });
    EXPECT_EQ(mRecorder.PushStatus("old 1"), 1u);
    // The client thread is now inside "old 1", and everything below happens while it is held.
    entered.get_future().wait();
    EXPECT_EQ(mRecorder.PushStatus("old 2"), 1u);
    mRecorder.GoOffline();
    ASSERT_TRUE(mRecorder.GoOnline());
    ASSERT_TRUE(client.Open(StatusUrl()));
    release.set_value();

    // Three events: the first open, "old 1" and the new open.
    ASSERT_TRUE(logged.WaitFor(3));
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));
    EXPECT_EQ(mRecorder.PushStatus("new"), 1u);
    ASSERT_TRUE(logged.WaitFor(4));
    // "old 2" and the old connection's close never appear, since they belong to the dropped
    // connection.
    EXPECT_EQ(logged.Events(), (std::vector<std::string>{"open", "message:old 1", "open", "message:new"}));
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(WebSocketClientTest, CloseNeverWaitsForTheClientThread)
{
    LoggedClient logged;
    auto& client = logged.Client();
    ASSERT_TRUE(client.Open(StatusUrl()));
    ASSERT_TRUE(logged.WaitFor(1));
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, Watchdog));

    std::promise<void> entered;
    std::promise<void> release;
    auto released = release.get_future().share();
    // The hook holds every message, but only one is pushed.
    logged.BeforeMessage([&entered, released] {
        entered.set_value();
        released.wait();
    });
    EXPECT_EQ(mRecorder.PushStatus("held"), 1u);
    entered.get_future().wait();
    // Returns while the client's thread is busy.
    client.Close();
    // Release comes after Close has returned. The close event follows the held message.
    release.set_value();
    ASSERT_TRUE(logged.WaitFor(3));
    EXPECT_EQ(logged.Events(), (std::vector<std::string>{"open", "message:held", "close"}));
}

TEST_F(WebSocketClientTest, AStalledHandshakeTimesOut)
{
    mRecorder.Stall("StatusMonitor");
    LoggedClient logged;
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(logged.Client().Open(StatusUrl()));
    ASSERT_TRUE(logged.WaitFor(1));
    // The handshake gives up only after at least 9 seconds, and only close is logged.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 9s);
    EXPECT_EQ(logged.Events(), std::vector<std::string>{"close"});
}

TEST_F(WebSocketClientTest, ClosingOrDestroyingDuringAStalledHandshakeReturnsPromptly)
{
    mRecorder.Stall("StatusMonitor");
    LoggedClient closed;
    ASSERT_TRUE(closed.Client().Open(StatusUrl()));
    // The count includes SetUp's login, so 2 means the first handshake request has arrived, and 3
    // below the second.
    ASSERT_TRUE(mRecorder.WaitForRequests(2, Watchdog));
    closed.Client().Close();
    // Close cuts the stalled handshake well before its own timeout.
    ASSERT_TRUE(closed.WaitFor(1, 5s));
    EXPECT_EQ(closed.Events(), std::vector<std::string>{"close"});

    auto destroyed = std::make_unique<LoggedClient>();
    ASSERT_TRUE(destroyed->Client().Open(StatusUrl()));
    ASSERT_TRUE(mRecorder.WaitForRequests(3, Watchdog));
    auto started = std::chrono::steady_clock::now();
    // Destroying the client mid-handshake must also return within 5 seconds.
    destroyed.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

} // namespace
