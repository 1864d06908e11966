/*
 * Tests that an update check reads a release description published by a local HTTPS release
 * server, keeps its last good results when a later check fails, accepts only a verified direct
 * https answer, drops requests made while a check runs, and ends a stalled check on shutdown. The
 * fixture starts the server and counts CheckFinished signals under a mutex, and a condition
 * variable lets a test wait for that count to rise. PublishInfo rewrites Version.json in the
 * server's app folder before each Check. Tests point the manager at other servers or authorities
 * through environment variables.
 */
#include <app/shell/SoftwareUpdateManager.h>

#include "ReleaseServer.h"
#include "support/LoopbackListener.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

using json = nlohmann::json;

namespace {

class SoftwareUpdateCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRelease.Start()) << "the HTTPS release server did not start";
        // The counter is guarded by mMutex and waiters are woken from inside the handler, so a
        // signal emitted on another thread is safely seen by Check and Finished.
        mManager.CheckFinished.Connect(
            [this] {
                std::lock_guard lock(mMutex);
                ++mFinished;
                mChanged.notify_all();
            },
            DirectConnection);
    }

    // Runs one check and waits for its signal.
    void Check()
    {
        // The count is read before the call, so a signal that arrives before the wait begins still
        // satisfies the predicate; waiting for any change after locking could miss it.
        const int before = Finished();
        mManager.CheckForUpdates();
        std::unique_lock lock(mMutex);
        // An ASSERT in this helper returns only from Check, so a check that never signals within
        // 60 s fails the test without stopping the caller's next lines.
        ASSERT_TRUE(mChanged.wait_for(lock, std::chrono::seconds(60), [&] { return mFinished > before; }));
    }

    int Finished()
    {
        std::lock_guard lock(mMutex);
        return mFinished;
    }

    void PublishInfo(const json& info)
    {
        ReleaseServer::WriteText(mRelease.AppFolder() + "/Version.json", info.dump());
    }

    ReleaseServer mRelease;
    SoftwareUpdateManager mManager{MakeTestFolder("check-root").c_str(), 1};
    std::mutex mMutex;
    std::condition_variable mChanged;
    int mFinished = 0;
};

// Updates-English mixes the number 5 among strings, and the first test expects only {"Fixes",
// "Faster"}, so non-string entries are dropped; Newer has no ListSize and still passes.
const json Newer = {{"Schema", 1},
                    {"Version", "1.0.0.2"},
                    {"List", "List.json"},
                    {"ListSHA256", std::string(64, 'A')},
                    {"Updates-Chinese", {"修复"}},
                    {"Updates-English", {"Fixes", 5, "Faster"}}};

TEST_F(SoftwareUpdateCheckTest, FindsANewerReleaseAndItsChangeLists)
{
    PublishInfo(Newer);
    Check();
    EXPECT_TRUE(mManager.HasUpdate());
    EXPECT_EQ(mManager.LatestVersion(), "1.0.0.2");
    EXPECT_EQ(mManager.UpdatesChinese(), JVector<JString>({"修复"}));
    EXPECT_EQ(mManager.UpdatesEnglish(), JVector<JString>({"Fixes", "Faster"}));
    EXPECT_EQ(mManager.LastErrorWord(), "");

    // This version gives HasUpdate false, and with Updates-English removed the English list comes
    // back empty rather than keeping the previous check's two entries.
    json same = Newer;
    same["Version"] = "1.0.0.1.0";
    same.erase("Updates-English");
    PublishInfo(same);
    Check();
    EXPECT_FALSE(mManager.HasUpdate());
    EXPECT_TRUE(mManager.UpdatesEnglish().IsEmpty());
}

TEST_F(SoftwareUpdateCheckTest, AFailedCheckKeepsTheLastResults)
{
    PublishInfo(Newer);
    Check();
    ASSERT_TRUE(mManager.HasUpdate());

    auto without = [](const char* key) {
        json info = Newer;
        info.erase(key);
        return info.dump();
    };
    auto with = [](const char* key, json value) {
        json info = Newer;
        info[key] = value;
        return info.dump();
    };
    // Each body must fail: Schema wrong, missing or a string; Version, List or ListSHA256 missing;
    // List not a string; ListSize negative, a string or fractional; not JSON, a JSON array, or
    // empty. So ListSize is optional, but when present it must be a non-negative integer.
    const std::string failing[] = {
        with("Schema", 2),
        without("Schema"),
        with("Schema", "1"),
        without("Version"),
        without("List"),
        without("ListSHA256"),
        with("List", 3),
        with("ListSize", -1),
        with("ListSize", "12"),
        with("ListSize", 1.5),
        "not json",
        "[1]",
        "",
    };
    // After every failure the error word is set, yet HasUpdate, LatestVersion and the two English
    // entries stay as the last successful check left them.
    for (const std::string& body : failing) {
        ReleaseServer::WriteText(mRelease.AppFolder() + "/Version.json", body);
        Check();
        EXPECT_EQ(mManager.LastErrorWord(), "SoftwareUpdateCheckFailed") << body;
        EXPECT_TRUE(mManager.HasUpdate()) << body;
        EXPECT_EQ(mManager.LatestVersion(), "1.0.0.2") << body;
        EXPECT_EQ(mManager.UpdatesEnglish().Size(), 2) << body;
    }

    // A valid body again clears the error word.
    PublishInfo(Newer);
    Check();
    EXPECT_EQ(mManager.LastErrorWord(), "");
}

// Only a server that the trusted authority vouches for, over https, answered
// directly, counts.
TEST_F(SoftwareUpdateCheckTest, OnlyVerifiedHttpsWithoutRedirectsIsAccepted)
{
    PublishInfo(Newer);
    const std::string port = mRelease.BaseUrl().substr(mRelease.BaseUrl().rfind(':'));
    const std::string trusted = ReleaseServer::TrustedAuthority() + "/ca.pem";
    struct Case
    {
        std::string url;
        std::string authority;
    } cases[] = {
        {mRelease.BaseUrl() + "/redirect", trusted},
        {"http://127.0.0.1" + port, trusted},
        {mRelease.BaseUrl(), ReleaseServer::OtherAuthority() + "/ca.pem"},
        {"https://localhost" + port, trusted},
    };
    // Each case changes one thing from the working setup: a redirecting path, plain http, an
    // authority that did not sign the server, or a host name in place of the address.
    for (const Case& test : cases) {
        setenv("PARLON_UPDATE_SERVER_URL", test.url.c_str(), 1);
        setenv("PARLON_UPDATE_CA_BUNDLE", test.authority.c_str(), 1);
        Check();
        EXPECT_EQ(mManager.LastErrorWord(), "SoftwareUpdateCheckFailed") << test.url;
        EXPECT_FALSE(mManager.HasUpdate()) << test.url;
    }
}

// A server that accepts connections and answers none until it is told to
// close them: a check against it runs until then.
class StalledServer
{
public:
    StalledServer()
    {
        // The thread starts in the body, after every member, mListener and mMutex included, has
        // been constructed.
        mThread = std::thread([this] { Serve(); });
    }
    ~StalledServer()
    {
        // Shutting down the listening socket makes the blocked accept4 fail and ends Serve, so
        // join returns; the accepted sockets are closed only after the join, so none can be added
        // meanwhile.
        shutdown(mListener.Handle(), SHUT_RDWR);
        mThread.join();
        CloseConnections();
    }

    int Port() const { return mListener.Port(); }
    int Accepted()
    {
        std::lock_guard lock(mMutex);
        return mAccepted;
    }
    // Closing the accepted sockets is what lets a stalled check end.
    void CloseConnections()
    {
        std::lock_guard lock(mMutex);
        for (int connection : mConnections)
            close(connection);
        mConnections.clear();
    }

private:
    void Serve()
    {
        // The loop stops at the first accept4 failure.
        for (int connection; (connection = accept4(mListener.Handle(), nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            std::lock_guard lock(mMutex);
            ++mAccepted;
            mConnections.push_back(connection);
        }
    }

    LoopbackListener mListener{16};
    std::thread mThread;
    std::mutex mMutex;
    int mAccepted = 0;
    std::vector<int> mConnections;
};

// While a check waits for a server that does not answer, a second request
// starts nothing: each pair of calls makes exactly one check, one connection.
TEST_F(SoftwareUpdateCheckTest, RequestsDuringACheckAreDropped)
{
    StalledServer stalled;
    ASSERT_GT(stalled.Port(), 0);
    setenv("PARLON_UPDATE_SERVER_URL", ("https://127.0.0.1:" + std::to_string(stalled.Port())).c_str(), 1);
    const int rounds = 3;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE(round);
        mManager.CheckForUpdates();
        // This waits up to 2000 × 10 ms = 20 s for this round's connection.
        for (int wait = 0; wait < 2000 && stalled.Accepted() < round; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(stalled.Accepted(), round);
        // The second call must return at once: Finished is still round - 1, so it neither waited
        // for the running check nor signalled.
        mManager.CheckForUpdates();
        EXPECT_EQ(Finished(), round - 1) << "the second call waited for the first check";
        // Closing the connection ends the stalled check, which then signals; the wait below needs
        // that signal.
        stalled.CloseConnections();
        std::unique_lock lock(mMutex);
        ASSERT_TRUE(mChanged.wait_for(lock, std::chrono::seconds(60), [&] { return mFinished >= round; }));
    }
    mManager.Shutdown();
    // Three rounds give exactly three signals and three connections, so the dropped second calls
    // started no check.
    EXPECT_EQ(Finished(), rounds);
    EXPECT_EQ(stalled.Accepted(), rounds);
}

TEST_F(SoftwareUpdateCheckTest, ShutdownEndsAStalledCheckAtOnce)
{
    // A server that accepts and never answers: shutdown must not wait for
    // the check's time-out.
    ChildProcess silent({"python3", "-c",
                         "import socket,time\ns=socket.socket()\ns.bind(('127.0.0.1',0))\ns.listen()\n"
                         "print(s.getsockname()[1],flush=True)\nc=s.accept()\ntime.sleep(120)"});
    const std::string port = silent.ReadLine();
    ASSERT_FALSE(port.empty());
    setenv("PARLON_UPDATE_SERVER_URL", ("https://127.0.0.1:" + port).c_str(), 1);
    mManager.CheckForUpdates();
    // 200 ms gives the check time to connect to the silent server.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = std::chrono::steady_clock::now();
    mManager.Shutdown();
    // 8 s is far below the child's 120 s sleep, so only Shutdown can end the check this soon.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_EQ(mManager.LastErrorWord(), "SoftwareUpdateCheckFailed");
    // The refused call emits no signal, so the count stays at 1.
    mManager.CheckForUpdates(); // refused after shutdown
    EXPECT_EQ(Finished(), 1);
}

} // namespace
