#pragma once

#include <viewkit/JGeometry.h>
#include <viewkit/PlatformWindow.h>
#include <viewkit/ViewKitExport.h>

class JBitmap;
class PlatformBackend;
class PlatformClipBoard;

// The operating system's side of the toolkit: the message pump with its
// 20 ms tick, native windows, cursor, keyboard state and clipboard.
class VIEWKIT_API Platform
{
public:
    Platform() = delete;

    // The loop's period: every backend ticks this often, and what counts
    // time in ticks (the caret's blink) counts in these.
    static constexpr int TickMs = 20;

    enum CursorShape
    {
        Arrow = 0,
        SizeWE = 1,
    };

    // Stores the callback that every native window hands its events to and
    // starts the tick.
    static void Init(PlatformEventCallback callback);
    // False when no display can be reached: nothing could be shown.
    static bool Available();
    static void Fini();
    // Pumps native input (each may call the callback) until the tick (true)
    // or the quit message (false).
    static bool EventLoop();
    // Screen pixels.
    static JPoint GetCursorPos();
    // The usable area (without task bars) of the display that holds the point,
    // in screen pixels; empty when unknown.
    static JRect GetWorkArea(JPoint point);
    static void SetCursor(CursorShape shape);
    // JModifierShift, JModifierCtrl, JModifierAlt.
    static int GetKeyboardModifiers();
    static PlatformClipBoard* GetPlatformClipBoard();
    static PlatformWindow* CreatePlatformWindow(JObject* owner);
    // The picture that task bars and window lists show for every top-level
    // window of the program, those made later too. An empty bitmap leaves
    // the windows without one.
    static void SetWindowIcon(const JBitmap& icon);

    // Null restores the SDL backend. Not owned; must outlive its use.
    static void SetBackend(PlatformBackend* backend);
    static PlatformBackend* Backend();
};
