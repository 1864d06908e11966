#pragma once

#include <cstdint>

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
