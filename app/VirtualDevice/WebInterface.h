#pragma once

#include <app/VirtualDevice/WebString.h>

#include <corekit/JVector.h>

#include <cstdint>

namespace VirtualDevice {

class WebConnection;

// Identifies one connection of the web server for as long as it is open; an
// id is never given to a later connection.
using WebConnectionId = uint64_t;

// A request target registered under a first path segment. Entry gets the
// path's segments, the first being the one that selected this target, and
// returns true when it answered (an upgrade to a WebSocket counts); false
// lets the server serve a file instead. Targets are not owned by the server.
class WebInterface
{
public:
    virtual bool Entry(WebConnection* connection, JVector<WebString>& segments) = 0;
    // Whether the request that these segments name reads its body. Asked on
    // the headers alone, on the web thread, without any lock; a request
    // whose body no target takes is answered without it, and its connection
    // ends.
    virtual bool TakesBody(const JVector<WebString>& segments) const { return false; }
    // One of this target's WebSocket connections closed.
    virtual void WebSocketClose(WebConnectionId connection) {}

protected:
    ~WebInterface() = default;
};

} // namespace VirtualDevice
