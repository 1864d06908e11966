#pragma once

// The most channels a recorder has. Every per-channel table is this long, and
// a channel count or number that comes from a recorder or a file is checked
// against it where it enters.
inline constexpr int MaxChannels = 64;
