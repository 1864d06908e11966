#pragma once

#include <app/device/Device.h>
#include <app/pages/RecordPage.h>

#include "recorder/RecorderDefaults.h"
#include "recorder/RecorderRecordings.h"
#include "recorder/TestRecorder.h"
#include "shell/OffscreenApplication.h"

#include <gtest/gtest.h>
#include <viewkit/JWindow.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class JCheckBox;
class JComboBox;
class JDateTimeEditor;
class JTextBox;

// A record page over test recorders on loopback, each registered and logged
// in as a device in the order they were added. Every recorder holds
// recordings on 2024-02-28, 2024-02-29 and 2024-03-01, four channels, three
// a channel, of every type in turn. The UI language is English.
class RecordPageSession : public testing::Test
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

    void SetUp() override;
    void TearDown() override;

    Recorder& AddRecorder(const std::string& suffix);
    // Polls on the GUI loop until the condition holds; false after the watchdog.
    static bool WaitFor(const std::function<bool()>& condition);

    JCheckBox* CheckBox(const char* name) const;
    JTextBox* TextBox(const char* name) const;
    JComboBox* ComboBox(const char* name) const;
    // 0 start, 1 end.
    JDateTimeEditor* Editor(int which) const;
    // The text of the newest tip on the page, empty when none is open.
    std::string TipText() const;
    // Runs the next modal dialog's action once its loop runs.
    static void WhenModal(std::function<void()> action);
    // The listed start times, channels and phone numbers.
    std::vector<std::string> Column(int column);

    OffscreenApplication mApplication;
    std::vector<std::unique_ptr<Recorder>> mRecorders;
    // The page lives in a window, as in the main window: the wait, tip and
    // dialog windows need an owner that stays shown.
    std::unique_ptr<JWindow> mWindow;
    RecordPage* mPage = nullptr;
};
