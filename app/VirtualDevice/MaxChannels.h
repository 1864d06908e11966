#pragma once

namespace VirtualDevice {

// The channels of every virtual recorder: its identity reports them, and its
// settings and accounts keep one entry per channel.
inline constexpr int MaxChannels = 64;

} // namespace VirtualDevice
