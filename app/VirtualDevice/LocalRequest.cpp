/*
 * Decides whether a management request came from a local program by checking the TCP peer, the
 * Origin header, the Host header and the body's content type. Accepts requires every check to
 * pass. The helpers are pure string tests and keep no state.
 */
#include <app/VirtualDevice/LocalRequest.h>

#include <arpa/inet.h>
#include <strings.h>

#include <string>

namespace VirtualDevice {

static bool EqualsIgnoringCase(std::string_view text, std::string_view expected)
{
    return text.size() == expected.size() && strncasecmp(text.data(), expected.data(), text.size()) == 0;
}

static std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool LocalRequest::Accepts(const WebRequest& request)
{
    // A declared but empty body still needs a JSON type, so sending zero bytes does not skip the
    // content-type check.
    const bool carriesBody = request.hasBody || !request.body.empty();
    return IsLoopbackPeer(request.peerAddress) && !request.origin && IsLoopbackHost(request.host) &&
           (!carriesBody || IsJsonType(request.contentType));
}

bool LocalRequest::IsLoopbackPeer(std::string_view address)
{
    in_addr parsed{};
    // Only dotted IPv4 parses; an IPv6 text such as "::1" fails inet_pton for AF_INET and is
    // refused. The top octet, taken after ntohl, must be 127.
    return inet_pton(AF_INET, std::string(address).c_str(), &parsed) == 1 &&
           (ntohl(parsed.s_addr) >> 24) == 127;
}

bool LocalRequest::IsLoopbackHost(std::string_view host)
{
    std::string_view name = host;
    size_t colon = host.rfind(':');
    // A colon counts as a port separator only if no "]" follows it. "[::1]" therefore keeps its
    // colons, while "[::1]:80" splits at the last one.
    if (colon != std::string_view::npos && host.find(']', colon) == std::string_view::npos) {
        std::string_view port = host.substr(colon + 1);
        // The port must be one to five digits; its value is not range-checked.
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        name = host.substr(0, colon);
    }
    return name == "127.0.0.1" || name == "[::1]" || EqualsIgnoringCase(name, "localhost");
}

bool LocalRequest::IsJsonType(std::string_view contentType)
{
    // Parameters after ";" are dropped and blanks are trimmed, so " application/JSON ;
    // charset=utf-8" matches.
    return EqualsIgnoringCase(Trimmed(contentType.substr(0, contentType.find(';'))), "application/json");
}

} // namespace VirtualDevice
