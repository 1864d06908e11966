#pragma once

#include <app/device/Device.h>

#include "recorder/RecorderDefaults.h"
#include "recorder/RecorderRecordings.h"
#include "recorder/TestRecorder.h"

#include <memory>
#include <string>
#include <vector>

// A test recorder on loopback for the pages, registered as a device that
// points at it. Its fixture: the lines on hook, each line's live sound a
// byte of its own in a loop, and on every recording day three recordings a
// line, of every record type in turn. Used by the page tests and the page
// host alike.
struct PageRecorder
{
    // Writes the fixture into the folder and serves it; false on failure.
    // The identity's ID, channel count and the days are read here.
    [[nodiscard]] bool Start(const std::string& fixtureFolder);
    // Registers the device under the name, pointed at the recorder with the
    // fixture's login; false when the registry refuses it.
    [[nodiscard]] bool Register(const std::string& name);
    // Starts the device's login and returns at once.
    void LogIn();
    // Unregisters the device when it is still registered.
    void Unregister();

    RecorderIdentity identity;
    std::vector<RecordingPlan::Day> days{{2024, 2, 28}, {2024, 2, 29}, {2024, 3, 1}};
    std::string folder;
    TestRecorder server;
    std::vector<RecorderRecording> recordings;
    std::shared_ptr<Device> device;
};
