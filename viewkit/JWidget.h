#pragma once

#include <viewkit/JColor.h>
#include <viewkit/JEvent.h>
#include <viewkit/JFont.h>
#include <viewkit/JGeometry.h>
#include <viewkit/JLayoutTypes.h>
#include <viewkit/JPaintDevice.h>
#include <viewkit/ViewKitExport.h>

#include <cstdint>

class JPainter;
class PlatformWindow;

// Popup and Modal imply Window.
enum JWindowFlags : uint8_t
{
    JWindowFlagNone = 0,
    JWindowFlagWindow = 1,
    JWindowFlagPopup = 2,
    JWindowFlagModal = 4,
    JWindowFlagAlwaysOnTop = 8,
    JWindowFlagDrawShadow = 16,
    // A popup that stays shown when another window is activated.
    JWindowFlagStayShown = 32,
    // Shown without taking the keyboard focus, which the window manager
    // never gives it either: a notice beside the operator's work.
    JWindowFlagNotice = 64,
};

// The base of everything on screen: a rectangle in the parent's coordinates
// that draws into a native window, its own when the Window flag is set, else
// the one of its nearest ancestor that has one. Children paint over their
// parent, clipped to it.
class VIEWKIT_API JWidget : public JPaintDevice
{
public:
    enum StateBit : uint8_t
    {
        StateEnabled = 2,
        StateVisible = 4,
        StateMovable = 8,
        StateResizable = 16,
        StateMouseTransparent = 32,
        StateFocusToParent = 64,
    };
    static constexpr uint8_t FocusOnPress = 2;

    explicit JWidget(JWidget* parent = nullptr);
    ~JWidget() override;

    bool IsWidget() const override { return true; }
    bool Event(JEvent* event) override;
    void GetPaintBuffer(JPaintBuffer* buffer) override;
    virtual bool IsContainer() const { return false; }
    // The native hit-test code of a logical point; 0 is client area.
    virtual int HitTest(int x, int y);

    void SetGeometry(const JRect& rect);
    const JRect& Geometry() const { return mGeometry; }
    int Width() const { return mGeometry.Width(); }
    int Height() const { return mGeometry.Height(); }
    // (0, 0, width - 1, height - 1).
    JRect LocalRect() const { return {0, 0, Width() - 1, Height() - 1}; }
    virtual void SetMinimumSize(const JSize& size);
    const JSize& MinimumSize() const { return mMinimumSize; }
    void SetMaximumSize(const JSize& size);
    const JSize& MaximumSize() const { return mMaximumSize; }
    JSize TrimSize(const JSize& size) const;
    JRect InnerRect() const;
    void CenterTo(JWidget* widget);
    void CenterToScreen();

    void SetDock(JDock dock);
    JDock Dock() const { return mDock; }
    void SetAnchor(JAnchor anchor) { mAnchor = anchor; }
    JAnchor Anchor() const { return mAnchor; }
    // Where the program last put a widget and its parent's layout area then
    // (empty while the parent had no size): the layout places an undocked
    // widget from these and the area's current size, so any sequence of
    // sizes ends where going there directly would.
    struct Placement
    {
        JRect mPlaced;
        JRect mArea;
    };
    Placement& LayoutPlacement() { return mPlacement; }
    void RequestRelayout(bool now);
    bool RelayoutPending() const { return mRelayoutPending; }

    void SetFont(const JFont& font);
    const JFont& Font() const { return mFont; }
    void SetBorder(const JMargin& border);
    const JMargin& Border() const { return mBorder; }
    void SetForeColor(JColor color);
    JColor ForeColor() const { return mForeColor; }
    void SetBackColor(JColor color);
    JColor BackColor() const { return mBackColor; }
    void SetBorderColor(JColor color);
    JColor BorderColor() const { return mBorderColor; }
    void SetRadius(int radius);
    int Radius() const { return mRadius; }
    void DrawBackground(JPainter& painter, const JRect& rect, JColor color);
    void DrawBorder(JPainter& painter, JColor color);

    void SetEnabled(bool enabled);
    bool Enabled() const { return (mState & StateEnabled) != 0; }
    void SetVisible(bool visible);
    bool Visible(bool withAncestors) const;
    void SetMovable(bool movable) { SetStateBit(StateMovable, movable); }
    bool Movable() const { return (mState & StateMovable) != 0; }
    void SetResizable(bool resizable) { SetStateBit(StateResizable, resizable); }
    bool Resizable() const { return (mState & StateResizable) != 0; }
    void SetMouseTransparent(bool transparent) { SetStateBit(StateMouseTransparent, transparent); }
    bool MouseTransparent() const { return (mState & StateMouseTransparent) != 0; }
    void SetFocusToParent(bool toParent) { SetStateBit(StateFocusToParent, toParent); }
    bool FocusToParent() const { return (mState & StateFocusToParent) != 0; }
    void SetFocusPolicy(uint8_t policy) { mFocusPolicy = policy; }
    uint8_t FocusPolicy() const { return mFocusPolicy; }
    void SetWindowFlags(JWindowFlags flags);
    JWindowFlags WindowFlags() const { return mWindowFlags; }
    bool OwnsWindow() const { return (mWindowFlags & JWindowFlagWindow) != 0; }
    PlatformWindow* Window() const { return mWindow; }
    // 0 normal, 1 minimized, 2 maximized.
    int WindowState() const;

    void Close();
    void ShowNormal();
    void ShowMinimized();
    void ShowMaximized();
    void ShowFullScreen();
    // Shows the widget and waits in a nested loop until its Quit.
    void Exec();
    void Quit();

    JWidget* ParentWidget() const;
    JWidget* GetTopParent();
    bool IsAncestorOf(const JWidget* widget) const;
    JWidget* GetChildAt(const JPoint& point, bool topmostFirst, bool visibleOnly, bool enabledOnly) const;
    JPoint MapToParent(const JPoint& point) const;
    JPoint MapFromParent(const JPoint& point) const;
    JPoint MapToGlobal(const JPoint& point) const;
    JPoint MapFromGlobal(const JPoint& point) const;

    void RequestUpdate(const JRect& rect, bool now);
    void Repaint() { RequestUpdate(LocalRect(), false); }

protected:
    virtual void PaintEvent(JPaintEvent* event);
    // The program put a child somewhere else.
    virtual void ChildPlaced(JWidget*) {}
    virtual void MouseEvent(JMouseEvent*) {}

    void SetWindow(PlatformWindow* window);
    void PositionChanged();
    void SizeChanged();
    void NotifyVisibleEvent(JEvent* event);

private:
    void SetStateBit(uint8_t bit, bool on);
    void ApplyGeometry(const JRect& rect);
    void BindChildren(PlatformWindow* window);
    void HandleWindowEvent(JWindowEvent* event);
    const JWidget* WindowWidget() const;

    bool mRelayoutPending = false;
    uint8_t mState = StateEnabled | StateVisible | StateMovable | StateResizable;
    uint8_t mFocusPolicy = 0;
    JWindowFlags mWindowFlags = JWindowFlagNone;
    JDock mDock = JDockNone;
    JAnchor mAnchor = JAnchorTop | JAnchorLeft;
    uint16_t mRadius = 0;
    JFont mFont;
    JRect mGeometry;
    JSize mMinimumSize{0, 0};
    JSize mMaximumSize{65535, 65535};
    JColor mForeColor = 0xFF000000;
    JColor mBackColor = 0;
    JColor mBorderColor = 0;
    JMargin mBorder;
    Placement mPlacement;
    PlatformWindow* mWindow = nullptr;
};
