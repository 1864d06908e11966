#pragma once

#include <corekit/JString.h>
#include <corekit/JVector.h>
#include <viewkit/PlatformBackend.h>
#include <viewkit/PlatformClipBoard.h>
#include <viewkit/PlatformWindow.h>

#include <deque>
#include <functional>

class FakePlatform;

// An in-memory native window: pixels, state and the calls made on it.
class FakeWindow : public PlatformWindow
{
public:
    FakeWindow(FakePlatform& platform, JObject* owner, PlatformEventCallback callback);
    ~FakeWindow() override;

    bool Visible() override { return mShown; }
    void GetPaintBuffer(JPaintBuffer* buffer) override;
    void SetGeometry(const JRect& rect) override;
    void SetMinimumSize(const JSize& size) override { mMinimumSize = size; }
    void SetMaximumSize(const JSize& size) override { mMaximumSize = size; }
    void Erase(const JRect& rect) override;
    void Update() override { ++mUpdates; }
    void Close() override;
    void Hide() override { mShown = false; }
    void Show() override { mShown = true; }
    void ShowNormal() override;
    void ShowMinimized() override;
    void ShowMaximized() override;
    void ShowFullScreen() override {}
    void CenterOnScreen() override;
    void SetFocus() override { mFocused = true; }
    void SetCapture() override { mCaptured = true; }
    void ReleaseCapture() override { mCaptured = false; }
    void SetDrawShadow(bool enable) override { mDrawShadow = enable; }
    void SetAlwaysOnTop(bool enable) override { mAlwaysOnTop = enable; }
    void SetPopup(bool enable) override;
    void SetModal(bool enable) override { mModal = enable; }
    void SetNotice(bool enable) override { mNotice = enable; }
    void SetParent(PlatformWindow* parent) override { mParent = parent; }
    void SetTextInputRect(const JRect& rect) override { mTextInputRect = rect; }

    // Hands an event to the callback, as native input would.
    void Send(JEvent* event);

    FakePlatform& mPlatform;
    JVector<uint32_t> mFrameBuffer;
    bool mShown = false;
    bool mFocused = false;
    bool mCaptured = false;
    bool mDrawShadow = false;
    bool mAlwaysOnTop = false;
    bool mPopup = false;
    bool mModal = false;
    bool mNotice = false;
    PlatformWindow* mParent = nullptr;
    int mUpdates = 0;
    JVector<JRect> mErased;
    JRect mTextInputRect;
};

class FakeClipBoard : public PlatformClipBoard
{
public:
    bool HasText() override { return mHasText; }
    bool HasImage() override { return false; }
    JString Text() override { return mText; }
    [[nodiscard]] bool SetText(const JString& text) override;

    bool mHasText = false;
    JString mText;
};

// A platform driven by a script: EventLoop runs the queued steps in order,
// reporting a tick or the quit where the script says so. With the script
// empty it reports ticks on its own, until a watchdog limit ends the loop
// with the quit so that a test that never finishes fails instead of hanging.
// Installs itself for its lifetime; make it before the application.
class FakePlatform : public PlatformBackend
{
public:
    FakePlatform();
    ~FakePlatform() override;

    void Init() override { mStarted = true; }
    void Fini() override { mStarted = false; }
    bool EventLoop() override;
    JPoint GetCursorPos() override { return mCursorPos; }
    JRect GetWorkArea(JPoint) override { return mWorkArea; }
    void SetCursor(int shape) override { mCursor = shape; }
    int GetKeyboardModifiers() override { return mModifiers; }
    PlatformClipBoard* ClipBoard() override { return &mClipBoard; }
    PlatformWindow* CreateWindow(JObject* owner, PlatformEventCallback callback) override;

    void Tick(int count = 1);
    // Native input or anything else, run inside EventLoop.
    void Run(std::function<void()> step);
    void PostQuit();

    void RegisterWindow(FakeWindow* window);
    void UnregisterWindow(FakeWindow* window);

    // Ticks reported so far, scripted or idle.
    int mTicks = 0;
    // Idle ticks before the watchdog posts the quit.
    int mIdleLimit = 100000;
    bool mWatchdogFired = false;
    bool mStarted = false;
    JPoint mCursorPos;
    JRect mWorkArea{0, 0, 1919, 1039};
    int mCursor = 0;
    int mModifiers = 0;
    FakeClipBoard mClipBoard;
    JVector<FakeWindow*> mRegistered;

private:
    enum class Step
    {
        Tick,
        Quit,
        Call,
    };
    struct Entry
    {
        Step step;
        std::function<void()> call;
    };
    std::deque<Entry> mScript;
    int mIdleTicks = 0;
};
