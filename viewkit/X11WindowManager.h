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
//
// SDL answers a press on a window's caption or border by asking the window
// manager to move or resize the window at once; a press released before the
// window manager takes the pointer leaves the move running with no button
// held. Here the move is asked for only while the button is still down.
//
// SDL shows every window as one to activate, and gives it the focus itself
// where no window manager runs; a notice must take neither.
//
// A window manager forgets the state of a window that is hidden, and SDL
// states a window's layer and task bar entry only when it makes the window:
// a popup shown again would come back below the windows kept on top.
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

    // What the window manager does when asked to move or size a window,
    // named as in _NET_WM_MOVERESIZE.
    enum MoveResize
    {
        SizeTopLeft = 0,
        SizeTop = 1,
        SizeTopRight = 2,
        SizeRight = 3,
        SizeBottomRight = 4,
        SizeBottom = 5,
        SizeBottomLeft = 6,
        SizeLeft = 7,
        Move = 8,
    };
    // While the left button is still held, ends the program's hold on the
    // pointer, tells SDL that the button was released over the window, and
    // asks the window manager to move or size the window with the pointer,
    // from where it was pressed (screen pixels), until the button comes up.
    // False, and nothing asked, when the button is up already, no window
    // manager runs or the window is not of SDL's X11 driver.
    [[nodiscard]] static bool BeginMoveResize(SDL_Window* window, MoveResize action, int pressX, int pressY);

    // Before a window that SDL made always on top or out of the task bar is
    // shown again: states that anew.
    static void RestateBeforeShow(SDL_Window* window);

    // A window made a notice before it is first shown: the window manager
    // treats it as a notification and never gives it the focus.
    static void MakeNotice(SDL_Window* window);
    // Shows the notice as SDL_ShowWindow does, without taking the focus: the
    // window manager is asked not to activate it, and where none runs (SDL
    // then gives every window it shows the focus) the focus goes back to the
    // window that had it, when that is one of SDL's.
    static void ShowNotice(SDL_Window* window, SDL_Window* focused);
    // Raises a shown window above the others of its layer without activating
    // it; false when the window is not of SDL's X11 driver.
    [[nodiscard]] static bool Raise(SDL_Window* window);
};
