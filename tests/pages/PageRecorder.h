#pragma once

#include <app/device/Device.h>

#include "recorder/RecorderDefaults.h"
#include "recorder/RecorderFixture.h"
#include "recorder/RecorderRecordings.h"
#include "recorder/TestRecorder.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A test recorder on loopback for the pages, registered as a device that
// points at it, with the fixture's login. Its fixture: the default records,
// the lines on hook, each line's live sound a byte of its own in a loop, and
// the plan's recordings. Used by the page tests and the page host alike.
struct PageRecorder
{
    // Three recordings a line on each of the days, of every record type in
    // turn, none left without its index.
    static RecordingPlan ThreeADay(std::vector<RecordingPlan::Day> days, int channels);

    // Writes the fixture into the folder, lets prepare change it, and serves
    // it; false on failure. The identity and the plan are read here.
    [[nodiscard]] bool Start(const std::string& fixtureFolder);
    // Registers the device under the name; false when the registry refuses it.
    [[nodiscard]] bool Register(const std::string& name);
    // Start the device's login or logout and return at once.
    void LogIn();
    void LogOut();
    // Unregisters the device when it is still registered.
    void Unregister();

    RecorderFixture Fixture() const { return RecorderFixture(folder); }
    // The operations the recorder was asked for since the last clear, as
    // "GetBaseSetting" or "SetChannelSetting&Channel=5" (the channel query
    // kept), the status and sound sockets left out.
    std::vector<std::string> Operations() const;
    // The body of the last request of that operation, parsed.
    nlohmann::json LastBody(const std::string& operation) const;

    RecorderIdentity identity;
    std::optional<RecordingPlan> plan;
    std::function<void(const RecorderFixture&)> prepare;
    std::string folder;
    TestRecorder server;
    std::vector<RecorderRecording> recordings;
    std::shared_ptr<Device> device;
};
