/*
 * Gives each widget a rectangle in its parent's coordinates and ties it to one native window, its
 * own when the Window flag is set, else the one its nearest window-owning ancestor holds.
 * Geometry, visibility and style setters update that state, then ask the parent or this widget for
 * a relayout or repaint, and send Move, Resize, Show and similar events through Notify. SetWindow
 * and BindChildren keep every non-owning descendant pointing at the same native window, while
 * owned windows are only reparented natively. Native notices (hit tests, close requests, moves,
 * resizes, activation) arrive as WindowEvent and are mapped back onto the widget. Coordinate
 * mapping walks up to the window owner and applies the native scale factor there.
 */
#include <viewkit/JApplication.h>
#include <viewkit/JPainter.h>
#include <viewkit/JWidget.h>
#include <viewkit/Platform.h>
#include <viewkit/PlatformWindow.h>

#include <algorithm>
#include <cmath>

// Font and native window start as the parent's, so a new child draws into its parent's window
// before any ParentChanged arrives.
JWidget::JWidget(JWidget* parent)
    : JPaintDevice(parent), mFont(parent ? parent->mFont : JFont()),
      mWindow(parent ? parent->mWindow : nullptr)
{
}

JWidget::~JWidget()
{
    JApplication::CleanMark(this);
    // Children are unbound before the window is deleted, so none of them keeps a pointer to it.
    if (OwnsWindow()) {
        // Windows owned by this one outlive it as top-level windows.
        BindChildren(nullptr);
        delete mWindow;
        mWindow = nullptr;
    }
}

bool JWidget::Event(JEvent* event)
{
    switch (event->Type()) {
    case JEvent::Hide:
        // A hidden widget drops its mark in the application.
        JApplication::CleanMark(this);
        return true;
    case JEvent::Paint:
        PaintEvent(static_cast<JPaintEvent*>(event));
        return true;
    case JEvent::MouseMove:
    case JEvent::MousePress:
    case JEvent::MouseRelease:
    case JEvent::MouseClick:
    case JEvent::MouseDoubleClick:
        MouseEvent(static_cast<JMouseEvent*>(event));
        return true;
    case JEvent::MouseWheel:
        // Returned unhandled, unlike the other mouse kinds.
        return false;
    case JEvent::ParentChanged:
        // A widget with its own window keeps it and only reparents it natively; any other widget
        // adopts the new parent's window, or none, and passes it down its subtree.
        if (OwnsWindow()) {
            JWidget* parent = ParentWidget();
            mWindow->SetParent(parent ? parent->mWindow : nullptr);
        } else {
            JWidget* parent = ParentWidget();
            SetWindow(parent ? parent->mWindow : nullptr);
        }
        return true;
    case JEvent::WindowEvent:
        HandleWindowEvent(static_cast<JWindowEvent*>(event));
        return true;
    default:
        return JPaintDevice::Event(event);
    }
}

void JWidget::HandleWindowEvent(JWindowEvent* event)
{
    switch (event->mKind) {
    case JWindowEvent::HitTest: {
        // While a widget holds the capture, it answers the native hit test instead of this one.
        JWidget* asked = JApplication::CapturedWidget();
        if (!asked)
            asked = this;
        event->mResult = asked->HitTest(event->mPoint.x, event->mPoint.y);
        break;
    }
    case JWindowEvent::CloseRequest: {
        JEvent close(JEvent::Close);
        // The widget is deleted only if its Close handler accepts; the result is 0 either way.
        if (Event(&close))
            JApplication::DeleteLater(this);
        event->mResult = 0;
        break;
    }
    case JWindowEvent::Moved: {
        // The native top-left is adopted and the current size kept; Move fires only if it differs.
        JPoint position = mWindow->mGeometry.TopLeft();
        if (position != mGeometry.TopLeft()) {
            mGeometry = {position.x, position.y, position.x + Width() - 1, position.y + Height() - 1};
            PositionChanged();
        }
        break;
    }
    case JWindowEvent::Resized: {
        // Keeps the top-left and takes the native size, so a 300 x 200 native rect on a widget at
        // (10, 20) gives right 309 and bottom 219.
        JSize size = mWindow->mGeometry.Size();
        if (size != mGeometry.Size()) {
            mGeometry.right = mGeometry.left + size.width - 1;
            mGeometry.bottom = mGeometry.top + size.height - 1;
            SizeChanged();
        }
        // The whole widget is repainted at once even when the size did not change.
        RequestUpdate(LocalRect(), true);
        break;
    }
    case JWindowEvent::Activated:
        // Only a popup without StayShown hides when its window loses activation.
        if ((mWindowFlags & (JWindowFlagPopup | JWindowFlagStayShown)) == JWindowFlagPopup &&
            event->mActive == 0)
            SetVisible(false);
        break;
    default:
        break;
    }
}

void JWidget::GetPaintBuffer(JPaintBuffer* buffer)
{
    // The paint clip is already in this widget's coordinates: the loop sets it
    // for each widget it paints.
    mWindow->GetPaintBuffer(buffer);
    // Adds the offsets of this widget and each non-owning ancestor, stopping before the window
    // owner, whose geometry is in native coordinates. A child at (10, 5) in a panel at (20, 30) in
    // the window gets an origin shifted by (30, 35).
    for (const JWidget* w = this; w && !w->OwnsWindow(); w = w->ParentWidget()) {
        buffer->mOrigin.x += w->mGeometry.left;
        buffer->mOrigin.y += w->mGeometry.top;
    }
}

int JWidget::HitTest(int, int)
{
    return 0;
}

// The background is painted first, so the border is drawn over it.
void JWidget::PaintEvent(JPaintEvent*)
{
    JPainter painter(this);
    DrawBackground(painter, LocalRect(), mBackColor);
    DrawBorder(painter, mBorderColor);
}

JSize JWidget::TrimSize(const JSize& size) const
{
    // Clamps to the maximum first and the minimum last, so the minimum wins when they conflict:
    // width 10 with minimum 20 and maximum 15 gives 20.
    int width = std::max(std::min(size.width, mMaximumSize.width), mMinimumSize.width);
    int height = std::max(std::min(size.height, mMaximumSize.height), mMinimumSize.height);
    return {width, height};
}

void JWidget::SetGeometry(const JRect& rect)
{
    // Keeps the requested top-left and trims only the size; the parent hears of it only if the
    // geometry really changed.
    JSize size = TrimSize(rect.Size());
    const JRect old = mGeometry;
    ApplyGeometry({rect.left, rect.top, rect.left + size.width - 1, rect.top + size.height - 1});
    if (mGeometry != old)
        if (JWidget* parent = ParentWidget())
            parent->ChildPlaced(this);
}

void JWidget::ApplyGeometry(const JRect& rect)
{
    // Setting the same rect sends no events.
    if (rect == mGeometry)
        return;
    JRect old = mGeometry;
    mGeometry = rect;
    if (OwnsWindow()) {
        mWindow->SetGeometry(rect);
    } else if (JWidget* parent = ParentWidget(); parent && (mState & StateVisible)) {
        if (mDock != JDockNone)
            parent->RequestRelayout(false);
        parent->RequestUpdate(old.IsValid() ? old | rect : rect, false);
    }
    if (old.TopLeft() != rect.TopLeft())
        PositionChanged();
    if (old.Size() != rect.Size())
        SizeChanged();
}

void JWidget::SetMinimumSize(const JSize& size)
{
    if (size == mMinimumSize)
        return;
    mMinimumSize = size;
    // Reapplying the current geometry trims the present size to the new limit.
    SetGeometry(mGeometry);
    if (OwnsWindow())
        mWindow->SetMinimumSize(size);
}

void JWidget::SetMaximumSize(const JSize& size)
{
    if (size == mMaximumSize)
        return;
    mMaximumSize = size;
    SetGeometry(mGeometry);
    if (OwnsWindow())
        mWindow->SetMaximumSize(size);
}

JRect JWidget::InnerRect() const
{
    // Local coordinates shrunk by the border on each side.
    return {mBorder.left, mBorder.top, Width() - 1 - mBorder.right, Height() - 1 - mBorder.bottom};
}

void JWidget::CenterTo(JWidget* widget)
{
    if (!widget)
        return;
    const JRect& over = widget->mGeometry;
    // Assumes both rects are in the same coordinate space. Over a widget at left 0 and 200 wide, a
    // 100-wide widget gets left (199 - 99) / 2 = 50.
    int left = over.left + ((over.Width() - 1) - (Width() - 1)) / 2;
    int top = over.top + ((over.Height() - 1) - (Height() - 1)) / 2;
    SetGeometry({left, top, left + Width() - 1, top + Height() - 1});
}

void JWidget::CenterToScreen()
{
    // Only a widget with its own window can be centred on the screen.
    if (!OwnsWindow())
        return;
    mWindow->CenterOnScreen();
    JRect native = mWindow->mGeometry;
    bool moved = native.TopLeft() != mGeometry.TopLeft();
    // The native rect is adopted directly, bypassing trimming and ApplyGeometry; only Move is
    // sent.
    mGeometry = native;
    if (moved)
        PositionChanged();
}

void JWidget::PositionChanged()
{
    JEvent move(JEvent::Move);
    Notify(&move, false);
}

void JWidget::SizeChanged()
{
    // A resize relays the widget out synchronously before Resize is sent.
    RequestRelayout(true);
    JEvent resize(JEvent::Resize);
    Notify(&resize, false);
}

void JWidget::SetDock(JDock dock)
{
    if (dock == mDock)
        return;
    mDock = dock;
    JWidget* parent = ParentWidget();
    // Only a visible child drawing into its parent's window affects the parent's layout.
    if ((mState & StateVisible) && !OwnsWindow() && parent)
        parent->RequestRelayout(false);
}

void JWidget::RequestRelayout(bool now)
{
    // Also skipped while a posted relayout is pending, even when one is asked for now.
    if (!IsContainer() || !(mState & StateVisible) || mRelayoutPending)
        return;
    mRelayoutPending = true;
    if (now) {
        JEvent relayout(JEvent::Relayout);
        Notify(&relayout, false);
        // The flag is set around the synchronous Relayout event, and any relayout asked for while
        // it runs is dropped.
        mRelayoutPending = false;
        return;
    }
    auto* relayout = new JEvent(JEvent::Relayout);
    // The event may outlive this widget: its callback runs whenever it is destroyed.
    relayout->mCallback = [this, alive = std::weak_ptr<const void>(SlotToken())] {
        if (!alive.expired())
            mRelayoutPending = false;
    };
    JApplication::PostEvent(this, relayout);
}

void JWidget::SetFont(const JFont& font)
{
    // Not compared with the old font: each call repaints and sends FontChanged.
    mFont = font;
    Repaint();
    JEvent changed(JEvent::FontChanged);
    Notify(&changed, false);
}

void JWidget::SetBorder(const JMargin& border)
{
    if (border == mBorder)
        return;
    mBorder = border;
    if (IsContainer() && (mState & StateVisible) && !mRelayoutPending)
        RequestRelayout(false);
    Repaint();
}

void JWidget::SetForeColor(JColor color)
{
    if (color == mForeColor)
        return;
    mForeColor = color;
    Repaint();
}

void JWidget::SetBackColor(JColor color)
{
    if (color == mBackColor)
        return;
    mBackColor = color;
    Repaint();
}

void JWidget::SetBorderColor(JColor color)
{
    if (color == mBorderColor)
        return;
    mBorderColor = color;
    Repaint();
}

void JWidget::SetRadius(int radius)
{
    // Compared after the same 16-bit conversion that is stored.
    if (uint16_t(radius) == mRadius)
        return;
    mRadius = uint16_t(radius);
    Repaint();
}

void JWidget::DrawBackground(JPainter& painter, const JRect& rect, JColor color)
{
    if (mRadius == 0) {
        painter.FillRect(rect, color);
        return;
    }
    int thickest = std::max({mBorder.top, mBorder.bottom, mBorder.left, mBorder.right});
    if (thickest == 0) {
        painter.FillRoundedRect(rect, mRadius, color);
        return;
    }
    // The fill is inset by half the thickest border, so it sits under the stroke's centre: on a
    // 100-wide LocalRect with thickness 4 it spans 2 to 97.
    int half = thickest / 2;
    painter.FillRoundedRect(
        {half, half, (rect.right - rect.left) + half - thickest, (rect.bottom - rect.top) + half - thickest},
        mRadius, color);
}

void JWidget::DrawBorder(JPainter& painter, JColor color)
{
    int thickest = std::max({mBorder.top, mBorder.bottom, mBorder.left, mBorder.right});
    if (thickest == 0)
        return;
    int right = Width() - 1;
    int bottom = Height() - 1;
    // Rounded corners use one stroke of the thickest side's width along LocalRect; otherwise each
    // side gets its own thickness.
    if (mRadius != 0) {
        painter.SetPen(color, thickest);
        painter.DrawRoundedRect(LocalRect(), mRadius);
        return;
    }
    // Top and bottom bands span the full width; the left and right bands fill only the rows
    // between them. A top border of 2 covers rows 0 and 1.
    painter.FillRect({0, 0, right, mBorder.top - 1}, color);
    painter.FillRect({0, Height() - mBorder.bottom, right, bottom}, color);
    painter.FillRect({0, mBorder.top, mBorder.left - 1, bottom - mBorder.bottom}, color);
    painter.FillRect({Width() - mBorder.right, mBorder.top, right, bottom - mBorder.bottom}, color);
}

void JWidget::SetStateBit(uint8_t bit, bool on)
{
    mState = on ? uint8_t(mState | bit) : uint8_t(mState & ~bit);
}

void JWidget::SetEnabled(bool enabled)
{
    if (enabled == Enabled())
        return;
    SetStateBit(StateEnabled, enabled);
    JEvent changed(JEvent::EnabledChanged);
    Notify(&changed, false);
    Repaint();
}

void JWidget::SetVisible(bool visible)
{
    // A window owner reads visibility from its native window, since the flag may say visible
    // before the window was ever shown.
    bool current = OwnsWindow() ? mWindow->Visible() : (mState & StateVisible) != 0;
    if (current == visible) {
        // A window never shown is hidden already: it keeps its flag as told.
        SetStateBit(StateVisible, visible);
        return;
    }
    SetStateBit(StateVisible, visible);
    if (!OwnsWindow()) {
        // The parent repaints the area this widget covered or will cover.
        if (JWidget* parent = ParentWidget()) {
            parent->RequestRelayout(false);
            parent->RequestUpdate(mGeometry, false);
        }
    } else if (visible) {
        // A window being shown gets a posted relayout and a repaint before the native show.
        RequestRelayout(false);
        Repaint();
        mWindow->Show();
    } else {
        mWindow->Hide();
    }
    JEvent shown(visible ? JEvent::Show : JEvent::Hide);
    // The event goes to the whole subtree, including hidden children and ones with their own
    // windows.
    NotifyVisibleEvent(&shown);
}

void JWidget::NotifyVisibleEvent(JEvent* event)
{
    Notify(event, false);
    // The same event object is sent to each widget in turn, parent before children.
    for (JObject* child : Children())
        if (child->IsWidget())
            static_cast<JWidget*>(child)->NotifyVisibleEvent(event);
}

bool JWidget::Visible(bool withAncestors) const
{
    if (!(mState & StateVisible))
        return false;
    if (withAncestors)
        for (const JWidget* w = ParentWidget(); w; w = w->ParentWidget())
            if (!(w->mState & StateVisible))
                return false;
    return true;
}

void JWidget::SetWindowFlags(JWindowFlags flags)
{
    // Popup and Modal force the Window bit; the changed bits are computed on this normalised
    // value.
    uint8_t wanted = flags;
    if (wanted & (JWindowFlagPopup | JWindowFlagModal))
        wanted |= JWindowFlagWindow;
    if (wanted == mWindowFlags)
        return;
    uint8_t changed = mWindowFlags ^ wanted;
    mWindowFlags = JWindowFlags(wanted);
    JWidget* parent = ParentWidget();
    // Gaining the Window bit creates a native window, binds it and the subtree, and gives it the
    // current geometry; losing it deletes the window and rejoins the parent's.
    if ((changed & JWindowFlagWindow) && (wanted & JWindowFlagWindow)) {
        SetWindow(Platform::CreatePlatformWindow(this));
        mWindow->SetGeometry(mGeometry);
    } else if (changed & JWindowFlagWindow) {
        delete mWindow;
        mWindow = nullptr;
        SetWindow(parent ? parent->mWindow : nullptr);
    }
    if (!(wanted & JWindowFlagWindow))
        return;
    // Only attributes that changed are sent to the native window.
    if (changed & JWindowFlagPopup)
        mWindow->SetPopup((wanted & JWindowFlagPopup) != 0);
    if (changed & JWindowFlagDrawShadow)
        mWindow->SetDrawShadow((wanted & JWindowFlagDrawShadow) != 0);
    if (changed & JWindowFlagAlwaysOnTop)
        mWindow->SetAlwaysOnTop((wanted & JWindowFlagAlwaysOnTop) != 0);
    if (changed & JWindowFlagModal)
        mWindow->SetModal((wanted & JWindowFlagModal) != 0);
    if (changed & JWindowFlagNotice)
        mWindow->SetNotice((wanted & JWindowFlagNotice) != 0);
}

void JWidget::SetWindow(PlatformWindow* window)
{
    mWindow = window;
    // An owner's new window is made a native child of the parent's window, or top-level without
    // one.
    if (OwnsWindow() && window) {
        JWidget* parent = ParentWidget();
        window->SetParent(parent ? parent->mWindow : nullptr);
    }
    BindChildren(window);
}

void JWidget::BindChildren(PlatformWindow* window)
{
    for (JObject* child : Children()) {
        if (!child->IsWidget())
            continue;
        auto* widget = static_cast<JWidget*>(child);
        // Owned windows are only reparented natively; any other child takes the window and passes
        // it on down, so a whole non-owning subtree shares one pointer.
        if (widget->OwnsWindow())
            widget->mWindow->SetParent(window);
        else
            widget->SetWindow(window);
    }
}

int JWidget::WindowState() const
{
    return mWindow->mWindowState;
}

void JWidget::Close()
{
    // These window commands do nothing on a widget without its own window.
    if (OwnsWindow())
        mWindow->Close();
}

void JWidget::ShowNormal()
{
    if (OwnsWindow())
        mWindow->ShowNormal();
}

void JWidget::ShowMinimized()
{
    if (OwnsWindow())
        mWindow->ShowMinimized();
}

void JWidget::ShowMaximized()
{
    if (OwnsWindow())
        mWindow->ShowMaximized();
}

void JWidget::ShowFullScreen()
{
    if (OwnsWindow())
        mWindow->ShowFullScreen();
}

void JWidget::Exec()
{
    SetVisible(true);
    JApplication::Exec(this);
}

void JWidget::Quit()
{
    SetVisible(false);
    // Hides first, then posts Quit, which the nested loop started by Exec waits for.
    JApplication::PostEvent(this, new JEvent(JEvent::Quit));
}

JWidget* JWidget::ParentWidget() const
{
    JObject* parent = Parent();
    return parent && parent->IsWidget() ? static_cast<JWidget*>(parent) : nullptr;
}

JWidget* JWidget::GetTopParent()
{
    JWidget* top = this;
    while (JWidget* parent = top->ParentWidget())
        top = parent;
    return top;
}

bool JWidget::IsAncestorOf(const JWidget* widget) const
{
    // Starts from the widget's parent, so a widget is not its own ancestor; null gives false.
    for (const JWidget* w = widget ? widget->ParentWidget() : nullptr; w; w = w->ParentWidget())
        if (w == this)
            return true;
    return false;
}

JWidget* JWidget::GetChildAt(const JPoint& point, bool topmostFirst, bool visibleOnly, bool enabledOnly) const
{
    const JVector<JObject*>& children = Children();
    size_t count = children.Size();
    for (size_t i = 0; i < count; ++i) {
        // The point is in this widget's coordinates; with topmostFirst the child list is scanned
        // from its end. Children with their own windows are skipped, and the search does not
        // descend into grandchildren.
        JObject* child = children[topmostFirst ? count - 1 - i : i];
        if (!child->IsWidget())
            continue;
        auto* widget = static_cast<JWidget*>(child);
        if (widget->OwnsWindow() || (visibleOnly && !(widget->mState & StateVisible)) ||
            (enabledOnly && !widget->Enabled()))
            continue;
        if (widget->mGeometry.Contains(point))
            return widget;
    }
    return nullptr;
}

JPoint JWidget::MapToParent(const JPoint& point) const
{
    return {point.x + mGeometry.left, point.y + mGeometry.top};
}

JPoint JWidget::MapFromParent(const JPoint& point) const
{
    return {point.x - mGeometry.left, point.y - mGeometry.top};
}

const JWidget* JWidget::WindowWidget() const
{
    const JWidget* w = this;
    while (w && !w->OwnsWindow())
        w = w->ParentWidget();
    return w;
}

JPoint JWidget::MapToGlobal(const JPoint& point) const
{
    JPoint p = point;
    const JWidget* w = this;
    // Offsets up to the window owner are in logical units; the owner then scales them and adds its
    // native position. With scale 1.5 and the window at (100, 200), (10, 10) maps to (115, 215);
    // with no owner the root-relative point is returned unscaled.
    for (; w && !w->OwnsWindow(); w = w->ParentWidget())
        p = w->MapToParent(p);
    if (!w)
        return p;
    double scale = w->mWindow->mScaleFactor;
    return {w->mGeometry.left + int(std::round(p.x * scale)),
            w->mGeometry.top + int(std::round(p.y * scale))};
}

JPoint JWidget::MapFromGlobal(const JPoint& point) const
{
    JPoint p = point;
    if (const JWidget* window = WindowWidget()) {
        double scale = window->mWindow->mScaleFactor;
        // The inverse of MapToGlobal, truncating toward zero: (115, 215) maps back to (10, 10).
        p = {int((p.x - window->mGeometry.left) / scale), int((p.y - window->mGeometry.top) / scale)};
    }
    for (const JWidget* w = this; w && !w->OwnsWindow(); w = w->ParentWidget())
        p = w->MapFromParent(p);
    return p;
}

void JWidget::RequestUpdate(const JRect& rect, bool now)
{
    // The rect is in this widget's local coordinates.
    JApplication::RequestUpdate(this, rect, now);
}
