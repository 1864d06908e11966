#pragma once

#include "FakePlatform.h"
#include "FontLocale.h"

#include <viewkit/JApplication.h>
#include <viewkit/JContainer.h>
#include <viewkit/JEvent.h>

#include <memory>

// An application on the fake platform with one 640 x 480 window, and native
// input injected into that window as the platform would deliver it.
class InputDriver
{
public:
    InputDriver()
    {
        PinFontLocale();
        mApplication = std::make_unique<JApplication>();
        mWindow = std::make_unique<JContainer>();
        mWindow->SetWindowFlags(JWindowFlagWindow);
        mWindow->SetGeometry({0, 0, 639, 479});
        mWindow->SetVisible(true);
    }

    ~InputDriver()
    {
        mWindow.reset();
        mApplication.reset();
    }

    JContainer* Window() const { return mWindow.get(); }
    FakeWindow* Native() const { return static_cast<FakeWindow*>(mWindow->Window()); }

    void Send(JEvent&& event) { Native()->Send(&event); }
    void Key(uint32_t key, uint8_t modifiers = 0) { Send(JKeyEvent(JEvent::KeyPress, key, modifiers)); }
    void Type(const char* text) { Send(JTextEvent(text)); }
    // A point in window coordinates.
    void Mouse(JEvent::EventType type, int x, int y, int32_t button = JMouseButtonLeft)
    {
        Send(JMouseEvent(type, {x, y}, 0, button));
    }
    void Click(int x, int y)
    {
        Mouse(JEvent::MousePress, x, y);
        Mouse(JEvent::MouseRelease, x, y);
    }
    // Paints what is queued, so that a later request shows as a new one.
    void Flush() { JApplication::RefreshAll(); }
    bool RepaintPending() const { return Native()->mDirtyRect.IsValid(); }

    FakePlatform mPlatform;

private:
    std::unique_ptr<JApplication> mApplication;
    std::unique_ptr<JContainer> mWindow;
};
