#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Failures a test provokes in a child process of its own (RanInChild,
// support/ChildTest.h), where what they change lasts until the child ends.

// From now on a file this process writes stops at `bytes`, as on a full
// disk: a write beyond the limit is short, then fails (EFBIG), instead of
// ending the process (SIGXFSZ is ignored). Set it once the test's own files
// are written. False when the limit could not be set.
[[nodiscard]] bool LimitFileSizes(uint64_t bytes);

// From now on the process is held to the files' permission bits even as
// root: it gives up the capabilities that override them, so that a folder
// without write permission stops it as it stops a user. False when it could
// not give them up.
[[nodiscard]] bool ObeyFilePermissions();

// Syncs that fail with EIO, as on a disk that loses the write, for a test
// that runs itself in a child under this wrapper, which preloads stand-ins
// for fsync and fdatasync into the child and every program it starts:
//
//   if (RanInChild(FailingSyncs()))
//       return;
//   ... the old files, written and synced as ever ...
//   ASSERT_TRUE(FailSyncsOf(""));       // from now on every sync fails
//   ASSERT_TRUE(FailSyncsOf(".Index")); // or only those of the files whose
//                                       // path holds ".Index"
//   ASSERT_TRUE(FailNoSyncs());         // and none again
//
// The programs the child starts keep the choice in force when they start.
std::vector<std::string> FailingSyncs();
// False when the stand-ins are not in place (the test did not run under
// FailingSyncs).
[[nodiscard]] bool FailSyncsOf(const std::string& part);
[[nodiscard]] bool FailNoSyncs();
