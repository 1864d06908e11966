/*
 * Checks the LocalRequest rules that decide whether an HTTP request comes from a program on this
 * machine: the Host header has to name the loopback address, any body has to be typed as JSON, no
 * Origin header may be present, and the peer has to be a loopback address. Each rule is tested
 * alone and then through Accepts on a request that differs from an accepted baseline in one field.
 */
#include <app/VirtualDevice/LocalRequest.h>

#include <gtest/gtest.h>

using namespace VirtualDevice;

namespace {

// Baseline request that passes every check; each case below changes one field of it.
WebRequest FromProgram()
{
    WebRequest request;
    request.method = "POST";
    request.target = "/VirtualDevice/Create";
    request.host = "127.0.0.1:8080";
    request.contentType = "application/json";
    request.hasBody = true;
    request.body = R"({"Name":"A"})";
    request.peerAddress = "127.0.0.1";
    return request;
}

} // namespace

TEST(LocalRequest, TakesHostNamesOfThisMachineOnly)
{
    struct Case
    {
        const char* host;
        bool accepted;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.0.0.1:80", true},
        {"localhost", true},
        {"LocalHost:65535", true},
        {"[::1]", true},
        {"[::1]:8080", true},
        {"", false},
        {"evil.example", false},
        {"evil.example:80", false},
        {"127.0.0.1.evil.example", false},
        {"localhost.evil.example", false},
        {"127.0.0.2", false},
        {"127.0.0.1:", false},
        {"127.0.0.1:80x", false},
        {"127.0.0.1:123456", false},
        {"::1", false},
        {"[::1]x", false},
        {"localhost:80:80", false},
    };
    for (const Case& test : cases)
        EXPECT_EQ(LocalRequest::IsLoopbackHost(test.host), test.accepted) << test.host;
}

TEST(LocalRequest, TakesJsonBodiesOnly)
{
    struct Case
    {
        const char* type;
        bool accepted;
    } cases[] = {
        {"application/json", true},
        {"Application/JSON", true},
        {"application/json; charset=utf-8", true},
        {"application/json;charset=UTF-8", true},
        {" application/json ", true},
        {"", false},
        {"text/plain", false},
        {"application/x-www-form-urlencoded", false},
        {"multipart/form-data; boundary=x", false},
        {"application/jsonp", false},
        {"text/plain; application/json", false},
    };
    // The media type before any semicolon is trimmed and compared without regard to case, so
    // parameters are allowed, while application/jsonp and a JSON type placed after another type
    // are not.
    for (const Case& test : cases)
        EXPECT_EQ(LocalRequest::IsJsonType(test.type), test.accepted) << test.type;
}

// What a page in a browser on this machine cannot avoid sending gives it away.
TEST(LocalRequest, RefusesWhatAWebPageSends)
{
    EXPECT_TRUE(LocalRequest::Accepts(FromProgram()));

    WebRequest withOrigin = FromProgram();
    withOrigin.origin = "http://evil.example";
    EXPECT_FALSE(LocalRequest::Accepts(withOrigin));
    withOrigin.origin = "";
    EXPECT_FALSE(LocalRequest::Accepts(withOrigin)) << "an empty Origin header is still one";

    WebRequest rebound = FromProgram();
    rebound.host = "evil.example:8080";
    EXPECT_FALSE(LocalRequest::Accepts(rebound));

    WebRequest form = FromProgram();
    form.contentType = "text/plain";
    EXPECT_FALSE(LocalRequest::Accepts(form));
    form.body.clear(); // a body that was discarded unread still counts
    EXPECT_FALSE(LocalRequest::Accepts(form));
    form.hasBody = false;
    EXPECT_TRUE(LocalRequest::Accepts(form)) << "a request without a body needs no type";

    for (const char* peer : {"192.0.2.7", "10.0.0.1", "", "128.0.0.1"}) {
        WebRequest remote = FromProgram();
        remote.peerAddress = peer;
        EXPECT_FALSE(LocalRequest::Accepts(remote)) << peer;
    }
    WebRequest otherLoopback = FromProgram();
    otherLoopback.peerAddress = "127.0.0.2";
    EXPECT_TRUE(LocalRequest::Accepts(otherLoopback));
}
