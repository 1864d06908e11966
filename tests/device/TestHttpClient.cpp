#include <app/device/HttpClient.h>

#include "support/ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <future>
#include <thread>

namespace {

class HttpClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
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
    EXPECT_EQ(response->Header("x-ECHO"), "yes");
    auto echo = nlohmann::json::parse(response->Body);
    EXPECT_EQ(echo["method"], "GET");
    EXPECT_EQ(echo["headers"], nlohmann::json::array({"host"}));

    HttpRequest post;
    post.RequestMethod = HttpRequest::Method::Post;
    post.Url = Url("/echo");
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
    auto first = nlohmann::json::parse(mClient.Send(request)->Body)["connection"].get<int>();
    auto second = nlohmann::json::parse(mClient.Send(request)->Body)["connection"].get<int>();
    EXPECT_EQ(first, second);

    mClient.SetConnectionReuse(false);
    auto third = nlohmann::json::parse(mClient.Send(request)->Body)["connection"].get<int>();
    auto fourth = nlohmann::json::parse(mClient.Send(request)->Body)["connection"].get<int>();
    EXPECT_NE(third, fourth);
}

TEST_F(HttpClientTest, RefusalsKeepTheirStatusAndBody)
{
    HttpRequest request;
    request.Url = Url("/status/500");
    auto response = mClient.Send(request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Status, 500);
    EXPECT_EQ(response->Body, "status 500");
}

TEST_F(HttpClientTest, FailuresGiveNoResponse)
{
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
    auto pending = std::async(std::launch::async, [&] { return mClient.Send(request); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    mClient.Abort();
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(pending.get());

    request.Url = Url("/echo");
    EXPECT_FALSE(mClient.Send(request));
    mClient.Resume();
    EXPECT_TRUE(mClient.Send(request));
}

TEST(PercentEncode, EncodesEverythingButUnreservedCharacters)
{
    EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(PercentEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
    EXPECT_EQ(PercentEncode(""), "");
}

} // namespace
