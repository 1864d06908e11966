#pragma once

#include <app/device/DeviceJson.h>

#include <cstddef>

// The most entries taken of each list a device sends, and the longest text
// of an entry. A recorder holds a few dozen play-back files, 16 accounts and
// as many logins, a month's days, and a few hundred thousand lines of log;
// each limit leaves a wide margin. A longer list, or one with a longer entry,
// is refused whole, with a message, before anything of it is kept, so that
// no page ever copies or shows more.
namespace DeviceLists {

// A text of a list (a file or account name, an address, a login time) is a
// name as a file system keeps one, as the device keeps its play-back files
// and accounts: at most 255 bytes.
constexpr size_t MaxEntryBytes = 255;

constexpr size_t MaxPlayBackFiles = 1024;
constexpr size_t MaxUsers = 256;
constexpr size_t MaxOnlineUsers = 256;
constexpr size_t MaxRecordDays = 64;
constexpr size_t MaxRunningLogLines = size_t(1) << 20;
// A line of the log is read by a person; a device writes lines of a hundred
// bytes or so.
constexpr size_t MaxRunningLogLineBytes = 4096;

constexpr DeviceJson::Limits PlayBackFiles{MaxPlayBackFiles, MaxEntryBytes};
constexpr DeviceJson::Limits Users{MaxUsers, MaxEntryBytes};
constexpr DeviceJson::Limits OnlineUsers{MaxOnlineUsers, MaxEntryBytes};
constexpr DeviceJson::Limits RecordDays{MaxRecordDays, MaxEntryBytes};
constexpr DeviceJson::Limits RunningLog{MaxRunningLogLines, MaxRunningLogLineBytes};

} // namespace DeviceLists
