#pragma once

#include <app/VirtualDevice/WebErrno.h>
#include <app/VirtualDevice/WebRequest.h>
#include <app/VirtualDevice/WebToken.h>

#include <corekit/JString.h>

#include <nlohmann/json.hpp>

namespace VirtualDevice {

// One request while it is handled: its parameters and the answer to it.
class WebConnection
{
public:
    WebConnection(const WebRequest& request, WebReply& reply) : mRequest(request), mReply(reply) {}

    WebConnectionId Id() const { return mRequest.connection; }
    const WebRequest& Request() const { return mRequest; }
    // The peer's IPv4 address as dotted text.
    const std::string& RemoteAddress() const { return mRequest.peerAddress; }

    void ResponseOK();
    // Status 500 with {"Error":[...]} holding the code's three texts.
    void ResponseError(WebErrno code);
    // Status 200 with the compact JSON text of the value; text that is not
    // valid UTF-8 is written with replacement characters.
    void ResponseJson(const nlohmann::json& value);
    void ServeFile(const char* path);
    // The WebSocket serves the login of the token read, when one was.
    void ConvertToWebSocket();

    // The whole body as JSON; the value is left as it was when it does not parse.
    [[nodiscard]] bool ParseJson(nlohmann::json& value) const;
    // The "Token" variable when it decodes to exactly 16 bytes.
    [[nodiscard]] bool GetToken();
    const WebToken& Token() const { return mToken; }
    // "Channel" within 1..MaxChannels, given back 0-based.
    [[nodiscard]] bool GetChannelParam(int& index) const;
    [[nodiscard]] bool GetNumberParam(const char* name, int min, int max, int& value) const;
    // Fails when missing, empty or longer than 255 bytes.
    [[nodiscard]] bool GetStringParam(const char* name, JString& value) const;

    static constexpr const char* JsonContentType = "application/json;charset=utf-8";

private:
    void Reply(int status, const char* contentType, std::string body);

    const WebRequest& mRequest;
    WebReply& mReply;
    WebToken mToken;
    bool mTokenRead = false;
};

} // namespace VirtualDevice
