#pragma once

#include "PageRecorder.h"
#include "support/OffscreenApplication.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <viewkit/JWindow.h>

#include <functional>
#include <map>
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
    [[nodiscard]] bool LogIn(Recorder& recorder);
    // Until the UI thread, and the pages with it, has had the news that the
    // device went into that state: the state changes on the connection's
    // thread a moment before its signal is queued to the UI thread, so a
    // state read from the device says nothing of what the pages show yet.
    [[nodiscard]] testing::AssertionResult WaitForState(const Recorder& recorder, DeviceConnectState state);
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

private:
    // Each recorder's device state as the UI thread last had news of it.
    std::map<const Recorder*, std::shared_ptr<std::optional<DeviceConnectState>>> mHeard;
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
