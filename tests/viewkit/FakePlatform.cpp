/*
 * An in-memory backend that lets tests drive the toolkit without a display. FakePlatform keeps a
 * script of ticks, calls and a quit that EventLoop works through, and a list of the open non-popup
 * windows. When the last of those windows goes, a quit is queued. FakeWindow records what the
 * toolkit asks of it, and routes its close through the script.
 */
#include "FakePlatform.h"

#include <viewkit/JEvent.h>
#include <viewkit/JPaintDevice.h>
#include <viewkit/Platform.h>

#include <algorithm>

FakeWindow::FakeWindow(FakePlatform& platform, JObject* owner, PlatformEventCallback callback)
    : PlatformWindow(owner, callback), mPlatform(platform)
{
    mPlatform.RegisterWindow(this);
}

FakeWindow::~FakeWindow()
{
    mPlatform.UnregisterWindow(this);
}

void FakeWindow::GetPaintBuffer(JPaintBuffer* buffer)
{
    buffer->mData = reinterpret_cast<uint8_t*>(mPixels);
    buffer->mWidth = mGeometry.Width();
    buffer->mHeight = mGeometry.Height();
    buffer->mStride = mGeometry.Width() * 4;
    buffer->mClip = mPaintClip;
    buffer->mScale = 1.0;
}

void FakeWindow::SetGeometry(const JRect& rect)
{
    // A zero or negative width or height becomes 1, so the frame buffer never has zero pixels.
    JRect geometry{rect.left, rect.top, rect.left + std::max(1, rect.Width()) - 1,
                   rect.top + std::max(1, rect.Height()) - 1};
    // The buffer is reallocated only when the size changes; a move alone keeps the existing
    // pixels.
    if (geometry.Size() != mGeometry.Size()) {
        mFrameBuffer = JVector<uint32_t>(geometry.Width() * geometry.Height());
        mPixels = mFrameBuffer.Data();
    }
    mGeometry = geometry;
}

void FakeWindow::Erase(const JRect& rect)
{
    mErased.Append(rect);
}

void FakeWindow::Close()
{
    // The close request is queued rather than sent, so it reaches the widget from inside
    // EventLoop, after the caller has returned.
    mPlatform.Run([this] {
        JWindowEvent close(JWindowEvent::CloseRequest);
        Send(&close);
    });
}

void FakeWindow::ShowNormal()
{
    mShown = true;
    mWindowState = Normal;
}

void FakeWindow::ShowMinimized()
{
    mShown = true;
    mWindowState = Minimized;
}

void FakeWindow::ShowMaximized()
{
    mShown = true;
    mWindowState = Maximized;
}

void FakeWindow::CenterOnScreen()
{
    // A 1920 x 1080 screen.
    int x = (1920 - mGeometry.Width()) / 2;
    // For example, an 800 x 600 window gets its top-left corner at (560, 240).
    int y = (1080 - mGeometry.Height()) / 2;
    SetGeometry({x, y, x + mGeometry.Width() - 1, y + mGeometry.Height() - 1});
}

void FakeWindow::SetPopup(bool enable)
{
    if (enable == mPopup)
        return;
    mPopup = enable;
    // Popups leave the list, so closing the last regular window ends the loop even while a popup
    // is open; making the only window a popup queues the quit at once.
    if (enable)
        mPlatform.UnregisterWindow(this);
    else
        mPlatform.RegisterWindow(this);
}

void FakeWindow::Send(JEvent* event)
{
    mEventCallback(mOwner, event);
}

bool FakeClipBoard::SetText(const JString& text)
{
    mHasText = true;
    mText = text;
    return true;
}

FakePlatform::FakePlatform()
{
    Platform::SetBackend(this);
}

FakePlatform::~FakePlatform()
{
    Platform::SetBackend(nullptr);
}

bool FakePlatform::EventLoop()
{
    // Calls run one after another within a single EventLoop call until a Tick or Quit entry
    // returns.
    while (!mScript.empty()) {
        Entry entry = std::move(mScript.front());
        mScript.pop_front();
        if (entry.step == Step::Tick) {
            ++mTicks;
            return true;
        }
        if (entry.step == Step::Quit)
            return false;
        entry.call();
    }
    // The idle count is never reset, so mIdleLimit bounds all idle ticks over the platform's
    // lifetime.
    if (++mIdleTicks > mIdleLimit) {
        mWatchdogFired = true;
        return false;
    }
    ++mTicks;
    return true;
}

PlatformWindow* FakePlatform::CreateWindow(JObject* owner, PlatformEventCallback callback)
{
    return new FakeWindow(*this, owner, callback);
}

void FakePlatform::Tick(int count)
{
    for (int index = 0; index < count; ++index)
        mScript.push_back({Step::Tick, {}});
}

void FakePlatform::Run(std::function<void()> step)
{
    mScript.push_back({Step::Call, std::move(step)});
}

void FakePlatform::PostQuit()
{
    mScript.push_back({Step::Quit, {}});
}

void FakePlatform::RegisterWindow(FakeWindow* window)
{
    mRegistered.Append(window);
}

void FakePlatform::UnregisterWindow(FakeWindow* window)
{
    // A window not in the list, such as a popup being destroyed, is ignored.
    int index = mRegistered.IndexOf(window);
    if (index < 0)
        return;
    mRegistered.Erase(index);
    // The quit goes behind any steps already queued, so those still run first.
    if (mRegistered.IsEmpty())
        PostQuit();
}
