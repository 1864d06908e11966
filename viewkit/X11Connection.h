#pragma once

#include <viewkit/ViewKitExport.h>

struct SDL_Window;

// SDL's connection to the X server, as the platform watches it. Xlib ends the
// process when the server goes away (the session ends, the server dies);
// once Watch has seen a window of SDL's X11 driver, the loss is recorded
// instead and the loop ends as for any quit from the system, so that the
// program shuts down in order.
//
// NOTE: On a dead connection Xlib answers most calls with a failure, but it
// waits for ever for a window to be mapped or unmapped, which SDL does when
// it shows, hides or destroys a window. Once the connection is lost nothing
// may call SDL's window functions; lost inside such a wait, the process ends
// there as Xlib would have ended it.
class VIEWKIT_API X11Connection
{
public:
    X11Connection() = delete;

    // The socket of SDL's connection, to wait on, for a window of the X11
    // driver; -1 for other drivers. The first such window installs the
    // handlers that record the loss.
    static int Watch(SDL_Window* window);
    static bool Lost();

    // Held around an SDL call that may wait for the server to map or unmap a
    // window.
    class MapWait
    {
    public:
        MapWait();
        ~MapWait();
        MapWait(const MapWait&) = delete;
        MapWait& operator=(const MapWait&) = delete;
    };
};
