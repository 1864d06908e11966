#pragma once

#include <viewkit/JGeometry.h>
#include <viewkit/PlatformWindow.h>
#include <viewkit/ViewKitExport.h>

class JBitmap;
class PlatformClipBoard;

// What Platform's static functions run on: SDL in the program, a scripted
// stand-in in tests. Installed with Platform::SetBackend before Platform::Init.
class VIEWKIT_API PlatformBackend
{
public:
    virtual ~PlatformBackend() = default;

    // Whether the windowing system can be reached at all.
    virtual bool Available() { return true; }

    // Starts and stops the tick (Platform::TickMs).
    virtual void Init() = 0;
    virtual void Fini() = 0;
    // Dispatches native input until a tick (true) or the quit (false).
    virtual bool EventLoop() = 0;
    virtual JPoint GetCursorPos() = 0;
    virtual JRect GetWorkArea(JPoint point) = 0;
    virtual void SetCursor(int shape) = 0;
    virtual int GetKeyboardModifiers() = 0;
    virtual PlatformClipBoard* ClipBoard() = 0;
    virtual PlatformWindow* CreateWindow(JObject* owner, PlatformEventCallback callback) = 0;
    // The picture of every top-level window; platforms without one ignore it.
    virtual void SetWindowIcon(const JBitmap&) {}
};
