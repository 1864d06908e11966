#pragma once

#include <viewkit/JGeometry.h>

#include <cstdint>

struct SDL_Window;
struct SDL_SysWMmsg;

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
// SDL reports a button press or release where it last saw the pointer, not
// where the X server says the button went: after the window has moved under
// the pointer, or a window manager held the pointer, that place is stale.
// The X server's own pointer events, which SDL passes on as system
// messages, say where, in the window and on the screen.
//
// SDL shows every window as one to activate, and gives it the focus itself
// where no window manager runs; a notice must take neither.
//
// SDL lets the pointer go whenever it is reported entering one of its
// windows, or a window gains the keyboard, also while a button is held: a
// drag beyond the window then loses the pointer's later motions and its
// release, and SDL takes the next press for none. SDL's own hold on a press
// is for the window with the keyboard, and comes once SDL reads the press.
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

    // A button press or release, or a motion, as the X server reported it to
    // a window.
    struct Pointer
    {
        enum Kind : uint8_t
        {
            Press,
            Release,
            Motion,
        };
        unsigned long window = 0;
        Kind kind = Motion;
        // The X button: 1 left, 2 middle, 3 right, 4 and above the wheel and
        // the side buttons; 0 for a motion.
        int button = 0;
        // Pixels in the window, and on the screen.
        JPoint local;
        JPoint screen;
        // The left button was down before the event.
        bool leftHeld = false;
    };
    // The pointer event that a system message of SDL's X11 driver holds;
    // false for any other message.
    [[nodiscard]] static bool ReadPointer(const SDL_SysWMmsg& message, Pointer& pointer);
    // The X window of an SDL window; 0 when it is not one of SDL's X11 driver.
    static unsigned long XWindow(SDL_Window* window);
    // Asks for the window at that rectangle of the screen; the window manager,
    // where one runs, decides, and the X server reports the outcome as for a
    // move or resize of the window manager's own. False when the window is
    // not of SDL's X11 driver.
    [[nodiscard]] static bool Place(SDL_Window* window, const JRect& rect);

    // A left press on the window holds the pointer for it until the button
    // comes up, from the press itself on, reporting no crossing meanwhile;
    // false when the window is not of SDL's X11 driver. Gaining the keyboard
    // meanwhile ends it (SDL lets go).
    [[nodiscard]] static bool HoldPointerOnPress(SDL_Window* window);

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
