#pragma once

#include "PageRecorder.h"
#include "shell/OffscreenApplication.h"

#include <gtest/gtest.h>
#include <viewkit/JWindow.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TabPageBase;

// A page in a window, as in the main window (the wait, tip and dialog
// windows need an owner that stays shown), over test recorders on loopback,
// each registered as a device in the order added. The UI language is
// English; sound goes to SDL's dummy driver.
class PageSession : public testing::Test
{
protected:
    using Recorder = PageRecorder;

    enum Start
    {
        Online,
        LoggedOut,
    };

    void SetUp() override;
    void TearDown() override;

    // Registered, and with Online logged in. Four lines; recordings on
    // 2024-02-28, 2024-02-29 and 2024-03-01.
    Recorder& AddRecorder(const std::string& suffix, Start start = Online);
    // Polls on the GUI loop until the condition holds; false after the watchdog.
    static bool WaitFor(const std::function<bool()>& condition);

    // Makes the page fill the window.
    void Show(TabPageBase* page);

    OffscreenApplication mApplication;
    std::vector<std::unique_ptr<Recorder>> mRecorders;
    std::unique_ptr<JWindow> mWindow;
};

// The session with its page of the given kind.
template <typename Page> class PageSessionOf : public PageSession
{
protected:
    void SetUp() override
    {
        PageSession::SetUp();
        mPage = new Page();
        Show(mPage);
    }

    void TearDown() override
    {
        PageSession::TearDown();
        mPage = nullptr;
    }

    Page* mPage = nullptr;
};
