#pragma once

#include <corekit/JString.h>

// A device ID becomes the name of the device's folder, so only texts that are
// safe as one path segment are accepted, wherever the ID comes from.
namespace DeviceId {

// 1 to 64 printable ASCII characters, no "/" or "\", and not "." or "..".
[[nodiscard]] bool IsValid(const JString& id);

// Discovered devices carry IDs of exactly 20 characters on top of that.
constexpr int DiscoveredLength = 20;
[[nodiscard]] bool IsValidDiscovered(const JString& id);

} // namespace DeviceId
