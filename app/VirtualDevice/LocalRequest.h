#pragma once

#include <app/VirtualDevice/WebRequest.h>

#include <string_view>

namespace VirtualDevice {

// Whether a management request comes from a program on this machine rather
// than from a remote peer or a web page. A page in a local browser reaches
// loopback too: it gives itself away by its Origin header, by a Host name
// that DNS rebinding pointed here, or by a body it may only send as a form or
// plain text without asking first.
class LocalRequest
{
public:
    [[nodiscard]] static bool Accepts(const WebRequest& request);

    // 127.0.0.0/8 as dotted text.
    [[nodiscard]] static bool IsLoopbackPeer(std::string_view address);
    // "127.0.0.1", "localhost" or "[::1]", each with or without a port.
    [[nodiscard]] static bool IsLoopbackHost(std::string_view host);
    // "application/json", parameters such as a charset allowed.
    [[nodiscard]] static bool IsJsonType(std::string_view contentType);
};

} // namespace VirtualDevice
