#pragma once

struct SDL_Window;

// Requests to the X window manager that SDL would report wrongly. SDL marks a
// window maximized or restored as soon as it asks, so the window manager's
// answer, which is what happens, looks like no change and is never reported;
// asked for here, the change is reported when the window manager makes it
// (SDL_WINDOWEVENT_MAXIMIZED and _RESTORED), as one it makes by itself is.
class X11WindowManager
{
public:
    X11WindowManager() = delete;

    // Asks the window manager to maximize the window or to take it back to
    // its normal size; false when the window is not one of SDL's X11 driver
    // or no window manager runs, and nothing was asked.
    [[nodiscard]] static bool RequestMaximized(SDL_Window* window, bool maximized);
};
