/*
 * Sets up a device page fixture: an English UI, a window that the page from MakePage fills, and
 * test recorders registered with DeviceManager on loopback. AddRecorder writes a fixture, plus any
 * planned recordings, to a folder named after the test. It starts the recorder, registers the
 * device and sets its address, port, channels and credentials under the device's mutex, then logs
 * in when asked to start Online. TearDown unregisters every recorder's device before dropping the
 * window. WaitFor polls a condition while running queued signal work.
 */
#include "DevicePageSession.h"

#include <app/common/Language.h>
#include <app/device/DeviceManager.h>
#include <app/shell/TabPageBase.h>

#include "support/TestEnvironment.h"

#include <corekit/JSignalSlot.h>

#include <chrono>
#include <thread>

void DevicePageSession::SetUp()
{
    Language::Instance()->SetLanguage(Language::English);
    mWindow = std::make_unique<JWindow>();
    mWindow->SetGeometry({0, 0, 1099, 699});
    TabPageBase* page = MakePage();
    page->SetParent(mWindow.get());
    page->SetDock(JDockFill);
    mWindow->SetVisible(true);
}

void DevicePageSession::TearDown()
{
    // Devices are unregistered before the window goes, so the registry keeps none that point at a
    // finished test's recorders.
    for (auto& recorder : mRecorders)
        Unregister(*recorder);
    mWindow.reset();
    // Runs the signal calls still queued, so none carry into the next test.
    JSignalSlot::ExecAll();
}

DevicePageSession::Recorder& DevicePageSession::AddRecorder(const std::string& suffix, Start start,
                                                            const std::optional<RecordingPlan>& plan)
{
    auto* test = testing::UnitTest::GetInstance()->current_test_info();
    auto recorder = std::make_unique<Recorder>();
    // Suite, test and suffix make each recorder's folder distinct.
    recorder->folder = MakeTestFolder(std::string(test->test_suite_name()) + "." + test->name() + "." + suffix);
    // The ID is "E", then the test name cut to 30 characters, then the suffix. For example, test
    // "Opens" with suffix "A" gives "EOpensA". Distinct suffixes keep the IDs of one test apart.
    recorder->identity.ID = "E" + std::string(test->name()).substr(0, 30) + suffix;
    recorder->identity.Channels = 4;
    recorder->identity.Password = "secret";
    // Fatal gtest assertions need a void function, so failures here are only recorded and a
    // recorder is still returned.
    EXPECT_TRUE(WriteDefaultFixture(recorder->folder, recorder->identity));
    if (plan) {
        auto written = WriteRecordings(recorder->folder, *plan);
        EXPECT_TRUE(written);
        // A failed write leaves the recordings empty.
        recorder->recordings = written.value_or(std::vector<RecorderRecording>{});
    }
    EXPECT_TRUE(recorder->server.Start(recorder->folder));
    auto& registry = DeviceManager::Instance();
    EXPECT_TRUE(registry.RegisterDevice(JString("Recorder " + suffix), JString(recorder->identity.ID)));
    recorder->device = registry.FindDevice(JString(recorder->identity.ID));
    EXPECT_TRUE(recorder->device);
    if (recorder->device) {
        // The same mutex that LogIn holds around LoginImpl.
        std::lock_guard lock(recorder->device->Mutex);
        recorder->device->Address = "127.0.0.1";
        recorder->device->Port = recorder->server.Port();
        recorder->device->Channels = recorder->identity.Channels;
        recorder->device->UserName = JString(recorder->identity.UserName);
        recorder->device->Password = JString(recorder->identity.Password);
    }
    // Each Recorder sits behind a unique_ptr, so the returned reference stays valid as the vector
    // grows.
    mRecorders.push_back(std::move(recorder));
    Recorder& added = *mRecorders.back();
    if (start == Online) {
        EXPECT_TRUE(LogIn(added));
    }
    return added;
}

bool DevicePageSession::LogIn(Recorder& recorder)
{
    Device* device = recorder.device.get();
    // A device that failed to register cannot log in.
    if (!device)
        return false;
    {
        std::lock_guard lock(device->Mutex);
        device->LoginImpl();
    }
    // Waits up to WaitFor's 60 seconds for the state to become Connected.
    if (!WaitFor([device] { return device->ConnectState == Connected; }))
        return false;
    // Clears the login's requests, so a test sees only the ones it causes.
    recorder.server.ClearRequests();
    return true;
}

void DevicePageSession::Unregister(const Recorder& recorder)
{
    auto& registry = DeviceManager::Instance();
    // Matches by pointer and removes only the first match. It does nothing when the device is not
    // registered.
    for (size_t index = 0; index < registry.Devices.size(); ++index) {
        if (registry.Devices[index] == recorder.device) {
            registry.UnregisterDevice(int(index));
            return;
        }
    }
}

bool DevicePageSession::WaitFor(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A condition that already holds returns at once, and the deadline is checked only after a
    // failed check.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Queued signal work runs on each round, so state the condition waits on can advance, with
        // a 10 ms sleep between rounds.
        JSignalSlot::ExecAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
