#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/PlatformWindow.h>
#include <viewkit/SdlWindowDrag.h>
#include <viewkit/X11WindowManager.h>

#include <cstdint>
#include <optional>

struct SDL_Window;
struct SDL_Rect;
struct SDL_MouseButtonEvent;
union SDL_Event;
class JWidget;

// A native window on SDL2: borderless (the toolkit draws the caption), with
// our own 32-bit frame buffer presented through the window surface. SDL has
// no per-pixel transparency, so there is no drop-shadow margin: the window
// rectangle is the content rectangle; and a transparent pixel is given what
// shows through it, the owner window's pixel beneath.
//
// The first non-popup window of the process appears two seconds after it is
// shown, fully painted: until then it counts as visible and is painted, but
// is not mapped. Popups and later windows appear at once. The scale follows
// the display the window is on; its logical geometry stays when it changes.
// The SDL window is made on the first show; until then the settings are kept
// and applied when it is made.
//
// A press on the caption or a border moves or sizes the window by the
// pointer's travel once the pointer has moved with the button held
// (SdlWindowDrag), followed on the X server's own pointer events; a
// maximized window dragged by its caption is restored under the pointer.
// Such a press is the frame's, as it would be a window manager's: no widget
// gets it, its release or a click from it, nor the pointer's motion until
// the release. Two presses on the caption itself are a double-click, which
// maximizes or restores the window. Keys that reach a window a modal one
// blocks go to that modal window. A notice is shown without taking the
// focus, and lists and menus open at the time stay above it. Where Windows
// draws a soft shadow around a popup that asks for one, this platform draws
// a 1-pixel edge inside it, in its border colour.
class VIEWKIT_API SdlWindow : public PlatformWindow
{
public:
    SdlWindow(JObject* owner, PlatformEventCallback callback);
    ~SdlWindow() override;

    bool Visible() override;
    void GetPaintBuffer(JPaintBuffer* buffer) override;
    void SetGeometry(const JRect& rect) override;
    void SetMinimumSize(const JSize& size) override;
    void SetMaximumSize(const JSize& size) override;
    void Erase(const JRect& rect) override;
    void Update() override;
    void UpdateArea(const JRect& rect) override;
    void Close() override;
    void Hide() override;
    void Show() override;
    void ShowNormal() override;
    void ShowMinimized() override;
    void ShowMaximized() override;
    void ShowFullScreen() override {}
    void CenterOnScreen() override;
    void SetFocus() override;
    void SetCapture() override;
    void ReleaseCapture() override;
    void SetDrawShadow(bool enable) override { mDrawShadow = enable; }
    void SetAlwaysOnTop(bool enable) override;
    void SetPopup(bool enable) override;
    void SetModal(bool enable) override { mModal = enable; }
    void SetNotice(bool enable) override;
    void SetParent(PlatformWindow* parent) override;
    void SetTextInputRect(const JRect& rect) override;
    void SetTitle(const JString& title) override;

    uint32_t WindowID() const { return mWindowID; }
    // The X window; 0 for none or another video driver.
    unsigned long XWindow() const { return mXWindow; }
    bool IsPopup() const { return mPopup; }
    bool IsModal() const { return mModal; }
    bool IsAlwaysOnTop() const { return mAlwaysOnTop; }
    bool IsNotice() const { return mNotice; }
    // Above the other windows of its layer, without activating it.
    void Raise();
    SdlWindow* ParentWindow() const { return mParent; }
    void ForgetParent(SdlWindow* parent);
    void SendActivated(bool active);
    void SendMapped();
    // Takes the program's icon, as the platform now has it.
    void ApplyIcon();
    // The widget's hit code (0-10) at a point in window pixels.
    int HitTest(int x, int y);
    void HandleEvent(const SDL_Event& event);
    // The X server's report of a pointer event in this window, which comes
    // before SDL's own report of it.
    void HandlePointer(const X11WindowManager::Pointer& pointer);

private:
    // The SDL window, or null once the display is lost.
    SDL_Window* Native() const;
    void CreateNative();
    void DestroyNative();
    void Map();
    void EndFirstShow();
    void PrepareSurface();
    void CancelFirstShow();
    void Send(JEvent* event);
    void HandleWindowEvent(const SDL_Event& event);
    void HandleMouseEvent(const SDL_Event& event);
    // A press at the point in window pixels, and in logical ones: to the
    // frame or to the widgets.
    void HandlePress(int button, JPoint native, JPoint at, const SDL_MouseButtonEvent& press);
    // The window's normal size has come back during a drag of its caption.
    void FollowRestore();
    // Gives the window the keyboard where it has not got it.
    void TakeKeyboard();
    void EndFramePress();
    // Keys to the application, or only to that widget when one is given.
    void HandleKeyEvent(const SDL_Event& event, JWidget* onlyTo = nullptr);
    static bool IsKeyEvent(const SDL_Event& event);
    void ForwardKeyEvent(const SDL_Event& event);
    // The window's rectangle on the screen, from where a pointer event was
    // in it and on the screen.
    JRect ScreenRect(const X11WindowManager::Pointer& pointer) const;
    void Place(const JRect& rect);
    // The stand-in for the drop shadow, in the frame buffer.
    void DrawShadowEdge();
    void UpdateFrameBuffer(int width, int height);
    // Makes the pixels of the frame buffer's size, cleared, unless held.
    void HoldFrameBuffer();
    void EraseRow(int y, int x1, int x2);
    // A logical rectangle's pixels in the frame buffer: x, y, width, height.
    SDL_Rect PhysicalArea(const JRect& rect) const;
    void Present(SDL_Rect area);
    void UpdateLogicalGeometry(bool position, bool size);
    void UpdateScaleFactor();
    void FollowHitTestCursor(int code);
    void SyncState(uint8_t state);
    JPoint ToLogical(int x, int y) const;
    int ToPhysical(int length) const;

    SDL_Window* mWindow = nullptr;
    uint32_t mWindowID = 0;
    unsigned long mXWindow = 0;
    JVector<uint32_t> mFrameBuffer;
    int mBufferWidth = 0;
    int mBufferHeight = 0;
    SdlWindow* mParent = nullptr;
    JString mTitle;
    bool mPopup = false;
    bool mModal = false;
    bool mDrawShadow = false;
    bool mAlwaysOnTop = false;
    bool mNotice = false;
    int mHitCursor = 0;
    SdlWindowDrag mDrag;
    // The left button is down on the caption or a border.
    bool mFramePress = false;
    // The hit code of the last left press, for telling double-clicks.
    int mLastLeftCode = -1;
    JRect mPlaced;
    // Where the X server put the last button press or release, in window
    // pixels, until SDL's report of it comes.
    std::optional<JPoint> mButtonPoint;
    bool mFirstShowPending = false;
    int mFirstShowTimer = 0;
};
