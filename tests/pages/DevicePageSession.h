#pragma once

#include <app/device/Device.h>

#include "recorder/RecorderDefaults.h"
#include "recorder/RecorderRecordings.h"
#include "recorder/TestRecorder.h"
#include "shell/OffscreenApplication.h"

#include <gtest/gtest.h>
#include <viewkit/JWindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TabPageBase;

// A page that works on one registered device at a time, in a window of its
// own as in the main window (wait windows and tips need an owner that stays
// shown), over test recorders on loopback, each registered as a device in the
// order added. The UI language is English. A fixture makes its page in
// MakePage.
class DevicePageSession : public testing::Test
{
protected:
    struct Recorder
    {
        RecorderIdentity identity;
        std::string folder;
        TestRecorder server;
        std::vector<RecorderRecording> recordings;
        std::shared_ptr<Device> device;
    };

    enum Start
    {
        Online,
        LoggedOut,
    };

    virtual TabPageBase* MakePage() = 0;

    void SetUp() override;
    void TearDown() override;

    // Registered, and with Online logged in, its requests cleared once it is.
    // The plan's recordings go into its fixture.
    Recorder& AddRecorder(const std::string& suffix, Start start = Online,
                          const std::optional<RecordingPlan>& plan = std::nullopt);
    // Logs in and waits until the device is online.
    static bool LogIn(Recorder& recorder);
    void Unregister(const Recorder& recorder);
    // Polls on the GUI loop until the condition holds; false after the watchdog.
    static bool WaitFor(const std::function<bool()>& condition);

    OffscreenApplication mApplication;
    std::vector<std::unique_ptr<Recorder>> mRecorders;
    std::unique_ptr<JWindow> mWindow;
};
