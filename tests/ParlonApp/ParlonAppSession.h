#pragma once

#include "DemoProgram.h"
#include "ParlonAppProcess.h"

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

// ParlonApp as an operator starts it, on a private X server, with the test
// recorder on loopback registered for automatic login (RegisterRecorder, as
// scripts/run --demo registers it). Discovery stays on
// loopback and a private port; the update server is a closed loopback port.
class ParlonAppSession : public testing::Test
{
public:
    static constexpr int Watchdog = 60000;
    static constexpr uint32_t Accent = 0x52B2FA;
    static constexpr uint32_t White = 0xFFFFFF;

    // The environment variable's value; empty when it is not set.
    static std::string Environment(const char* name);

protected:
    void SetUp() override;

    // With the extra variables too, which take precedence.
    void Start(const ParlonAppProcess::Environment& extra = {});
    // Until the main window is on screen and the device online, its login's
    // reads done; the window's top-left corner.
    void WaitForMainWindowOnline();
    // Until the recorder has received a request of that operation. This
    // wait and those on the screen tell the X session, when they see what
    // they wait for, that the program has taken the presses sent before
    // (XvfbSession::PressTaken).
    bool WaitForRequest(const std::string& operation);
    // Takes screenshots until the pixel has that colour.
    bool WaitForPixel(int x, int y, uint32_t colour);
    // Takes screenshots until one satisfies the condition.
    bool WaitForScreen(const std::function<bool(const JImage&)>& condition);
    int Click(int x, int y);
    // Opens the preferences from the top bar's settings button and waits for
    // them: the window is centred over the main window.
    void OpenPreferences();
    // What the program keeps on disk: the settings and the device's file.
    std::map<std::string, std::string> UserFiles() const;
    // Status 0 within the time-out, and no sanitizer's report.
    void ExpectACleanExit(int timeoutMs = Watchdog);

    const std::string mDeviceId = "E0TESTRECORDER000001";
    const std::string mDevicesFolder = Environment("XDG_DATA_HOME") + "/ParlonApp/Devices/";
    const std::string mConfigFolder = Environment("XDG_CONFIG_HOME") + "/ParlonApp";
    // Set before SetUp: openbox manages the program's windows.
    bool mUnderWindowManager = false;
    XvfbSession mX;
    TestRecorder mRecorder;
    // The recorder's fixture folder.
    std::string mFixture;
    std::unique_ptr<ParlonAppProcess> mProgram;
    int mLeft = 0;
    int mTop = 0;
    int mPreferencesLeft = 0;
    int mPreferencesTop = 0;
};
