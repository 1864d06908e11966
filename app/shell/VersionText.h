#pragma once

#include <corekit/JString.h>

#include <cstdint>
#include <vector>

// The running program's own version.
inline constexpr const char* Version = "1.0.0.1";

// The pieces of a dotted version text; empty when the text is invalid: an
// empty piece, anything but ASCII digits, or a piece beyond 32-bit signed
// range. A single '.' at the very end is allowed.
std::vector<int32_t> VersionParts(const JString& text);

// True when both texts are valid and release is greater than current, the
// shorter list taken as extended with zeros.
bool IsNewerVersion(const JString& release, const JString& current);
