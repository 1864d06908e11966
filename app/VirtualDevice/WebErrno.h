#pragma once

namespace VirtualDevice {

// The service's error codes. Each row of ErrorText holds the English,
// Simplified Chinese and Traditional Chinese texts as JSON strings joined by
// ", ", ready to sit between the brackets of a JSON array.
using WebErrno = int;

constexpr int WebErrnoCount = 19;

extern const char* const ErrorText[WebErrnoCount];

} // namespace VirtualDevice
