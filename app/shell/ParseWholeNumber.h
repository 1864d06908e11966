#pragma once

#include <corekit/JString.h>

#include <cstdint>
#include <optional>

// Reads a number the operator typed the way the standard string-to-integer
// conversion does: leading white space, an optional sign, then at least one
// decimal digit; whatever follows the digits is ignored. A value outside the
// 32-bit range saturates at its nearer end. Nothing when there is no digit.
std::optional<int32_t> ParseWholeNumber(const JString& text);
