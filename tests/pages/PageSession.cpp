/*
 * Runs a gtest fixture in which pages sit in an offscreen main window over recorders added per
 * test. AddRecorder starts and registers each recorder, then hooks its device's state signal so
 * that the UI queue records the last state it has heard. LogIn and WaitForState pump the GUI loop
 * until that heard state matches. TearDown stops audio, unregisters every recorder, drops the
 * window and drains the queue, in that order.
 */
#include "PageSession.h"

#include <app/common/Language.h>
#include <app/services/AudioPlayer.h>
#include <app/shell/TabPageBase.h>

#include "support/TestEnvironment.h"

#include <corekit/JSignalSlot.h>

#include <chrono>
#include <cstdlib>
#include <thread>

void PageSession::SetUp()
{
    // Set before anything opens audio, so that SDL uses its dummy driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Language::Instance()->SetLanguage(Language::English);
    mWindow = std::make_unique<JWindow>();
    mWindow->mName = "MainWindow";
    mWindow->SetGeometry({0, 0, 1099, 699});
}

void PageSession::Show(TabPageBase* page)
{
    page->SetParent(mWindow.get());
    page->SetDock(JDockFill);
    mWindow->SetVisible(true);
}

void PageSession::TearDown()
{
    // Queued slots run last, once the recorders and the window are gone.
    AudioPlayer::Instance()->Stop();
    for (auto& recorder : mRecorders)
        recorder->Unregister();
    mWindow.reset();
    JSignalSlot::ExecAll();
}

PageSession::Recorder& PageSession::AddRecorder(const std::string& suffix, Start start,
                                                const std::function<void(Recorder&)>& shape)
{
    auto* test = testing::UnitTest::GetInstance()->current_test_info();
    auto recorder = std::make_unique<Recorder>();
    // For test "Foo" with suffix "A" the ID is "EFooA"; the name is cut to 30 characters, so
    // recorders of one test differ by suffix.
    recorder->identity.ID = "E" + std::string(test->name()).substr(0, 30) + suffix;
    // Set before shape runs, so shape may replace or clear the plan for this recorder alone.
    recorder->plan = mRecordings;
    if (shape)
        shape(*recorder);
    // EXPECT rather than ASSERT: the recorder is kept even when start or registration fails, and
    // the state hook is skipped when there is no device.
    EXPECT_TRUE(recorder->Start(
        MakeTestFolder(std::string(test->test_suite_name()) + "." + test->name() + "." + suffix)));
    EXPECT_TRUE(recorder->Register("Recorder " + suffix));
    mRecorders.push_back(std::move(recorder));
    Recorder& added = *mRecorders.back();
    if (added.device) {
        // Connected after the pages' own slots, which follow a device as it
        // is registered: the news reaches the UI thread behind theirs. The
        // state is taken as the signal is emitted, right after it changed.
        auto heard = std::make_shared<std::optional<DeviceConnectState>>();
        mHeard[&added] = heard;
        added.device->ConnectStateChanged.Connect(
            [heard](Device* changed) {
                // The state is read on the emitting thread, but heard changes only when the UI
                // queue runs the pushed assignment; the shared_ptr keeps it valid apart from the
                // map.
                JSignalSlot::Push([heard, state = changed->ConnectState.load()] { *heard = state; });
            },
            DirectConnection);
    }
    // Requests are cleared only after a successful login, so a failed login leaves its traffic to
    // inspect.
    if (start == Online && LogIn(added))
        added.server.ClearRequests();
    return added;
}

bool PageSession::LogIn(Recorder& recorder)
{
    if (!recorder.device) {
        ADD_FAILURE() << recorder.identity.ID << " is not registered";
        return false;
    }
    // Only news of this login counts.
    mHeard.at(&recorder)->reset();
    recorder.LogIn();
    const testing::AssertionResult online = WaitForState(recorder, Connected);
    EXPECT_TRUE(online) << recorder.identity.ID << " stays offline";
    return bool(online);
}

testing::AssertionResult PageSession::WaitForState(const Recorder& recorder, DeviceConnectState state)
{
    const auto heard = mHeard.find(&recorder);
    if (heard == mHeard.end())
        return testing::AssertionFailure() << recorder.identity.ID << " is not registered";
    // The predicate reads the heard state, which only the UI queue updates, so pumping the loop is
    // what lets it change.
    const testing::AssertionResult seen = PumpUntil([&] { return Seen(*heard->second, state); });
    // What the news queued in turn.
    Settle();
    return seen;
}

void PageSession::Settle()
{
    // Three passes run what was queued and up to two further rounds that those slots queued.
    for (int pass = 0; pass < 3; ++pass)
        JSignalSlot::ExecAll();
}
