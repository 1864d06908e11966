/*
 * Each run splits the input into three lines and a body and builds a GET request from the loopback
 * address. It first checks LocalRequest's host test against a plain regular expression and its
 * acceptance against the body's content type, then sends the request through one static WebServer.
 * That server has "Device" and "/" registered to the same ReadingTarget, whose Entry checks what
 * the connection hands it and answers. The server, target and regex are built on the first run and
 * shared by all later ones.
 */
#include <app/VirtualDevice/LocalRequest.h>
#include <app/VirtualDevice/WebConnection.h>
#include <app/VirtualDevice/WebServer.h>

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>

// Feeds one request (target, Host and Content-Type lines, then the body) to
// the web server's routing, whose target reads every kind of query variable
// and the body, and asks whether a management request would be taken.

using namespace VirtualDevice;

static void Require(bool condition)
{
    if (!condition)
        std::abort();
}

namespace {

// Each getter is asked for a known range, and any value it reports as found must lie in that
// range.
struct ReadingTarget final : WebInterface
{
    bool Entry(WebConnection* connection, JVector<WebString>& segments) override
    {
        Require(segments.Size() >= 1);
        for (const WebString& segment : segments)
            Require(segment.Size() > 0 && segment.View().find('/') == std::string_view::npos);
        // A token that is found must end in a terminator right after WebToken::Length bytes.
        if (connection->GetToken())
            Require(connection->Token().Data()[WebToken::Length] == '\0');
        int index = -1;
        if (connection->GetChannelParam(index))
            Require(index >= 0 && index < 64);
        int number = 0;
        if (connection->GetNumberParam("N", -5, 5, number))
            Require(number >= -5 && number <= 5);
        JString text;
        if (connection->GetStringParam("Name", text))
            Require(text.ByteCount() > 0 && text.ByteCount() <= 255);
        nlohmann::json body;
        if (connection->ParseJson(body))
            connection->ResponseJson(body);
        else
            connection->ResponseError(WebErrno(segments.Size()));
        // The result alternates with the segment count, e.g. three segments give false, so the
        // server meets both answers from Entry.
        return segments.Size() % 2 == 0;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static WebServer server;
    static ReadingTarget target;
    // The comma expression registers both prefixes once, when the static is first set.
    static bool registered =
        (server.RegisterInterface("Device", &target), server.RegisterInterface("/", &target), true);
    (void)registered;

    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Takes the text up to the next newline and drops it along with the newline. With no newline
    // left it takes the rest, so later lines come out empty, e.g. "/a\nh" gives target "/a", host
    // "h", an empty content type and an empty body.
    auto line = [&input] {
        size_t newline = input.find('\n');
        std::string_view text = input.substr(0, newline);
        input.remove_prefix(newline == std::string_view::npos ? input.size() : newline + 1);
        return std::string(text);
    };
    WebRequest request;
    request.method = "GET";
    request.target = line();
    request.host = line();
    request.contentType = line();
    request.body = std::string(input);
    request.hasBody = !request.body.empty();
    request.peerAddress = "127.0.0.1";
    static const std::regex LoopbackHost(
        R"((127\.0\.0\.1|[Ll][Oo][Cc][Aa][Ll][Hh][Oo][Ss][Tt]|\[::1\])(:[0-9]{1,5})?)");
    Require(LocalRequest::IsLoopbackHost(request.host) == std::regex_match(request.host, LoopbackHost));
    if (LocalRequest::Accepts(request))
        Require(request.body.empty() || LocalRequest::IsJsonType(request.contentType));
    (void)server.TakesBody(request);
    WebReply reply;
    server.HandleRequest(request, reply);
    Require(reply.kind == WebReply::Kind::Text || reply.kind == WebReply::Kind::File);
    Require(reply.status == 200 || reply.status == 404 || reply.status == 500);
    return 0;
}
