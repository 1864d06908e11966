#include <viewkit/X11WindowManager.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Actions of a _NET_WM_STATE request, and its source: a normal application.
constexpr long StateRemove = 0;
constexpr long StateAdd = 1;
constexpr long SourceApplication = 1;

// A window manager that follows the extended hints names its own window on
// the root window, and the same window on itself.
bool WindowManagerRuns(Display* display)
{
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Window root = DefaultRootWindow(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining,
                           &data) != Success)
        return false;
    bool named = data != nullptr && type == XA_WINDOW && format == 32 && count == 1;
    if (data != nullptr)
        XFree(data);
    return named;
}

// The X11 side of an SDL window; false for none or another video driver.
bool X11Info(SDL_Window* window, SDL_SysWMinfo& info)
{
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
           info.subsystem == SDL_SYSWM_X11;
}

} // namespace

bool X11WindowManager::ScreenPosition(SDL_Window* window, int& x, int& y)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, info))
        return false;
    Display* display = info.info.x11.display;
    Window child = None;
    return XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, &x, &y,
                                 &child) == True;
}

bool X11WindowManager::RequestMaximized(SDL_Window* window, bool maximized)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, info))
        return false;
    Display* display = info.info.x11.display;
    if (!WindowManagerRuns(display))
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = info.info.x11.window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = maximized ? StateAdd : StateRemove;
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    event.xclient.data.l[2] = long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    event.xclient.data.l[3] = SourceApplication;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display);
    return true;
}
