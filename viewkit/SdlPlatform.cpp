#include <viewkit/JBitmap.h>
#include <viewkit/Platform.h>
#include <viewkit/SdlPlatform.h>
#include <viewkit/SdlWindow.h>
#include <viewkit/X11Connection.h>
#include <viewkit/X11WindowManager.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>

SdlPlatform& SdlPlatform::Instance()
{
    static SdlPlatform platform;
    return platform;
}

bool SdlPlatform::StartVideo()
{
    if (mVideoStarted)
        return true;
    // Hints count only when set before the subsystem starts. A refused close
    // must not quit: the layer posts the quit itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Our pixels are presented as they are: no GPU renderer behind the
    // window surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0)
        return false;
    // The X server's own pointer events (X11WindowManager::ReadPointer).
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    mFirstShowEventType = SDL_RegisterEvents(1);
    mVideoStarted = mFirstShowEventType != uint32_t(-1);
    return mVideoStarted;
}

bool SdlPlatform::Available()
{
    if (!StartVideo())
        return false;
    // Where no display answers, SDL falls back to a driver without one; only
    // a program that asks for such a driver by name (a test) runs there.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool headless = driver == "offscreen" || driver == "dummy" || driver == "evdev";
    return !headless || (wanted && *wanted);
}

void SdlPlatform::Init()
{
    // The video outlives an application: what an earlier one of this process
    // left queued (its last window's quit) is not the new one's.
    if (!StartVideo())
        return;
    mNextTick = SDL_GetTicks64() + uint64_t(Platform::TickMs);
    if (mApplicationBefore)
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    mApplicationBefore = true;
}

void SdlPlatform::SetWindowIcon(const JBitmap& icon)
{
    if (mIcon != nullptr)
        SDL_FreeSurface(mIcon);
    mIcon = nullptr;
    if (icon.Width() > 0 && icon.Height() > 0) {
        // The bitmap's straight pixels are SDL's ARGB8888 on this machine's
        // byte order; SDL copies them into each window's own icon.
        mIcon = SDL_CreateRGBSurfaceWithFormat(0, icon.Width(), icon.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
        if (mIcon != nullptr)
            for (int y = 0; y < icon.Height(); ++y)
                std::memcpy(static_cast<uint8_t*>(mIcon->pixels) + y * mIcon->pitch,
                            icon.Pixel() + size_t(y) * icon.Width() * 4, size_t(icon.Width()) * 4);
    }
    for (SdlWindow* window : mWindows)
        window->ApplyIcon();
}

void SdlPlatform::ApplyIcon(SDL_Window* window) const
{
    if (window != nullptr && mIcon != nullptr && !DisplayLost())
        SDL_SetWindowIcon(window, mIcon);
}

void SdlPlatform::Fini()
{
    // The tick is the loop's own deadline: nothing runs between loops.
}

bool SdlPlatform::EventLoop()
{
    SDL_Event event;
    // A lost display is a quit from the system.
    while (!DisplayLost()) {
        SDL_PumpEvents();
        while (!DisplayLost() && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            if (event.type == SDL_QUIT)
                return false;
            Dispatch(event);
        }
        const uint64_t now = SDL_GetTicks64();
        if (now >= mNextTick) {
            // A stalled loop runs one tick afterwards, not one per missed
            // period.
            mNextTick += uint64_t(Platform::TickMs);
            if (mNextTick <= now)
                mNextTick = now + uint64_t(Platform::TickMs);
            return true;
        }
        if (DisplayLost())
            break;
        // What Xlib read while the handlers ran is not left waiting.
        SDL_PumpEvents();
        if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            WaitForInput(int(mNextTick - now));
    }
    return false;
}

void SdlPlatform::WaitForInput(int timeoutMs)
{
    // Events that other threads push (SDL's timers, a signal's quit) wait
    // for the next tick at most.
    pollfd connection{mConnection, POLLIN, 0};
    (void)poll(&connection, mConnection >= 0 ? 1 : 0, timeoutMs);
}

void SdlPlatform::WatchConnection(SDL_Window* window)
{
    if (mConnection < 0)
        mConnection = X11Connection::Watch(window);
}

bool SdlPlatform::DisplayLost()
{
    return X11Connection::Lost();
}

void SdlPlatform::Dispatch(const SDL_Event& event)
{
    uint32_t id = 0;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        id = event.window.windowID;
        break;
    case SDL_MOUSEMOTION:
        id = event.motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        id = event.button.windowID;
        break;
    case SDL_MOUSEWHEEL:
        id = event.wheel.windowID;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        id = event.key.windowID;
        break;
    case SDL_TEXTINPUT:
        id = event.text.windowID;
        break;
    case SDL_SYSWMEVENT:
        DispatchPointer(*event.syswm.msg);
        return;
    default:
        if (event.type != FirstShowEventType())
            return;
        id = event.user.windowID;
        break;
    }
    for (SdlWindow* window : mWindows) {
        // A window not made yet has no ID.
        if (id != 0 && window->WindowID() == id) {
            window->HandleEvent(event);
            return;
        }
    }
}

void SdlPlatform::DispatchPointer(const SDL_SysWMmsg& message)
{
    X11WindowManager::Pointer pointer;
    if (!X11WindowManager::ReadPointer(message, pointer) || pointer.window == 0)
        return;
    for (SdlWindow* window : mWindows) {
        if (window->XWindow() == pointer.window) {
            window->HandlePointer(pointer);
            return;
        }
    }
}

double SdlPlatform::DisplayScale(int display)
{
    if (const char* forced = std::getenv("PARLON_DISPLAY_SCALE")) {
        char* end = nullptr;
        const double scale = std::strtod(forced, &end);
        if (end != forced && *end == '\0' && scale >= 0.5 && scale <= 5)
            return scale;
    }
    float dpi = 0;
    if (display < 0 || SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) != 0 || dpi <= 0)
        return 0;
    return dpi / 96.0;
}

bool SdlPlatform::TakeFirstShow()
{
    bool pending = true;
    return mFirstShowPending.compare_exchange_strong(pending, false);
}

JPoint SdlPlatform::GetCursorPos()
{
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return {x, y};
}

JRect SdlPlatform::GetWorkArea(JPoint point)
{
    SDL_Point at{point.x, point.y};
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(std::max(0, SDL_GetPointDisplayIndex(&at)), &area) != 0)
        return {};
    return {area.x, area.y, area.x + area.w - 1, area.y + area.h - 1};
}

void SdlPlatform::SetCursor(int shape)
{
    if (!StartVideo() || shape < 0 || shape > 1)
        return;
    if (mCursors[shape] == nullptr)
        mCursors[shape] =
            SDL_CreateSystemCursor(shape == 0 ? SDL_SYSTEM_CURSOR_ARROW : SDL_SYSTEM_CURSOR_SIZEWE);
    if (mCursors[shape] != nullptr)
        SDL_SetCursor(mCursors[shape]);
}

int SdlPlatform::GetKeyboardModifiers()
{
    SDL_Keymod mod = SDL_GetModState();
    int modifiers = 0;
    if (mod & KMOD_SHIFT)
        modifiers |= 1;
    if (mod & KMOD_CTRL)
        modifiers |= 2;
    if (mod & KMOD_ALT)
        modifiers |= 4;
    return modifiers;
}

PlatformClipBoard* SdlPlatform::ClipBoard()
{
    // The clipboard belongs to the video subsystem.
    (void)StartVideo();
    return &mClipBoard;
}

PlatformWindow* SdlPlatform::CreateWindow(JObject* owner, PlatformEventCallback callback)
{
    (void)StartVideo();
    return new SdlWindow(owner, callback);
}

void SdlPlatform::AddWindow(SdlWindow* window)
{
    mWindows.Append(window);
}

void SdlPlatform::RemoveWindow(SdlWindow* window)
{
    mWindows.Erase(mWindows.IndexOf(window));
    for (SdlWindow* other : mWindows)
        other->ForgetParent(window);
    UnregisterWindow(window);
}

void SdlPlatform::RegisterWindow(SdlWindow* window)
{
    mRegistered.Append(window);
}

void SdlPlatform::UnregisterWindow(SdlWindow* window)
{
    if (!mRegistered.Contains(window))
        return;
    for (int index = mRegistered.IndexOf(window); index >= 0; index = mRegistered.IndexOf(window))
        mRegistered.Erase(index);
    if (!mRegistered.IsEmpty())
        return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

void SdlPlatform::DeactivatePopups(SdlWindow* except)
{
    for (SdlWindow* window : JVector<SdlWindow*>(mWindows)) {
        if (window != except && window->IsPopup() && window->Visible())
            window->SendActivated(false);
    }
}

void SdlPlatform::RaiseAbove(const SdlWindow* window)
{
    for (SdlWindow* other : mWindows) {
        if (other != window && other->Visible() &&
            (other->IsPopup() || other->IsAlwaysOnTop() || other->ParentWindow() == window))
            other->Raise();
    }
}

void SdlPlatform::RaiseOpenPopups(const SdlWindow* notice)
{
    for (SdlWindow* other : mWindows) {
        if (other != notice && other->IsPopup() && !other->IsNotice() && other->Visible())
            other->Raise();
    }
}

bool SdlPlatform::InputBlocked(const SdlWindow* window) const
{
    return BlockingModal(window) != nullptr;
}

SdlWindow* SdlPlatform::BlockingModal(const SdlWindow* window) const
{
    for (SdlWindow* other : mWindows) {
        if (other->IsModal() && other->ParentWindow() == window && other->Visible())
            return other;
    }
    return nullptr;
}
