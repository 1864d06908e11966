/*
 * Fills the WebReply for one request and reads that request's parameters. Each Response method
 * goes through Reply, which closes any file a previous ServeFile left in the reply, so the last
 * answer given is the one sent. GetToken keeps the token in the connection, and ConvertToWebSocket
 * later ties the socket to that login.
 */
#include <app/VirtualDevice/MaxChannels.h>
#include <app/VirtualDevice/StaticFiles.h>
#include <app/VirtualDevice/WebConnection.h>

#include <climits>
#include <unistd.h>

namespace VirtualDevice {

void WebConnection::Reply(int status, const char* contentType, std::string body)
{
    // A descriptor of 0 or more left by ServeFile is closed before the reply becomes text.
    if (int file = mReply.TakeFile(); file >= 0)
        close(file);
    mReply.kind = WebReply::Kind::Text;
    mReply.status = status;
    mReply.contentType = contentType;
    mReply.body = std::move(body);
}

void WebConnection::ResponseOK()
{
    Reply(200, "", std::string());
}

void WebConnection::ResponseError(WebErrno code)
{
    // An unknown code falls back to row 0, which is empty, giving {"Error":[]}; the rows hold
    // quoted strings, so the body is valid JSON.
    const char* texts = code >= 0 && code < WebErrnoCount ? ErrorText[code] : ErrorText[0];
    Reply(500, JsonContentType, std::string("{\"Error\":[") + texts + "]}");
}

void WebConnection::ResponseJson(const nlohmann::json& value)
{
    Reply(200, JsonContentType, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void WebConnection::ServeFile(const char* path)
{
    StaticFiles::ServeFile(path, mReply);
}

void WebConnection::ConvertToWebSocket()
{
    Reply(101, "", std::string());
    // Set after Reply, which always resets the kind to Text.
    mReply.kind = WebReply::Kind::Upgrade;
    // Without a token read, the login is empty, and WebLoop's OpenedWebSocket enters no login for
    // it, so the socket keeps no place.
    mReply.login = mTokenRead ? std::string(mToken.Data(), WebToken::Length) : std::string();
}

bool WebConnection::ParseJson(nlohmann::json& value) const
{
    // NOTE: the JSON reader stops at a NUL byte, which no JSON text holds.
    if (mRequest.body.find('\0') != std::string::npos)
        return false;
    // With exceptions off, a parse error yields a discarded value instead of throwing.
    auto parsed = nlohmann::json::parse(mRequest.body, nullptr, false);
    if (parsed.is_discarded())
        return false;
    value = std::move(parsed);
    return true;
}

bool WebConnection::GetToken()
{
    std::string value;
    // The limit of Length + 1 lets a value that is too long reach the size check and fail there.
    if (!mRequest.GetVariable("Token", WebToken::Length + 1, value) || value.size() != WebToken::Length)
        return false;
    value.copy(mToken.Data(), WebToken::Length);
    // Set only after a full token is copied, so ConvertToWebSocket never uses a partial token.
    mTokenRead = true;
    return true;
}

// Like atoi: optional white space and sign, then the leading digits; no
// digits read as 0. Values beyond int saturate instead of overflowing.
static int ReadInteger(const std::string& text)
{
    size_t i = 0;
    // Skips the space and the characters tab through carriage return, as isspace does in the C
    // locale.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + (text[i] - '0');
        // The check after each digit keeps the number far inside long long; "-2147483648" reaches
        // 2147483648 and returns INT_MIN.
        if (number > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return int(negative ? -number : number);
}

bool WebConnection::GetNumberParam(const char* name, int min, int max, int& value) const
{
    std::string text;
    if (!mRequest.GetVariable(name, 32, text))
        return false;
    // "12abc" reads as 12, and "abc" reads as 0, which passes when min is 0 or less.
    value = ReadInteger(text);
    return value >= min && value <= max;
}

bool WebConnection::GetChannelParam(int& index) const
{
    int channel = 0;
    if (!GetNumberParam("Channel", 1, MaxChannels, channel))
        return false;
    // Channel 1 gives index 0.
    index = channel - 1;
    return true;
}

bool WebConnection::GetStringParam(const char* name, JString& value) const
{
    std::string text;
    // A present but empty value is refused like a missing one.
    if (!mRequest.GetVariable(name, 256, text) || text.empty())
        return false;
    value = JString(std::move(text));
    return true;
}

} // namespace VirtualDevice
