#pragma once

struct SDL_Window;

// What SDL would report wrongly about windows under an X window manager.
//
// SDL marks a window maximized or restored as soon as it asks, so the window
// manager's answer, which is what happens, looks like no change and is never
// reported; asked for here, the change is reported when the window manager
// makes it (SDL_WINDOWEVENT_MAXIMIZED and _RESTORED), as one it makes by
// itself is.
//
// SDL turns a window's configure notice into a screen position relative to
// the window's parent at the time SDL reads the notice; a notice sent before
// the window manager put the window into its frame is then read relative to
// the frame, and the position is off by the frame's.
class X11WindowManager
{
public:
    X11WindowManager() = delete;

    // The window's top-left corner on the screen, as the X server has it now;
    // false when the window is not one of SDL's X11 driver.
    [[nodiscard]] static bool ScreenPosition(SDL_Window* window, int& x, int& y);

    // Asks the window manager to maximize the window or to take it back to
    // its normal size; false when the window is not one of SDL's X11 driver
    // or no window manager runs, and nothing was asked.
    [[nodiscard]] static bool RequestMaximized(SDL_Window* window, bool maximized);
};
