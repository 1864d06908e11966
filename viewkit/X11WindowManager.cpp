#include <viewkit/X11WindowManager.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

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

bool X11WindowManager::ReadPointer(const SDL_SysWMmsg& message, Pointer& pointer)
{
    if (message.subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& event = message.msg.x11.event;
    unsigned int state = 0;
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
        pointer.kind = event.type == ButtonPress ? Pointer::Press : Pointer::Release;
        pointer.window = event.xbutton.window;
        pointer.button = int(event.xbutton.button);
        pointer.local = {event.xbutton.x, event.xbutton.y};
        pointer.screen = {event.xbutton.x_root, event.xbutton.y_root};
        state = event.xbutton.state;
        break;
    case MotionNotify:
        pointer.kind = Pointer::Motion;
        pointer.window = event.xmotion.window;
        pointer.button = 0;
        pointer.local = {event.xmotion.x, event.xmotion.y};
        pointer.screen = {event.xmotion.x_root, event.xmotion.y_root};
        state = event.xmotion.state;
        break;
    default:
        return false;
    }
    pointer.leftHeld = (state & Button1Mask) != 0;
    return true;
}

unsigned long X11WindowManager::XWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    return X11Info(window, info) ? info.info.x11.window : 0;
}

bool X11WindowManager::Place(SDL_Window* window, const JRect& rect)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, info) || !rect.IsValid())
        return false;
    // Our windows are borderless: the corner of the window manager's frame,
    // which the request places, is the window's.
    XMoveResizeWindow(info.info.x11.display, info.info.x11.window, rect.left, rect.top,
                      unsigned(rect.Width()), unsigned(rect.Height()));
    XFlush(info.info.x11.display);
    return true;
}

bool X11WindowManager::HoldPointerOnPress(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, info))
        return false;
    // The server makes the hold at the press itself, before the pointer can
    // have left: a hold asked for once the press is read would report the
    // pointer's coming back to the window, which SDL answers by letting go.
    XGrabButton(info.info.x11.display, Button1, AnyModifier, info.info.x11.window, False,
                ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None,
                None);
    XFlush(info.info.x11.display);
    return true;
}

void X11WindowManager::RestateBeforeShow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    const uint32_t flags = SDL_GetWindowFlags(window);
    if ((flags & (SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR)) == 0 || !X11Info(window, info))
        return;
    Display* display = info.info.x11.display;
    std::vector<Atom> states;
    if (flags & SDL_WINDOW_ALWAYS_ON_TOP)
        states.push_back(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    if (flags & SDL_WINDOW_SKIP_TASKBAR) {
        states.push_back(XInternAtom(display, "_NET_WM_STATE_SKIP_TASKBAR", False));
        states.push_back(XInternAtom(display, "_NET_WM_STATE_SKIP_PAGER", False));
    }
    // An unmapped window states its own; the window manager reads it as it
    // maps the window.
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
    XFlush(display);
}

void X11WindowManager::MakeNotice(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, info))
        return;
    Display* display = info.info.x11.display;
    const Window own = info.info.x11.window;
    Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE_NOTIFICATION", False);
    XChangeProperty(display, own, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);
    // The input model that a window manager never focuses: no input hint,
    // and no WM_TAKE_FOCUS protocol, which SDL would answer by taking it.
    XWMHints* hints = XGetWMHints(display, own);
    if (hints == nullptr)
        hints = XAllocWMHints();
    if (hints != nullptr) {
        hints->flags |= InputHint;
        hints->input = False;
        XSetWMHints(display, own, hints);
        XFree(hints);
    }
    Atom* protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(display, own, &protocols, &count) != 0) {
        const Atom takeFocus = XInternAtom(display, "WM_TAKE_FOCUS", False);
        std::vector<Atom> kept;
        for (int i = 0; i < count; ++i)
            if (protocols[i] != takeFocus)
                kept.push_back(protocols[i]);
        XSetWMProtocols(display, own, kept.data(), int(kept.size()));
        XFree(protocols);
    }
    XFlush(display);
}

void X11WindowManager::ShowNotice(SDL_Window* window, SDL_Window* focused)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, info)) {
        SDL_ShowWindow(window);
        return;
    }
    Display* display = info.info.x11.display;
    // A user time of 0 asks the window manager not to activate the window
    // as it maps it; SDL sets the time anew at each input in the window.
    long never = 0;
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_USER_TIME", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&never), 1);
    const bool managed = WindowManagerRuns(display);
    SDL_ShowWindow(window);
    if (!managed && focused != nullptr && focused != window)
        SDL_SetWindowInputFocus(focused);
}

bool X11WindowManager::Raise(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, info))
        return false;
    XRaiseWindow(info.info.x11.display, info.info.x11.window);
    XFlush(info.info.x11.display);
    return true;
}
