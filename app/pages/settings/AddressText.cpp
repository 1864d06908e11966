/*
 * Checks operator-typed text against two address forms: IPv4 through inet_pton, and MAC by its
 * length and by a check of each position.
 */
#include <app/pages/settings/AddressText.h>

#include <arpa/inet.h>

#include <cctype>

namespace AddressText {

bool IsIPv4(const JString& text)
{
    // inet_pton stops at a zero byte; what follows one is not an address.
    if (text.StdString().find('\0') != std::string::npos)
        return false;
    in_addr address{};
    return inet_pton(AF_INET, text.Data(), &address) == 1;
}

bool IsMac(const JString& text)
{
    const std::string& bytes = text.StdString();
    constexpr size_t Length = 17;
    // Example: "00:1a:2B:3c:4d:5e" has 17 bytes and ':' at index 2, and every later place where at
    // % 3 == 2 must hold that same byte, so text that mixes ':' and '-' fails.
    if (bytes.size() != Length || (bytes[2] != ':' && bytes[2] != '-'))
        return false;
    const char separator = bytes[2];
    for (size_t at = 0; at < Length; ++at) {
        const bool separatorPlace = at % 3 == 2;
        if (separatorPlace ? bytes[at] != separator : !std::isxdigit(static_cast<unsigned char>(bytes[at])))
            return false;
    }
    return true;
}

} // namespace AddressText
