/*
 * Runs HttpClient against a python3 peer that each fixture starts as a child process and that
 * serves loopback routes such as /echo, /stall and /status. SetUp reads the peer's port from its
 * first output line, and Url turns a path into a full request address. The tests cover the headers
 * the client adds, connection reuse, error statuses, failures, Abort with Resume, a lent cancel
 * flag, connect and stall limits, and body-size limits. Abort leaves the client refusing every
 * Send until Resume is called; a lent flag does not.
 */
#include <app/device/HttpClient.h>

#include "support/ChildProcess.h"
#include "support/ShortTimeouts.h"
#include "support/UnansweredPort.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <tuple>

namespace {

class HttpClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // This blocks until the peer prints its first line. mPeer is declared first, so it is
        // already running when the fixture reaches SetUp.
        mPort = mPeer.ReadLine();
        ASSERT_FALSE(mPort.empty()) << "the python3 peer did not start";
    }

    JString Url(const char* path) const { return JString("http://127.0.0.1:") + mPort.c_str() + path; }

    ChildProcess mPeer{{"python3", "tests/device/http_peer.py"}};
    std::string mPort;
    HttpClient mClient;
};

TEST_F(HttpClientTest, GetAndPostAddNoHeadersOfTheirOwn)
{
    HttpRequest get;
    get.Url = Url("/echo");
    auto response = mClient.Send(get);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Status, 200);
    // The name is asked in mixed case, and the peer's header must still be found.
    EXPECT_EQ(response->Header("x-ECHO"), "yes");
    auto echo = nlohmann::json::parse(response->Body);
    EXPECT_EQ(echo["method"], "GET");
    // The peer reports the header names it received. Only host is expected here, so a GET must
    // carry nothing the client adds on its own.
    EXPECT_EQ(echo["headers"], nlohmann::json::array({"host"}));

    HttpRequest post;
    post.RequestMethod = HttpRequest::Method::Post;
    post.Url = Url("/echo");
    // The non-ASCII é must come back byte for byte in the echoed body, and the only header the
    // POST adds is content-length.
    post.Body = R"({"Name":"é"})";
    response = mClient.Send(post);
    ASSERT_TRUE(response);
    echo = nlohmann::json::parse(response->Body);
    EXPECT_EQ(echo["method"], "POST");
    EXPECT_EQ(echo["headers"], nlohmann::json::array({"content-length", "host"}));
    EXPECT_EQ(echo["body"], post.Body);
}

TEST_F(HttpClientTest, RequestsShareOneConnectionUnlessReuseIsOff)
{
    HttpRequest request;
    request.Url = Url("/echo");
    // The peer numbers its connections. Equal numbers for two requests in a row mean the second
    // reused the first one's connection.
    auto first = nlohmann::json::parse(mClient.Send(request)->Body)["connection"].get<int>();
    auto second = nlohmann::json::parse(mClient.Send(request)->Body)["connection"].get<int>();
    EXPECT_EQ(first, second);

    mClient.SetConnectionReuse(false);
    // With reuse off, each Send opens a connection of its own, so the numbers differ.
    auto third = nlohmann::json::parse(mClient.Send(request)->Body)["connection"].get<int>();
    auto fourth = nlohmann::json::parse(mClient.Send(request)->Body)["connection"].get<int>();
    EXPECT_NE(third, fourth);
}

TEST_F(HttpClientTest, RefusalsKeepTheirStatusAndBody)
{
    HttpRequest request;
    request.Url = Url("/status/500");
    // An HTTP error status is still a response. Only a failed exchange gives an empty result.
    auto response = mClient.Send(request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Status, 500);
    EXPECT_EQ(response->Body, "status 500");
}

TEST_F(HttpClientTest, FailuresGiveNoResponse)
{
    // The three cases are a failure during the answer from /short, a refused connect on port 1,
    // and a URL that cannot be parsed. Each ends in an empty result rather than a throw.
    HttpRequest shortBody;
    shortBody.Url = Url("/short");
    EXPECT_FALSE(mClient.Send(shortBody));

    HttpRequest closedPort;
    closedPort.Url = "http://127.0.0.1:1/echo";
    EXPECT_FALSE(mClient.Send(closedPort));

    HttpRequest badUrl;
    badUrl.Url = "not a url";
    EXPECT_FALSE(mClient.Send(badUrl));
}

TEST_F(HttpClientTest, AbortEndsAStalledTransfer)
{
    HttpRequest request;
    request.Url = Url("/stall");
    // Send runs on another thread so that this one can abort it. The 200 ms pause gives the
    // request time to reach the stalling route first.
    auto pending = std::async(std::launch::async, [&] { return mClient.Send(request); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    mClient.Abort();
    // The 30-second bound keeps a Send that never ends from hanging the whole run.
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(pending.get());

    request.Url = Url("/echo");
    // Abort stays in force after the transfer it ended: this Send fails too, and only Resume lets
    // the next one through.
    EXPECT_FALSE(mClient.Send(request));
    mClient.Resume();
    EXPECT_TRUE(mClient.Send(request));
}

// A flag the sending thread lends ends its stalled transfer as soon as it is
// set and the client woken, well before libcurl's next idle look (a second);
// once taken back, the client sends as before.
TEST_F(HttpClientTest, ALentCancelFlagEndsAStalledTransferAtOnce)
{
    std::atomic<bool> cancelled = false;
    HttpRequest request;
    request.Url = Url("/stall");
    auto pending = std::async(std::launch::async, [&] {
        // The flag is lent and taken back on the sending thread itself. Clearing it before
        // returning keeps the later Send at 141 free of it.
        mClient.SetCancel(&cancelled);
        auto response = mClient.Send(request);
        mClient.SetCancel(nullptr);
        return response;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto set = std::chrono::steady_clock::now();
    cancelled = true;
    // Wake makes the client look at the flag now rather than at its next idle check.
    mClient.Wake();
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - set).count();
    std::printf("the stalled transfer ended %.3f s after the flag\n", took);
    EXPECT_LT(took, 0.5);
    EXPECT_FALSE(pending.get());
    // Unlike Abort, the flag leaves the client unaborted, so the next Send succeeds without
    // Resume.
    EXPECT_FALSE(mClient.IsAborted());

    request.Url = Url("/echo");
    EXPECT_TRUE(mClient.Send(request));
}

// A peer that never takes the connection ends the request at the connect
// time-out, and one that stops sending after its first bytes at the stall
// limit, though neither request has a limit on its whole time.
TEST_F(HttpClientTest, APeerThatNeverAnswersOrStallsEndsTheRequestByItsOwnLimit)
{
    const ShortTimeouts shortTimeouts;
    // A Port of 0 means no unanswered port could be set up, and the test cannot run.
    const UnansweredPort unanswered;
    ASSERT_NE(unanswered.Port(), 0);
    HttpRequest never;
    never.Url = JString(unanswered.Url("/echo").c_str());
    // A TimeoutSeconds of 0 leaves the request with no overall limit, so only the connect or stall
    // limit can end it.
    never.TimeoutSeconds = 0;
    HttpRequest stalled;
    stalled.Url = Url("/stalled");
    stalled.TimeoutSeconds = 0;
    stalled.LowSpeedSeconds = 30;
    // Separate clients let the two requests run at once, and an Abort of one cannot reach the
    // other.
    HttpClient neverClient, stalledClient;
    auto neverAnswered = std::async(std::launch::async, [&] { return neverClient.Send(never); });
    auto stalledAnswer = std::async(std::launch::async, [&] { return stalledClient.Send(stalled); });
    for (auto [request, client, pending] : {std::tuple{&never, &neverClient, &neverAnswered},
                                            std::tuple{&stalled, &stalledClient, &stalledAnswer}}) {
        SCOPED_TRACE(request->Url.StdString());
        // Well beyond the shortened limits; without its limit the request
        // would wait until aborted here.
        const bool ended = pending->wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // Aborting only on a miss lets get at 171 return, instead of waiting forever on a request
        // that never ends.
        if (!ended)
            client->Abort();
        EXPECT_TRUE(ended);
        EXPECT_FALSE(pending->get());
    }
}

// A body is taken up to MaxBodyBytes and refused one byte beyond, whether
// its length is announced or only counted as it arrives, and whether it is
// kept or handed to OnBody; AnswerTooLarge tells that refusal from others.
TEST_F(HttpClientTest, BodiesBeyondTheirLimitAreRefused)
{
    // Each route serves this limit or one byte more, in sized and chunked form, kept in Body or
    // streamed. That gives 2 × 2 × 2 = 8 requests.
    constexpr uint64_t limit = 100000;
    for (const char* coding : {"sized", "chunked"}) {
        for (bool streamed : {false, true}) {
            for (uint64_t size : {limit, limit + 1}) {
                SCOPED_TRACE(testing::Message()
                             << coding << (streamed ? ", streamed, " : ", kept, ") << size);
                HttpRequest request;
                request.Url = Url(("/" + std::string(coding) + "/" + std::to_string(size)).c_str());
                request.MaxBodyBytes = limit;
                uint64_t handed = 0;
                if (streamed) {
                    // The callback only counts the bytes and returns true, so a refusal can come
                    // only from the size limit.
                    request.OnBody = [&](const char*, size_t count) {
                        handed += count;
                        return true;
                    };
                }
                auto response = mClient.Send(request);
                // Even a refused body of 100001 bytes must hand on no more than 100000, so the
                // refusal comes before the excess reaches OnBody.
                EXPECT_LE(handed, limit);
                if (size == limit) {
                    ASSERT_TRUE(response);
                    EXPECT_EQ(streamed ? handed : response->Body.size(), limit);
                    // Each Send resets AnswerTooLarge. This check follows a run of limit + 1 that
                    // left it true, so it shows the reset.
                    EXPECT_FALSE(mClient.AnswerTooLarge());
                } else {
                    EXPECT_FALSE(response);
                    EXPECT_TRUE(mClient.AnswerTooLarge());
                }
            }
        }
    }
    // Without a limit anything goes; other failures are not "too large".
    HttpRequest unlimited;
    // No MaxBodyBytes is set, and 300000 bytes, three times the earlier limit, are taken whole.
    unlimited.Url = Url("/sized/300000");
    auto response = mClient.Send(unlimited);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Body.size(), 300000u);
    HttpRequest closedPort;
    closedPort.Url = "http://127.0.0.1:1/echo";
    // The limit is 1 byte, but the connect fails first, so the failure must not be reported as too
    // large.
    closedPort.MaxBodyBytes = 1;
    EXPECT_FALSE(mClient.Send(closedPort));
    EXPECT_FALSE(mClient.AnswerTooLarge());
}

TEST(PercentEncode, EncodesEverythingButUnreservedCharacters)
{
    EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
    // é is the UTF-8 bytes C3 A9, each encoded on its own in uppercase hex. A space becomes %20,
    // not +.
    EXPECT_EQ(PercentEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(PercentEncode(""), "");
}

} // namespace
