#pragma once

#include <corekit/JVector.h>
#include <viewkit/PlatformBackend.h>
#include <viewkit/SdlClipBoard.h>
#include <viewkit/SdlDoubleClick.h>

#include <atomic>
#include <cstdint>

class SdlWindow;
union SDL_Event;
struct SDL_Cursor;
struct SDL_Surface;
struct SDL_Window;
struct SDL_SysWMmsg;

// The platform on SDL2's video and timer subsystems. SDL is never shut down
// here: the audio side shares it.
//
// The loop polls SDL and sleeps on the X server's socket until the next
// 20 ms tick, so that only this thread ever talks to the server: SDL's own
// blocking wait has other threads' events wake it through a second
// connection, whose loss Xlib would answer by ending the process. A lost
// display is a quit from the system (see X11Connection).
class VIEWKIT_API SdlPlatform : public PlatformBackend
{
public:
    static SdlPlatform& Instance();

    bool Available() override;
    void Init() override;
    void Fini() override;
    bool EventLoop() override;
    JPoint GetCursorPos() override;
    JRect GetWorkArea(JPoint point) override;
    void SetCursor(int shape) override;
    int GetKeyboardModifiers() override;
    PlatformClipBoard* ClipBoard() override;
    PlatformWindow* CreateWindow(JObject* owner, PlatformEventCallback callback) override;
    void SetWindowIcon(const JBitmap& icon) override;
    // Gives a new native window the program's icon, when it has one.
    void ApplyIcon(SDL_Window* window) const;

    // The user event that ends a window's first-show delay (its window ID in
    // the event).
    uint32_t FirstShowEventType() const { return mFirstShowEventType; }
    // The loop waits on the connection of SDL's X11 driver, learnt from its
    // first window.
    void WatchConnection(SDL_Window* window);
    // True once the X server has gone: no SDL window function may be called.
    static bool DisplayLost();

    // Logical pixels of a display are scale physical ones: the value of
    // PARLON_DISPLAY_SCALE when it holds one from 0.5 to 5 (for tests and
    // displays that report no DPI), else the display's DPI / 96; 0 when
    // neither is known.
    static double DisplayScale(int display);
    // The first non-popup window shown in the process waits before it
    // appears; true once for that window.
    bool TakeFirstShow();
    bool FirstShowPending() const { return mFirstShowPending; }

    // Every window of ours, for dispatch.
    void AddWindow(SdlWindow* window);
    void RemoveWindow(SdlWindow* window);
    // Non-popup windows keep the program alive: when the last one goes, the
    // quit is posted.
    void RegisterWindow(SdlWindow* window);
    void UnregisterWindow(SdlWindow* window);
    // Popups never get activation from the window manager, so they are told
    // that they lost it here.
    void DeactivatePopups(SdlWindow* except);
    // True while a shown modal window owned by this one exists.
    bool InputBlocked(const SdlWindow* window) const;
    // That modal window; null when there is none.
    SdlWindow* BlockingModal(const SdlWindow* window) const;
    // The lists and menus shown now go above a notice just shown.
    void RaiseOpenPopups(const SdlWindow* notice);
    // Where no window manager keeps them there, the windows that stay above a
    // window just mapped (popups, windows on top, its own) are raised again.
    void RaiseAbove(const SdlWindow* window);
    // One mouse for every window: whether a press completes a double-click.
    SdlDoubleClick& DoubleClick() { return mDoubleClick; }

private:
    SdlPlatform() = default;
    [[nodiscard]] bool StartVideo();
    void Dispatch(const SDL_Event& event);
    // An X event that SDL passed on: the pointer's own report to a window.
    void DispatchPointer(const SDL_SysWMmsg& message);
    // Until input arrives on the connection, or for at most that long.
    void WaitForInput(int timeoutMs);

    bool mVideoStarted = false;
    // An application of this process has started before the current one.
    bool mApplicationBefore = false;
    uint32_t mFirstShowEventType = 0;
    uint64_t mNextTick = 0;
    int mConnection = -1;
    std::atomic<bool> mFirstShowPending{true};
    JVector<SdlWindow*> mWindows;
    JVector<SdlWindow*> mRegistered;
    SdlClipBoard mClipBoard;
    SdlDoubleClick mDoubleClick;
    SDL_Cursor* mCursors[2] = {nullptr, nullptr};
    SDL_Surface* mIcon = nullptr;
};
