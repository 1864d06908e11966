#pragma once

#include <viewkit/JGeometry.h>
#include <viewkit/ViewKitExport.h>

#include <cstdint>

class JObject;
class JString;
struct JEvent;
struct JPaintBuffer;

using PlatformEventCallback = void (*)(JObject* window, JEvent* event);

// A native top-level window behind a widget with the Window flag. The widget
// owns it; the window makes events for that widget and hands them to the
// callback. Geometry is logical except where said.
class VIEWKIT_API PlatformWindow
{
public:
    PlatformWindow(JObject* owner, PlatformEventCallback callback);
    PlatformWindow(const PlatformWindow&) = delete;
    PlatformWindow& operator=(const PlatformWindow&) = delete;
    // Leaves the application's repaint list.
    virtual ~PlatformWindow();

    virtual bool Visible() = 0;
    virtual void GetPaintBuffer(JPaintBuffer* buffer) = 0;
    // The top-left is in screen pixels, the size in logical pixels.
    virtual void SetGeometry(const JRect& rect) = 0;
    virtual void SetMinimumSize(const JSize& size) = 0;
    virtual void SetMaximumSize(const JSize& size) = 0;
    // Clears the pixels of a logical rectangle to transparent.
    virtual void Erase(const JRect& rect) = 0;
    // Presents the pixels.
    virtual void Update() = 0;
    // Presents the pixels of a logical rectangle; those outside it are as
    // presented before.
    virtual void UpdateArea(const JRect& rect) { Update(); }
    // Asks the owner (CloseRequest); the window stays until its widget goes.
    virtual void Close() = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    virtual void ShowNormal() = 0;
    virtual void ShowMinimized() = 0;
    virtual void ShowMaximized() = 0;
    virtual void ShowFullScreen() = 0;
    virtual void CenterOnScreen() = 0;
    virtual void SetFocus() = 0;
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual void SetDrawShadow(bool enable) = 0;
    virtual void SetAlwaysOnTop(bool enable) = 0;
    // Popups do not keep the application alive.
    virtual void SetPopup(bool enable) = 0;
    virtual void SetModal(bool enable) = 0;
    // A notice is shown without taking the keyboard focus, and a window
    // manager never gives it the focus. Platforms without one ignore it.
    virtual void SetNotice(bool enable) {}
    // The owner window: this one stays above it and hides with it.
    virtual void SetParent(PlatformWindow* parent) = 0;
    // Where the input method shows its candidates: the caret, in logical
    // window coordinates. Platforms without one ignore it.
    virtual void SetTextInputRect(const JRect& rect) {}
    // The name that task bars and window lists show.
    virtual void SetTitle(const JString& title) {}

    enum State : uint8_t
    {
        Normal = 0,
        Minimized = 1,
        Maximized = 2,
    };

    // 32-bit premultiplied pixels, rows of the physical width.
    uint32_t* mPixels = nullptr;
    JObject* mOwner = nullptr;
    double mScaleFactor = 1.0;
    PlatformEventCallback mEventCallback = nullptr;
    JRect mPaintClip;
    // Logical area waiting for the next repaint.
    JRect mDirtyRect;
    // Top-left: content top-left in screen pixels; size: logical.
    JRect mGeometry;
    // The default limits bound nothing.
    static constexpr JSize NoMinimumSize{0, 0};
    static constexpr JSize NoMaximumSize{65535, 65535};
    JSize mMinimumSize = NoMinimumSize;
    JSize mMaximumSize = NoMaximumSize;
    uint8_t mWindowState = Normal;
};
