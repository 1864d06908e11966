#pragma once

#include <app/VirtualDevice/WebInterface.h>

#include <optional>
#include <string>
#include <string_view>

namespace VirtualDevice {

// One complete HTTP request as the server hands it to routing, free of any
// socket so that routing and the parameter readers can run on plain bytes.
struct WebRequest
{
    WebConnectionId connection = 0;
    std::string method;
    std::string target; // path and query as sent
    std::string host;   // the Host header; empty when there is none
    std::optional<std::string> origin;
    std::string contentType;
    // The request carried a body; only a target that takes one gets it in body.
    bool hasBody = false;
    std::string body;
    std::string peerAddress; // dotted IPv4 text; empty when the peer is not IPv4

    std::string_view Path() const;
    std::string_view Query() const;

    // The query variable's value, "+" read as a blank and "%" with two hex
    // digits as that byte. Fails when the variable is missing, malformed, or
    // its value and a terminating NUL do not fit bufferSize bytes.
    [[nodiscard]] bool GetVariable(std::string_view name, size_t bufferSize, std::string& value) const;

    // Percent-decoding as above; false on a "%" without two hex digits.
    [[nodiscard]] static bool UrlDecode(std::string_view text, bool plusIsBlank, std::string& decoded);
};

// The answer a request gets, filled by routing and sent by the server.
struct WebReply
{
    enum class Kind
    {
        None,
        Text,
        File,
        Upgrade,
    };

    WebReply() = default;
    WebReply(const WebReply&) = delete;
    WebReply& operator=(const WebReply&) = delete;
    ~WebReply();

    // Takes over an open file, closing the one held before.
    void SetFile(int descriptor, uint64_t size, std::string type);
    // Hands the open file to the sender, which closes it.
    int TakeFile();

    Kind kind = Kind::None;
    int status = 0;
    std::string contentType; // no Content-Type header when empty
    std::string body;
    uint64_t fileSize = 0;
    // For an upgrade: the login whose token opened the WebSocket; empty for none.
    std::string login;

private:
    int mFile = -1;
};

} // namespace VirtualDevice
