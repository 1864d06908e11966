#pragma once

#include "FakePlatform.h"

#include <viewkit/JApplication.h>
#include <viewkit/JWidget.h>

#include <cstdint>

// The fake platform, the application and one top-level window to put a
// control in. Mouse input goes through the application's routing as native
// input would; Settle runs two ticks, so posted relayouts and the ones they
// post are done and the window is repainted.
class FakeScreen
{
public:
    FakeScreen(int width, int height)
    {
        mWindow.SetWindowFlags(JWindowFlagWindow);
        mWindow.SetGeometry({0, 0, width - 1, height - 1});
    }

    void Settle()
    {
        mPlatform.Tick(2);
        mPlatform.PostQuit();
        JApplication::Exec(&mWindow);
    }

    // point in window coordinates
    void Mouse(uint32_t type, JPoint point, int32_t button = JMouseButtonNone, int32_t delta = 0)
    {
        JMouseEvent event(type, point, delta, button);
        Native()->Send(&event);
    }

    uint32_t Pixel(int x, int y) { return Native()->mFrameBuffer[y * mWindow.Width() + x]; }
    FakeWindow* Native() { return static_cast<FakeWindow*>(mWindow.Window()); }

    FakePlatform mPlatform;
    JApplication mApplication;
    JWidget mWindow;
};
