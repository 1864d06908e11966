#pragma once

#include <corekit/JString.h>

// Saved device passwords never reach a file in clear. They are sealed with
// AES-256-GCM under a random key of this user, kept in the file "DeviceKey"
// (mode 0600) in the configuration folder, and written as "enc1:" followed by
// base64 of nonce, ciphertext and tag.
namespace PasswordProtection {

// Empty stays empty. Fails when the key cannot be read or made.
[[nodiscard]] bool Protect(const JString& password, JString& result);

// Opens the sealed form; any other text is a clear-text password from an
// older file and comes back as it is. Fails when a sealed text does not open.
[[nodiscard]] bool Unprotect(const JString& text, JString& result);

bool IsProtected(const JString& text);

// Where the key lives.
JString KeyFilePath();

} // namespace PasswordProtection
