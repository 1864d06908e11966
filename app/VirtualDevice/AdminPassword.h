#pragma once

#include <corekit/JString.h>

namespace VirtualDevice {

// The initial administrator password that a store writes into its default
// account, in the stored form (the MD5 digest as 32 upper-case hexadecimal
// digits). It has no built-in value: unless a caller sets one, it is the
// digest of the password in PARLON_VD_ADMIN_PASSWORD, or, without that, of a
// random password made when the first default account is written and printed
// once on the standard error. Only the digest is kept.
class AdminPassword
{
public:
    static constexpr const char* EnvironmentVariable = "PARLON_VD_ADMIN_PASSWORD";

    // For the default accounts written after the call.
    static void Set(const JString& digest);
    // Empty when no password could be made.
    static JString Digest();

    // The stored form of a typed password.
    static JString DigestOf(const JString& password);
    // Upper-case hexadecimal digits of that many bytes from the system's
    // cryptographically secure source; empty when it fails.
    static JString RandomHex(int bytes);
};

} // namespace VirtualDevice
