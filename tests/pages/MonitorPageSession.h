#pragma once

#include <app/device/Device.h>
#include <app/pages/MonitorPage.h>

#include "recorder/RecorderDefaults.h"
#include "recorder/TestRecorder.h"
#include "shell/OffscreenApplication.h"

#include <gtest/gtest.h>
#include <viewkit/JWindow.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A monitor page over test recorders on loopback, each registered as a
// device in the order added, with four lines on hook and live sound on every
// line. The UI language is English; sound goes to SDL's dummy driver.
class MonitorPageSession : public testing::Test
{
protected:
    struct Recorder
    {
        RecorderIdentity identity;
        std::string folder;
        TestRecorder server;
        std::shared_ptr<Device> device;
    };

    void SetUp() override;
    void TearDown() override;

    enum Start
    {
        Online,
        LoggedOut,
    };

    // Registered, and with Online logged in.
    Recorder& AddRecorder(const std::string& suffix, Start start = Online);
    // Starts the device's login and returns at once.
    static void LogIn(Recorder& recorder);
    void Unregister(const Recorder& recorder);
    // Polls on the GUI loop until the condition holds; false after the watchdog.
    static bool WaitFor(const std::function<bool()>& condition);

    // What the grid shows: its row count as last read, and one cell read
    // under the model's lock.
    int GridRows() const;
    std::string CellText(int row, int column);
    bool ShowsIcon(int row);
    // The rows whose listening icon shows.
    std::vector<int> IconRows();
    // A right press on the row, then the menu item as the operator chooses it.
    void RightPress(int row);
    void Choose(int item);

    OffscreenApplication mApplication;
    std::vector<std::unique_ptr<Recorder>> mRecorders;
    std::unique_ptr<JWindow> mWindow;
    MonitorPage* mPage = nullptr;
};
