#pragma once

#include <corekit/JString.h>

// The forms of the network addresses the operator types. A device given a
// malformed address may drop off the network for good, so a settings page
// sends only these.
namespace AddressText {

// Four decimal numbers 0 to 255 joined by dots, as inet_pton reads IPv4.
bool IsIPv4(const JString& text);
// Six pairs of hexadecimal digits joined by ':' (or all by '-').
bool IsMac(const JString& text);

} // namespace AddressText
