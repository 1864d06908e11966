#pragma once

#include <corekit/CoreKitExport.h>
#include <corekit/JSocket.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>

class COREKIT_API JNetwork
{
public:
    // Appends (without clearing) the IPv4 address of every network interface,
    // in the system's order. Loopback interfaces and 0.0.0.0 are left out:
    // callers that want the loopback address add it themselves. False when
    // the interface list cannot be read.
    [[nodiscard]] static bool GetNetWorkCardList(JVector<JString>& vector);
};
