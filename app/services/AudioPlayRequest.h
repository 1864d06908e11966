#pragma once

#include <corekit/JString.h>

#include <cstdint>

// One request for the player's worker; a request whose generation is no
// longer the player's current one is stale and dropped. Ended asks the worker
// to finish a play-back that has reached the end of its source.
struct AudioPlayRequest
{
    JString Url;
    uint64_t Generation = 0;
    bool Ended = false;
};
