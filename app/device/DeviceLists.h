#pragma once

#include <cstddef>

// The most entries taken of each list a device sends. A recorder holds a few
// dozen play-back files, 16 accounts and as many logins, a month's days, and
// a few hundred thousand lines of log; each limit leaves a wide margin. A
// longer list is refused whole, with a message, before anything of it is
// kept, so that no page ever copies or shows more.
namespace DeviceLists {

constexpr size_t MaxPlayBackFiles = 1024;
constexpr size_t MaxUsers = 256;
constexpr size_t MaxOnlineUsers = 256;
constexpr size_t MaxRecordDays = 64;
constexpr size_t MaxRunningLogLines = size_t(1) << 20;

} // namespace DeviceLists
