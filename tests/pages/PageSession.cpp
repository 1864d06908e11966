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
    recorder->identity.ID = "E" + std::string(test->name()).substr(0, 30) + suffix;
    recorder->plan = mRecordings;
    if (shape)
        shape(*recorder);
    EXPECT_TRUE(recorder->Start(
        MakeTestFolder(std::string(test->test_suite_name()) + "." + test->name() + "." + suffix)));
    EXPECT_TRUE(recorder->Register("Recorder " + suffix));
    mRecorders.push_back(std::move(recorder));
    Recorder& added = *mRecorders.back();
    if (start == Online && LogIn(added))
        added.server.ClearRequests();
    return added;
}

bool PageSession::LogIn(Recorder& recorder)
{
    Device* device = recorder.device.get();
    if (device == nullptr) {
        ADD_FAILURE() << recorder.identity.ID << " is not registered";
        return false;
    }
    // Online once the UI thread has had the news, and the pages with it: the
    // state changes on the connection's thread before the signal reaches the
    // UI thread's queue.
    bool seen = false;
    const auto connection = device->ConnectStateChanged.Connect([&seen](Device* changed) {
        seen = seen || changed->ConnectState == Connected;
    });
    recorder.LogIn();
    const testing::AssertionResult online = PumpUntil([&seen] { return seen; });
    device->ConnectStateChanged.Disconnect(connection);
    EXPECT_TRUE(online) << recorder.identity.ID << " stays offline";
    return bool(online);
}

void PageSession::Settle()
{
    for (int pass = 0; pass < 3; ++pass)
        JSignalSlot::ExecAll();
}
