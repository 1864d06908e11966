#pragma once

#include "PageRecorder.h"
#include "support/OffscreenApplication.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <viewkit/JWindow.h>

#include <functional>
#include <memory>
#include <optional>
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

    // Started with mRecordings, registered as "Recorder SUFFIX" and, Online,
    // logged in, its requests cleared once it is. Shape may change the
    // recorder (its identity, recordings, fixture) before it starts.
    Recorder& AddRecorder(const std::string& suffix, Start start = Online,
                          const std::function<void(Recorder&)>& shape = {});
    // Logs in and waits until the device is online; false after the watchdog.
    [[nodiscard]] static bool LogIn(Recorder& recorder);
    static void LogOut(Recorder& recorder) { recorder.LogOut(); }
    static void Unregister(Recorder& recorder) { recorder.Unregister(); }
    // Runs what the GUI loop has queued, and what that queued in turn.
    static void Settle();

    // Makes the page fill the window.
    void Show(TabPageBase* page);

    OffscreenApplication mApplication;
    // The recordings every added recorder holds; none unless a session says.
    std::optional<RecordingPlan> mRecordings;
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
