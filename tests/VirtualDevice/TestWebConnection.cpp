/*
 * Tests WebConnection's parsing and answers on an in-memory request and reply, with no socket
 * involved. Request builds a target of the form /Device/Op?query with an optional body and wraps
 * both in a WebConnection. Each test reads a parameter or writes an answer and checks the result
 * against a table of cases.
 */
#include <app/VirtualDevice/WebConnection.h>

#include <gtest/gtest.h>

#include <climits>

using namespace VirtualDevice;
using nlohmann::json;

namespace {

struct Request
{
    explicit Request(std::string query, std::string body = {})
    {
        request.target = "/Device/Op?" + query;
        request.body = std::move(body);
    }
    WebRequest request;
    WebReply reply;
    // Declared after request and reply, so both exist before the connection that refers to them is
    // constructed.
    WebConnection connection{request, reply};
};

} // namespace

TEST(WebConnection, ReadsTheToken)
{
    struct Case
    {
        const char* query;
        bool read;
        const char* token;
    } cases[] = {
        {"Token=0123456789abcdef", true, "0123456789abcdef"},
        {"ID=x&Token=0123456789abcdef&Channel=2", true, "0123456789abcdef"},
        {"Token=0123456789abcde", false, nullptr},
        {"Token=0123456789abcdef0", false, nullptr},
        {"Token=%41123456789abcdef", true, "A123456789abcdef"},
        {"Token=+123456789abcdef", true, " 123456789abcdef"},
        {"Token=%4", false, nullptr},
        {"Token=%zz23456789abcdef", false, nullptr},
        {"token=0123456789abcdef", false, nullptr},
        {"XToken=0123456789abcdef", false, nullptr},
        {"Token", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        Request r(c.query);
        ASSERT_EQ(r.connection.GetToken(), c.read);
        if (c.read) {
            EXPECT_EQ(std::string(r.connection.Token().Data(), 16), c.token);
        }
    }
    // The raw value is 17 characters, but it decodes to 14 plus one, which is 15 bytes, so it is
    // refused.
    EXPECT_FALSE(Request("Token=0123456789abcd%41").connection.GetToken());
    // The raw value is 16 characters, but it decodes to 14 bytes, so the decoded length is the one
    // checked.
    Request shortByEscapes("Token=%41123456789abcd");
    EXPECT_FALSE(shortByEscapes.connection.GetToken());
}

TEST(WebConnection, ReadsTheChannel)
{
    struct Case
    {
        const char* query;
        bool read;
        int index;
    } cases[] = {
        {"Channel=1", true, 0},   {"Channel=64", true, 63},
        {"Channel=7x", true, 6},  {"Channel=+5", true, 4},
        {"Channel=0", false, 0},  {"Channel=65", false, 0},
        {"Channel=", false, 0},   {"Other=3", false, 0},
        {"Channel=-1", false, 0}, {"Channel=99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        int index = -100;
        EXPECT_EQ(Request(c.query).connection.GetChannelParam(index), c.read);
        if (c.read) {
            EXPECT_EQ(index, c.index);
        }
    }
}

TEST(WebConnection, ReadsNumbersLikeAtoi)
{
    struct Case
    {
        const char* query;
        bool read;
        int value;
    } cases[] = {
        {"N=12", true, 12},
        {"N=-3", true, -3},
        {"N=abc", true, 0},
        {"N=", true, 0},
        {"N=%2012", true, 12},
        {"N=101", false, 101},
        {"N=-11", false, -11},
        {"N=1234567890123456789012345678901", false, INT_MAX},
        {"N=12345678901234567890123456789012", false, -100},
        {"M=1", false, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        int value = -100;
        EXPECT_EQ(Request(c.query).connection.GetNumberParam("N", -10, 100, value), c.read);
        EXPECT_EQ(value, c.value);
    }
}

TEST(WebConnection, ReadsTextsOfAtMost255Bytes)
{
    JString value;
    // A text is accepted from 1 to 255 bytes; 256 bytes or an empty value is refused.
    EXPECT_TRUE(Request("Name=" + std::string(255, 'a')).connection.GetStringParam("Name", value));
    EXPECT_EQ(value.ByteCount(), 255);
    EXPECT_FALSE(Request("Name=" + std::string(256, 'a')).connection.GetStringParam("Name", value));
    EXPECT_FALSE(Request("Name=").connection.GetStringParam("Name", value));
    EXPECT_FALSE(Request("Other=x").connection.GetStringParam("Name", value));
    // Decoding turns + into a space, %2F into a slash and %25 into a percent sign.
    EXPECT_TRUE(Request("Name=a+b%2Fc%25").connection.GetStringParam("Name", value));
    EXPECT_EQ(value, "a b/c%");
}

TEST(WebConnection, ErrorAnswerBodies)
{
    struct Case
    {
        WebErrno code;
        const char* body;
    } cases[] = {
        {0, R"({"Error":[]})"},
        {11, R"({"Error":["Not logged in", "未登录", "未登錄"]})"},
        {13, R"({"Error":["User limit reached", "已达到最大登录用户数", "已達到最大用戶數"]})"},
        {18, R"({"Error":["Port is already occupied", "端口已被占用", "端口已被占用"]})"},
        {19, R"({"Error":[]})"},
        {-1, R"({"Error":[]})"},
    };
    for (const Case& c : cases) {
        Request r("");
        r.connection.ResponseError(c.code);
        EXPECT_EQ(r.reply.kind, WebReply::Kind::Text);
        EXPECT_EQ(r.reply.status, 500);
        EXPECT_EQ(r.reply.contentType, "application/json;charset=utf-8");
        EXPECT_EQ(r.reply.body, c.body);
    }
    // Every code from 1 below WebErrnoCount carries three texts.
    for (int code = 1; code < WebErrnoCount; ++code) {
        Request r("");
        r.connection.ResponseError(code);
        json parsed = json::parse(r.reply.body);
        EXPECT_EQ(parsed["Error"].size(), 3u) << code;
    }
}

TEST(WebConnection, JsonAnswersAreCompactAndSafe)
{
    Request r("");
    // Keys come out sorted and compact, and percent sequences in values pass through literally.
    r.connection.ResponseJson(json{{"b", "100% %s %n"}, {"a", 1}});
    EXPECT_EQ(r.reply.status, 200);
    EXPECT_EQ(r.reply.body, R"({"a":1,"b":"100% %s %n"})");

    Request invalid("");
    invalid.connection.ResponseJson(json{{"Name", std::string("dev\xff\xfe")}});
    // Each invalid UTF-8 byte is replaced by the three-byte replacement character, so the answer
    // stays valid JSON.
    EXPECT_EQ(invalid.reply.body, "{\"Name\":\"dev\xEF\xBF\xBD\xEF\xBF\xBD\"}");

    Request ok("");
    ok.connection.ResponseOK();
    EXPECT_EQ(ok.reply.status, 200);
    EXPECT_TRUE(ok.reply.body.empty());
    // ResponseOK sends 200 with no body and no content type.
    EXPECT_TRUE(ok.reply.contentType.empty());
}

TEST(WebConnection, ParsesExactlyTheBody)
{
    json value = 5;
    EXPECT_TRUE(Request("", R"({"UserName":"admin"})").connection.ParseJson(value));
    EXPECT_EQ(value["UserName"], "admin");
    value = 5;
    EXPECT_FALSE(Request("", "{\"a\":1").connection.ParseJson(value));
    EXPECT_EQ(value, 5);
    // The body is five bytes with a NUL in the middle. Bytes after the first value are refused,
    // and on any failure value keeps its 5.
    EXPECT_FALSE(Request("", std::string("{}\0{}", 5)).connection.ParseJson(value));
    EXPECT_FALSE(Request("", "").connection.ParseJson(value));
    EXPECT_EQ(value, 5);
}
