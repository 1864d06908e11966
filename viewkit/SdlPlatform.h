#pragma once

#include <corekit/JVector.h>
#include <viewkit/PlatformBackend.h>
#include <viewkit/SdlClipBoard.h>

#include <atomic>
#include <cstdint>

class SdlWindow;
union SDL_Event;
struct SDL_Cursor;

// The platform on SDL2's video and timer subsystems. SDL is never shut down
// here: the audio side shares it.
class VIEWKIT_API SdlPlatform : public PlatformBackend
{
public:
    static SdlPlatform& Instance();

    bool Available() override { return StartVideo(); }
    void Init() override;
    void Fini() override;
    bool EventLoop() override;
    JPoint GetCursorPos() override;
    JRect GetWorkArea(JPoint point) override;
    void SetCursor(int shape) override;
    int GetKeyboardModifiers() override;
    PlatformClipBoard* ClipBoard() override;
    PlatformWindow* CreateWindow(JObject* owner, PlatformEventCallback callback) override;

    // The user event that carries the tick; 0 until Init.
    uint32_t TickEventType() const { return mTickEventType; }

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

private:
    SdlPlatform() = default;
    [[nodiscard]] bool StartVideo();
    void Dispatch(const SDL_Event& event);
    static uint32_t OnTimer(uint32_t interval, void* param);

    bool mVideoStarted = false;
    uint32_t mTickEventType = 0;
    int mTimer = 0;
    std::atomic<bool> mTickPending{false};
    JVector<SdlWindow*> mWindows;
    JVector<SdlWindow*> mRegistered;
    SdlClipBoard mClipBoard;
    SDL_Cursor* mCursors[2] = {nullptr, nullptr};
};
