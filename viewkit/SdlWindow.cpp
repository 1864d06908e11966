#include <viewkit/JApplication.h>
#include <viewkit/JEvent.h>
#include <viewkit/JPaintDevice.h>
#include <viewkit/JWidget.h>
#include <viewkit/JWindow.h>
#include <viewkit/SdlInput.h>
#include <viewkit/SdlPlatform.h>
#include <viewkit/SdlWindow.h>
#include <viewkit/X11Connection.h>
#include <viewkit/X11WindowManager.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
int Round(double value)
{
    return int(std::lround(value));
}

// Marks the close request that the program itself posts, which a window
// blocked by a modal one still takes, as it would a posted close message.
constexpr int32_t ProgramClose = 1;

constexpr uint32_t FirstShowDelayMs = 2000;

// The edge of a popup that asks for a shadow, where its border colour is
// not opaque.
constexpr JColor ShadowEdgeColor = 0xFFA0A0A0;

// On SDL's timer thread: the delay ends on the UI thread, through the queue.
uint32_t OnFirstShowTimer(uint32_t, void* windowID)
{
    SDL_Event event{};
    event.type = SdlPlatform::Instance().FirstShowEventType();
    event.user.windowID = uint32_t(reinterpret_cast<uintptr_t>(windowID));
    SDL_PushEvent(&event);
    return 0;
}
} // namespace

SdlWindow::SdlWindow(JObject* owner, PlatformEventCallback callback) : PlatformWindow(owner, callback)
{
    // The native window is made when it first shows: most popups (every
    // combo box's list, every menu) never do, and each costs the X server.
    SdlPlatform::Instance().AddWindow(this);
    SdlPlatform::Instance().RegisterWindow(this);
    // Laid out before it shows, at the scale of the display it will show on.
    if (const double scale = SdlPlatform::DisplayScale(0); scale > 0)
        mScaleFactor = scale;
}

SdlWindow::~SdlWindow()
{
    CancelFirstShow();
    SdlPlatform::Instance().RemoveWindow(this);
    DestroyNative();
}

SDL_Window* SdlWindow::Native() const
{
    // SDL's windows of a lost display stay SDL's: calls on them could wait
    // for ever.
    return SdlPlatform::DisplayLost() ? nullptr : mWindow;
}

void SdlWindow::DestroyNative()
{
    if (Native() != nullptr) {
        X11Connection::MapWait unmapping;
        SDL_DestroyWindow(mWindow);
    }
    mWindow = nullptr;
    mWindowID = 0;
    mXWindow = 0;
}

void SdlWindow::CreateNative()
{
    // Popups and menus: always on top and out of the task bar, which SDL can
    // only set when the window is made.
    uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    flags |= mPopup ? SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR : SDL_WINDOW_RESIZABLE;
    bool shown = Native() != nullptr && Visible();
    CancelFirstShow();
    DestroyNative();
    if (SdlPlatform::DisplayLost())
        return;
    int width = std::max(1, mBufferWidth);
    int height = std::max(1, mBufferHeight);
    mWindow = SDL_CreateWindow(mTitle.Data(), mGeometry.left, mGeometry.top, width, height, flags);
    mWindowID = mWindow != nullptr ? SDL_GetWindowID(mWindow) : 0;
    if (mWindow == nullptr)
        return;
    mXWindow = X11WindowManager::XWindow(mWindow);
    SdlPlatform::Instance().WatchConnection(mWindow);
    SdlPlatform::Instance().ApplyIcon(mWindow);
    if (mNotice)
        X11WindowManager::MakeNotice(mWindow);
    // Its caption and borders are dragged beyond it.
    if (!mPopup)
        (void)X11WindowManager::HoldPointerOnPress(mWindow);
    // NOTE: SDL resizes the window for each limit set, at several round trips
    // to the X server, whether the limit bounds anything or not. A new window
    // has none; it is given only those that bound it, or the program's many
    // hidden windows make its start-up wait on the X server thousands of
    // times, and on a loaded machine each wait is a wait for the processor.
    if (mMinimumSize != NoMinimumSize)
        SDL_SetWindowMinimumSize(mWindow, std::max(1, ToPhysical(mMinimumSize.width)),
                                 std::max(1, ToPhysical(mMinimumSize.height)));
    if (mMaximumSize != NoMaximumSize)
        SDL_SetWindowMaximumSize(mWindow, ToPhysical(mMaximumSize.width), ToPhysical(mMaximumSize.height));
    if (mAlwaysOnTop)
        SDL_SetWindowAlwaysOnTop(mWindow, SDL_TRUE);
    if (mParent != nullptr && mParent->Native() != nullptr)
        SDL_SetWindowModalFor(mWindow, mParent->Native());
    UpdateScaleFactor();
    if (shown)
        Show();
}

bool SdlWindow::Visible()
{
    return Native() != nullptr && (mFirstShowPending || (SDL_GetWindowFlags(Native()) & SDL_WINDOW_SHOWN) != 0);
}

void SdlWindow::GetPaintBuffer(JPaintBuffer* buffer)
{
    HoldFrameBuffer();
    buffer->mData = reinterpret_cast<uint8_t*>(mPixels);
    buffer->mWidth = mBufferWidth;
    buffer->mHeight = mBufferHeight;
    buffer->mStride = mBufferWidth * 4;
    buffer->mClip = mPaintClip;
    buffer->mScale = mScaleFactor;
}

int SdlWindow::ToPhysical(int length) const
{
    return Round(length * mScaleFactor);
}

JPoint SdlWindow::ToLogical(int x, int y) const
{
    return {Round(x / mScaleFactor), Round(y / mScaleFactor)};
}

void SdlWindow::SetGeometry(const JRect& rect)
{
    int width = std::max(1, rect.Width());
    int height = std::max(1, rect.Height());
    bool moved = rect.TopLeft() != mGeometry.TopLeft();
    bool sized = width != mGeometry.Width() || height != mGeometry.Height();
    if (!moved && !sized)
        return;
    mGeometry = {rect.left, rect.top, rect.left + width - 1, rect.top + height - 1};
    if (sized)
        UpdateFrameBuffer(ToPhysical(width), ToPhysical(height));
    if (Native() == nullptr)
        return;
    if (moved)
        SDL_SetWindowPosition(Native(), rect.left, rect.top);
    if (sized)
        SDL_SetWindowSize(Native(), mBufferWidth, mBufferHeight);
}

void SdlWindow::SetMinimumSize(const JSize& size)
{
    mMinimumSize = size;
    if (Native() != nullptr)
        SDL_SetWindowMinimumSize(Native(), std::max(1, ToPhysical(size.width)),
                                 std::max(1, ToPhysical(size.height)));
}

void SdlWindow::SetMaximumSize(const JSize& size)
{
    mMaximumSize = size;
    if (Native() != nullptr)
        SDL_SetWindowMaximumSize(Native(), std::max(1, ToPhysical(size.width)),
                                 std::max(1, ToPhysical(size.height)));
}

void SdlWindow::UpdateFrameBuffer(int width, int height)
{
    mBufferWidth = std::max(1, width);
    mBufferHeight = std::max(1, height);
    // The pixels are made when first painted: most of a program's windows
    // are dialogs that never show, and clearing a frame of each one's size
    // would hold up its start.
    const bool held = mPixels != nullptr;
    mFrameBuffer = JVector<uint32_t>();
    mPixels = nullptr;
    if (held)
        HoldFrameBuffer();
}

void SdlWindow::HoldFrameBuffer()
{
    if (mPixels != nullptr || mBufferWidth <= 0 || mBufferHeight <= 0)
        return;
    mFrameBuffer = JVector<uint32_t>(mBufferWidth * mBufferHeight);
    mPixels = mFrameBuffer.Data();
}

SDL_Rect SdlWindow::PhysicalArea(const JRect& rect) const
{
    int x1 = std::max(0, Round(rect.left * mScaleFactor));
    int y1 = std::max(0, Round(rect.top * mScaleFactor));
    int x2 = std::min(mBufferWidth, Round(rect.left * mScaleFactor) + Round(rect.Width() * mScaleFactor));
    int y2 = std::min(mBufferHeight, Round(rect.top * mScaleFactor) + Round(rect.Height() * mScaleFactor));
    return {x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1)};
}

void SdlWindow::Erase(const JRect& rect)
{
    if (mWindowState == Minimized)
        return;
    HoldFrameBuffer();
    if (mPixels == nullptr)
        return;
    const SDL_Rect area = PhysicalArea(rect);
    for (int y = area.y; y < area.y + area.h && area.w > 0; ++y)
        EraseRow(y, area.x, area.x + area.w);
}

void SdlWindow::EraseRow(int y, int x1, int x2)
{
    uint32_t* row = mPixels + y * mBufferWidth;
    std::fill(row + x1, row + x2, 0u);
    // Both top-left corners are screen pixels.
    const SdlWindow* owner = mParent;
    if (owner == nullptr || owner->mPixels == nullptr)
        return;
    int dx = mGeometry.left - owner->mGeometry.left;
    int ownerY = y + mGeometry.top - owner->mGeometry.top;
    int from = std::max(x1, -dx);
    int to = std::min(x2, owner->mBufferWidth - dx);
    if (ownerY < 0 || ownerY >= owner->mBufferHeight || from >= to)
        return;
    const uint32_t* beneath = owner->mPixels + ownerY * owner->mBufferWidth + dx;
    std::copy(beneath + from, beneath + to, row + from);
}

void SdlWindow::Update()
{
    Present({0, 0, mBufferWidth, mBufferHeight});
}

void SdlWindow::UpdateArea(const JRect& rect)
{
    // Antialiased edges at a fractional scale may reach one pixel further.
    SDL_Rect area = PhysicalArea(rect);
    if (mScaleFactor != std::floor(mScaleFactor))
        area = PhysicalArea({rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1});
    Present(area);
}

void SdlWindow::Present(SDL_Rect area)
{
    if (!Visible() || mFirstShowPending || mWindowState == Minimized || mPixels == nullptr)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(Native());
    if (surface == nullptr)
        return;
    area.w = std::min(area.w, std::min(surface->w, mBufferWidth) - area.x);
    area.h = std::min(area.h, std::min(surface->h, mBufferHeight) - area.y);
    if (area.w <= 0 || area.h <= 0)
        return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return;
    if (mPopup && mDrawShadow)
        DrawShadowEdge();
    const uint32_t* from = mPixels + size_t(area.y) * mBufferWidth + area.x;
    auto* to = static_cast<uint8_t*>(surface->pixels) + size_t(area.y) * surface->pitch +
               size_t(area.x) * surface->format->BytesPerPixel;
    SDL_ConvertPixels(area.w, area.h, SDL_PIXELFORMAT_ARGB8888, from, mBufferWidth * 4, surface->format->format,
                      to, surface->pitch);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(Native(), &area, 1);
}

void SdlWindow::Close()
{
    // Asynchronous, as a window manager's close request, which comes to a
    // window by its ID: a window never shown gets one now.
    if (mWindow == nullptr)
        CreateNative();
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = mWindowID;
    event.window.data1 = ProgramClose;
    SDL_PushEvent(&event);
}

void SdlWindow::Hide()
{
    CancelFirstShow();
    if (Native() == nullptr)
        return;
    // Where no window manager runs, the keyboard of a window that goes is
    // nobody's and typed keys are lost: the owner takes it back.
    bool focused = SDL_GetKeyboardFocus() == Native();
    {
        X11Connection::MapWait unmapping;
        SDL_HideWindow(Native());
    }
    if (focused && mParent != nullptr && mParent->Visible())
        mParent->SetFocus();
}

void SdlWindow::Show()
{
    if (mWindow == nullptr)
        CreateNative();
    if (Native() == nullptr || mFirstShowPending)
        return;
    if (mModal && mParent != nullptr && mParent->Native() != nullptr)
        SDL_SetWindowModalFor(Native(), mParent->Native());
    if (!mPopup && SdlPlatform::Instance().TakeFirstShow()) {
        mFirstShowTimer =
            SDL_AddTimer(FirstShowDelayMs, &OnFirstShowTimer, reinterpret_cast<void*>(uintptr_t(mWindowID)));
        mFirstShowPending = mFirstShowTimer != 0;
        if (mFirstShowPending) {
            PrepareSurface();
            return;
        }
    }
    Map();
    Update();
    SendMapped();
}

void SdlWindow::PrepareSurface()
{
    // Made, and its memory touched, while the first show waits: the first
    // frame is then only copied, which for a large window is most of the
    // time the operator waits for it.
    SDL_Surface* surface = SDL_GetWindowSurface(Native());
    if (surface != nullptr && surface->pixels != nullptr && !SDL_MUSTLOCK(surface))
        std::memset(surface->pixels, 0, size_t(surface->pitch) * size_t(surface->h));
}

void SdlWindow::EndFirstShow()
{
    if (!mFirstShowPending)
        return;
    mFirstShowPending = false;
    mFirstShowTimer = 0;
    Map();
    // Popups opened during the delay were mapped before it.
    SdlPlatform::Instance().RaiseAbove(this);
    Update();
    SendMapped();
}

void SdlWindow::Map()
{
    X11Connection::MapWait mapping;
    X11WindowManager::RestateBeforeShow(Native());
    if (!mNotice) {
        SDL_ShowWindow(Native());
        return;
    }
    X11WindowManager::ShowNotice(Native(), SDL_GetKeyboardFocus());
    // A list or menu open now stays above the notice, in the operator's reach.
    SdlPlatform::Instance().RaiseOpenPopups(this);
}

void SdlWindow::ApplyIcon()
{
    SdlPlatform::Instance().ApplyIcon(Native());
}

void SdlWindow::Raise()
{
    // SDL's raise also asks the window manager to activate the window.
    if (Native() != nullptr && !X11WindowManager::Raise(Native()))
        SDL_RaiseWindow(Native());
}

void SdlWindow::CancelFirstShow()
{
    if (mFirstShowTimer != 0)
        SDL_RemoveTimer(mFirstShowTimer);
    mFirstShowTimer = 0;
    mFirstShowPending = false;
}

void SdlWindow::ShowNormal()
{
    Show();
    if (Native() == nullptr)
        return;
    // The state changes when the window manager reports it.
    if (mWindowState == Maximized && X11WindowManager::RequestMaximized(Native(), false))
        return;
    // Maps the window too.
    X11Connection::MapWait mapping;
    SDL_RestoreWindow(Native());
}

void SdlWindow::ShowMinimized()
{
    Show();
    if (Native() != nullptr)
        SDL_MinimizeWindow(Native());
}

void SdlWindow::ShowMaximized()
{
    Show();
    if (Native() != nullptr && !X11WindowManager::RequestMaximized(Native(), true))
        SDL_MaximizeWindow(Native());
}

void SdlWindow::CenterOnScreen()
{
    SDL_Rect area;
    int display = Native() != nullptr ? SDL_GetWindowDisplayIndex(Native()) : 0;
    if (SDL_GetDisplayUsableBounds(std::max(0, display), &area) != 0)
        return;
    int freeX = area.w - ToPhysical(mGeometry.Width());
    int freeY = area.h - ToPhysical(mGeometry.Height());
    int x = area.x + (freeX > 1 ? freeX / 2 : 0);
    int y = area.y + (freeY > 1 ? freeY / 2 : 0);
    SetGeometry({x, y, x + mGeometry.Width() - 1, y + mGeometry.Height() - 1});
}

void SdlWindow::SetFocus()
{
    if (Native() != nullptr)
        SDL_SetWindowInputFocus(Native());
}

void SdlWindow::SetCapture()
{
    // SDL captures the mouse for the window with the keyboard focus, which
    // under a window manager an open list need not be: the capture would
    // hand the list's own clicks to that window.
    if (Native() != nullptr && SDL_GetKeyboardFocus() == Native())
        SDL_CaptureMouse(SDL_TRUE);
}

void SdlWindow::ReleaseCapture()
{
    SDL_CaptureMouse(SDL_FALSE);
}

void SdlWindow::SetAlwaysOnTop(bool enable)
{
    mAlwaysOnTop = enable;
    if (Native() != nullptr)
        SDL_SetWindowAlwaysOnTop(Native(), enable ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::SetPopup(bool enable)
{
    if (enable == mPopup)
        return;
    mPopup = enable;
    // SDL sets these flags only on a new window.
    if (mWindow != nullptr)
        CreateNative();
    if (enable)
        SdlPlatform::Instance().UnregisterWindow(this);
    else
        SdlPlatform::Instance().RegisterWindow(this);
}

void SdlWindow::SetNotice(bool enable)
{
    if (enable == mNotice)
        return;
    mNotice = enable;
    // The window manager reads what a window is when it first maps it.
    if (mWindow != nullptr)
        CreateNative();
}

void SdlWindow::SetParent(PlatformWindow* parent)
{
    mParent = static_cast<SdlWindow*>(parent);
    // The owner relation SDL has: the window stays above its owner.
    if (Native() != nullptr && mParent != nullptr && mParent->Native() != nullptr)
        SDL_SetWindowModalFor(Native(), mParent->Native());
}

void SdlWindow::SetTextInputRect(const JRect& rect)
{
    // SDL hands the rectangle to the input method of the focused window.
    SDL_Rect physical{ToPhysical(rect.left), ToPhysical(rect.top), std::max(1, ToPhysical(rect.Width())),
                      std::max(1, ToPhysical(rect.Height()))};
    SDL_SetTextInputRect(&physical);
}

void SdlWindow::SetTitle(const JString& title)
{
    mTitle = title;
    if (Native() != nullptr)
        SDL_SetWindowTitle(Native(), mTitle.Data());
}

void SdlWindow::ForgetParent(SdlWindow* parent)
{
    if (mParent == parent)
        mParent = nullptr;
}

void SdlWindow::Send(JEvent* event)
{
    if (mEventCallback != nullptr)
        mEventCallback(mOwner, event);
}

void SdlWindow::SendActivated(bool active)
{
    JWindowEvent event(JWindowEvent::Activated);
    event.mActive = active ? 1 : 0;
    Send(&event);
}

void SdlWindow::SendMapped()
{
    JWindowEvent event(JWindowEvent::Mapped);
    Send(&event);
}

int SdlWindow::HitTest(int x, int y)
{
    JWindowEvent event(JWindowEvent::HitTest);
    event.mPoint = ToLogical(x, y);
    Send(&event);
    return event.mResult >= 0 && event.mResult <= 10 ? event.mResult : 0;
}

void SdlWindow::UpdateScaleFactor()
{
    const double scale = SdlPlatform::DisplayScale(SDL_GetWindowDisplayIndex(Native()));
    if (scale <= 0 || scale == mScaleFactor)
        return;
    mScaleFactor = scale;
    // The logical geometry stays: the native window takes the physical size
    // of it at the new scale, and the widget paints it anew.
    if (mMinimumSize != NoMinimumSize)
        SetMinimumSize(mMinimumSize);
    if (mMaximumSize != NoMaximumSize)
        SetMaximumSize(mMaximumSize);
    if (!mGeometry.IsValid())
        return;
    UpdateFrameBuffer(ToPhysical(mGeometry.Width()), ToPhysical(mGeometry.Height()));
    SDL_SetWindowSize(Native(), mBufferWidth, mBufferHeight);
    JWindowEvent resized(JWindowEvent::Resized);
    Send(&resized);
}

void SdlWindow::UpdateLogicalGeometry(bool position, bool size)
{
    if (position && Native() != nullptr) {
        int x = 0;
        int y = 0;
        if (!X11WindowManager::ScreenPosition(Native(), x, y))
            SDL_GetWindowPosition(Native(), &x, &y);
        if (JPoint{x, y} != mGeometry.TopLeft()) {
            mGeometry = {x, y, x + mGeometry.Width() - 1, y + mGeometry.Height() - 1};
            JWindowEvent event(JWindowEvent::Moved);
            Send(&event);
        }
    }
    if (size) {
        int width = int(mBufferWidth / mScaleFactor);
        int height = int(mBufferHeight / mScaleFactor);
        if (width != mGeometry.Width() || height != mGeometry.Height()) {
            mGeometry.right = mGeometry.left + width - 1;
            mGeometry.bottom = mGeometry.top + height - 1;
            JWindowEvent event(JWindowEvent::Resized);
            Send(&event);
        }
    }
}

void SdlWindow::SyncState(uint8_t state)
{
    mWindowState = state;
    JEvent event(JEvent::WindowStateChanged);
    Send(&event);
}

void SdlWindow::HandleEvent(const SDL_Event& event)
{
    if (event.type == SdlPlatform::Instance().FirstShowEventType())
        EndFirstShow();
    else if (event.type == SDL_WINDOWEVENT)
        HandleWindowEvent(event);
    else if (SdlPlatform::Instance().InputBlocked(this))
        ForwardKeyEvent(event);
    else if (IsKeyEvent(event))
        HandleKeyEvent(event);
    else
        HandleMouseEvent(event);
}

bool SdlWindow::IsKeyEvent(const SDL_Event& event)
{
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
}

void SdlWindow::ForwardKeyEvent(const SDL_Event& event)
{
    // A window manager may leave the keyboard with a window that a modal one
    // blocks: its keys go to that modal window as if they had come there,
    // when its own widget has the focus, or else to its widget that holds
    // the keys alone. No key reaches a blocked window.
    SdlWindow* modal = SdlPlatform::Instance().BlockingModal(this);
    if (!IsKeyEvent(event) || modal == nullptr)
        return;
    auto* owner = static_cast<JWidget*>(modal->mOwner);
    auto within = [owner](JWidget* widget) {
        return widget != nullptr && (widget == owner || owner->IsAncestorOf(widget)) ? widget : nullptr;
    };
    if (within(JApplication::FocusWidget()) != nullptr)
        modal->HandleEvent(event);
    else if (JWidget* holder = within(JApplication::KeyHolder()))
        modal->HandleKeyEvent(event, holder);
}

void SdlWindow::HandlePointer(const X11WindowManager::Pointer& pointer)
{
    if (SdlPlatform::Instance().InputBlocked(this))
        return;
    if (pointer.button >= 1 && pointer.button <= 3)
        mButtonPoint = pointer.local;
    std::optional<JRect> to;
    if (pointer.kind == X11WindowManager::Pointer::Motion)
        to = mDrag.Move(pointer.screen, pointer.leftHeld);
    else if (pointer.button != 1)
        return;
    else if (pointer.kind == X11WindowManager::Pointer::Release)
        to = mDrag.Release(pointer.screen);
    else {
        const JSize most = mMaximumSize != NoMaximumSize
                               ? JSize{ToPhysical(mMaximumSize.width), ToPhysical(mMaximumSize.height)}
                               : NoMaximumSize;
        mDrag.Press(HitTest(pointer.local.x, pointer.local.y), pointer.screen, ScreenRect(pointer),
                    {ToPhysical(mMinimumSize.width), ToPhysical(mMinimumSize.height)}, most,
                    mWindowState == Maximized);
        mPlaced = ScreenRect(pointer);
    }
    // A maximized window dragged by its caption: it comes under the pointer
    // once the window manager has given it its normal size back.
    if (mDrag.TakeRestore())
        ShowNormal();
    if (to.has_value())
        Place(*to);
}

void SdlWindow::FollowRestore()
{
    if (mWindowState != Normal)
        return;
    if (std::optional<JRect> to = mDrag.Restored({mBufferWidth, mBufferHeight}))
        Place(*to);
}

JRect SdlWindow::ScreenRect(const X11WindowManager::Pointer& pointer) const
{
    const int left = pointer.screen.x - pointer.local.x;
    const int top = pointer.screen.y - pointer.local.y;
    return {left, top, left + mBufferWidth - 1, top + mBufferHeight - 1};
}

void SdlWindow::Place(const JRect& rect)
{
    // A press that moved the window is no click: the next one starts anew.
    SdlPlatform::Instance().DoubleClick().Forget();
    if (rect == mPlaced || Native() == nullptr)
        return;
    mPlaced = rect;
    (void)X11WindowManager::Place(Native(), rect);
}

void SdlWindow::DrawShadowEdge()
{
    JColor color = static_cast<JWidget*>(mOwner)->BorderColor();
    if (color.Alpha() != 0xFF)
        color = ShadowEdgeColor;
    const uint32_t pixel = uint32_t(color);
    uint32_t* top = mPixels;
    uint32_t* bottom = mPixels + size_t(mBufferHeight - 1) * mBufferWidth;
    std::fill(top, top + mBufferWidth, pixel);
    std::fill(bottom, bottom + mBufferWidth, pixel);
    for (int y = 0; y < mBufferHeight; ++y) {
        mPixels[size_t(y) * mBufferWidth] = pixel;
        mPixels[size_t(y) * mBufferWidth + mBufferWidth - 1] = pixel;
    }
}

void SdlWindow::HandleWindowEvent(const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_MOVED:
        UpdateLogicalGeometry(true, false);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        if (event.window.data1 != mBufferWidth || event.window.data2 != mBufferHeight) {
            UpdateFrameBuffer(event.window.data1, event.window.data2);
            UpdateLogicalGeometry(false, true);
            FollowRestore();
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        SyncState(Minimized);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        SyncState(Maximized);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        SyncState(Normal);
        FollowRestore();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        Update();
        break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        UpdateScaleFactor();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        SendActivated(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // SDL has already moved the focus on. Where no window manager runs,
        // SDL gives every window it shows the focus: focus passing to another
        // window of ours, such as a popup that just opened, is no loss.
        if (SDL_GetKeyboardFocus() != nullptr)
            break;
        SendActivated(false);
        SdlPlatform::Instance().DeactivatePopups(this);
        break;
    case SDL_WINDOWEVENT_LEAVE: {
        JMouseEvent leave(JEvent::MouseLeave, {});
        Send(&leave);
        break;
    }
    case SDL_WINDOWEVENT_CLOSE: {
        // A window disabled by its modal window ignores the window manager's
        // close, as it ignores input.
        if (event.window.data1 != ProgramClose && SdlPlatform::Instance().InputBlocked(this))
            break;
        JWindowEvent close(JWindowEvent::CloseRequest);
        Send(&close);
        break;
    }
    default:
        break;
    }
}

void SdlWindow::TakeKeyboard()
{
    if (SDL_GetKeyboardFocus() != Native())
        SetFocus();
}

void SdlWindow::EndFramePress()
{
    mFramePress = false;
    TakeKeyboard();
}

void SdlWindow::FollowHitTestCursor(int code)
{
    // Border zones show the resize cursor that the window manager's resizing
    // would; leaving them gives the arrow back.
    static constexpr SDL_SystemCursor cursors[] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_ARROW,
        SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENWSE,
    };
    int zone = code >= 3 ? code : 0;
    if (zone == mHitCursor)
        return;
    mHitCursor = zone;
    static SDL_Cursor* cache[11] = {};
    if (cache[zone] == nullptr)
        cache[zone] = SDL_CreateSystemCursor(cursors[zone]);
    if (cache[zone] != nullptr)
        SDL_SetCursor(cache[zone]);
}

void SdlWindow::HandleMouseEvent(const SDL_Event& event)
{
    if (event.type == SDL_MOUSEMOTION) {
        // The button found up ends a press on the frame, whatever became of
        // its release.
        if (mFramePress && (event.motion.state & SDL_BUTTON_LMASK) == 0)
            EndFramePress();
        // The frame holds the pointer while it moves or sizes the window, as
        // a window manager's grab does: the widgets see nothing of it, and a
        // border's cursor stays.
        if (mFramePress)
            return;
        FollowHitTestCursor(HitTest(event.motion.x, event.motion.y));
        JMouseEvent move(JEvent::MouseMove, ToLogical(event.motion.x, event.motion.y));
        Send(&move);
    } else if (event.type == SDL_MOUSEWHEEL) {
        int delta = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        JMouseEvent wheel(JEvent::MouseWheel, ToLogical(event.wheel.mouseX, event.wheel.mouseY), delta);
        Send(&wheel);
    } else {
        int button = event.button.button == SDL_BUTTON_LEFT     ? JMouseButtonLeft
                     : event.button.button == SDL_BUTTON_RIGHT  ? JMouseButtonRight
                     : event.button.button == SDL_BUTTON_MIDDLE ? JMouseButtonMiddle
                                                                : JMouseButtonNone;
        if (button == JMouseButtonNone)
            return;
        // Where the X server had the button, when it said.
        const JPoint native = mButtonPoint.value_or(JPoint{event.button.x, event.button.y});
        mButtonPoint.reset();
        const JPoint at = ToLogical(native.x, native.y);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            HandlePress(button, native, at, event.button);
        } else if (button == JMouseButtonLeft && mFramePress) {
            // The end of the frame's press, which no widget had.
            EndFramePress();
        } else {
            JMouseEvent release(JEvent::MouseRelease, at, 0, button);
            Send(&release);
        }
    }
}

void SdlWindow::HandlePress(int button, JPoint native, JPoint at, const SDL_MouseButtonEvent& press)
{
    const int code = button == JMouseButtonLeft ? HitTest(native.x, native.y) : JWindow::HitClient;
    const bool framed = SdlWindowDrag::MovesOrSizes(code);
    // Without a window manager a press does not move the keyboard. On the
    // frame it moves once the press ends: SDL lets the pointer go when its
    // window gains the keyboard, and the drag would lose it.
    if (!framed)
        TakeKeyboard();
    SdlPlatform::Instance().DeactivatePopups(this);
    bool twice = SdlPlatform::Instance().DoubleClick().Press(press.windowID, button, at, press.timestamp,
                                                             press.clicks);
    if (button == JMouseButtonLeft) {
        // Two presses on one thing: the caption twice, or the widgets'
        // side twice; the toolkit then asks for the same widget.
        twice = twice && framed == SdlWindowDrag::MovesOrSizes(mLastLeftCode) &&
                (!framed || code == mLastLeftCode);
        mLastLeftCode = code;
    }
    if (!framed) {
        JMouseEvent mouse(twice ? JEvent::MouseDoubleClick : JEvent::MousePress, at, 0, button);
        Send(&mouse);
        return;
    }
    // The press, its release and any click from it are the frame's: the
    // widgets see the pointer leave, as under a window manager's grab.
    mFramePress = true;
    JMouseEvent leave(JEvent::MouseLeave, {});
    Send(&leave);
    // As a window manager's own title bar.
    if (twice && code == JWindow::HitCaption)
        mWindowState == Maximized ? ShowNormal() : ShowMaximized();
}

void SdlWindow::HandleKeyEvent(const SDL_Event& event, JWidget* onlyTo)
{
    auto deliver = [this, onlyTo](JEvent* made) {
        if (onlyTo != nullptr)
            onlyTo->Notify(made, false);
        else
            Send(made);
    };
    if (event.type == SDL_TEXTINPUT) {
        for (const JString& text : SdlInput::TranslateText(event.text.text, SDL_GetModState())) {
            JTextEvent typed(text);
            deliver(&typed);
        }
        return;
    }
    const SDL_Keysym& key = event.key.keysym;
    int code = SdlInput::TranslateKey(key.scancode, key.sym, key.mod);
    if (code == SdlInput::NoKey)
        return;
    JKeyEvent keyEvent(event.type == SDL_KEYDOWN ? JEvent::KeyPress : JEvent::KeyRelease, uint32_t(code),
                       SdlInput::TranslateModifiers(key.mod));
    deliver(&keyEvent);
}
