#include <viewkit/X11Connection.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace {

std::atomic<Display*> gDisplay{nullptr};
std::atomic<bool> gLost{false};
std::atomic<int> gMapWaits{0};
XIOErrorHandler gXlibHandler = nullptr;

// Xlib calls this first, then the connection's exit handler, which by
// default ends the process.
int OnConnectionError(Display* display)
{
    // Other connections, and ours inside a wait that would never end, keep
    // Xlib's answer: its message and the end of the process.
    if (display != gDisplay || gMapWaits > 0)
        return gXlibHandler(display);
    gLost = true;
    return 0;
}

// Returning leaves the connection dead but the process running; the loop
// sees the loss.
void OnConnectionLost(Display*, void*)
{
}

} // namespace

int X11Connection::Watch(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return -1;
    Display* display = info.info.x11.display;
    // SDL keeps one connection for as long as its video runs, which is never
    // shut down here.
    Display* none = nullptr;
    if (gDisplay.compare_exchange_strong(none, display)) {
        XSetIOErrorExitHandler(display, &OnConnectionLost, nullptr);
        gXlibHandler = XSetIOErrorHandler(&OnConnectionError);
    }
    return ConnectionNumber(display);
}

bool X11Connection::Lost()
{
    return gLost;
}

X11Connection::MapWait::MapWait()
{
    ++gMapWaits;
}

X11Connection::MapWait::~MapWait()
{
    --gMapWaits;
}
