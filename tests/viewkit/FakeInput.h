/*
 * A test fixture that builds the fake platform and then one application, and turns mouse, key and
 * activation input into events handed to a window widget's fake window. Each helper builds the
 * event on the stack and delivers it at once through the window's callback, so its effects are
 * visible as soon as the call returns.
 */
#pragma once

#include "FakePlatform.h"

#include <viewkit/JApplication.h>
#include <viewkit/JWidget.h>

#include <gtest/gtest.h>

// One application on the fake platform per test, and native input handed to
// a window widget's fake window as the platform would hand it over. Points
// are in the window's coordinates.
class FakeInputTest : public ::testing::Test
{
protected:
    static void Send(JWidget* window, JEvent* event)
    {
        // The cast holds only because every native window here is made by
        // FakePlatform::CreateWindow.
        static_cast<FakeWindow*>(window->Window())->Send(event);
    }
    static void Mouse(JWidget* window, JEvent::EventType type, JPoint point, int button = JMouseButtonLeft,
                      int delta = 0)
    {
        JMouseEvent event(type, point, delta, button);
        Send(window, &event);
    }
    static void Move(JWidget* window, JPoint point)
    {
        // A move carries no button.
        Mouse(window, JEvent::MouseMove, point, JMouseButtonNone);
    }
    static void Press(JWidget* window, JPoint point, int button = JMouseButtonLeft)
    {
        Mouse(window, JEvent::MousePress, point, button);
    }
    static void Release(JWidget* window, JPoint point, int button = JMouseButtonLeft)
    {
        Mouse(window, JEvent::MouseRelease, point, button);
    }
    static void Click(JWidget* window, JPoint point, int button = JMouseButtonLeft)
    {
        // A click is a press and a release at the same point, with nothing run between them.
        Press(window, point, button);
        Release(window, point, button);
    }
    static void Wheel(JWidget* window, JPoint point, int delta)
    {
        Mouse(window, JEvent::MouseWheel, point, JMouseButtonNone, delta);
    }
    static void Key(JWidget* window, uint32_t key)
    {
        // Only a press is sent; no release follows.
        JKeyEvent event(JEvent::KeyPress, key, 0);
        Send(window, &event);
    }
    static void Deactivate(JWidget* window)
    {
        JWindowEvent event(JWindowEvent::Activated);
        // An Activated event with mActive cleared reports the loss of activation.
        event.mActive = 0;
        Send(window, &event);
    }
    static FakeWindow* Native(JWidget* window) { return static_cast<FakeWindow*>(window->Window()); }

    // Declared before mApplication so the platform is installed first and removed last.
    FakePlatform mFake;
    JApplication mApplication;
};
