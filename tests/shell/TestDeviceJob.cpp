#include <app/common/Language.h>
#include <app/device/DeviceManager.h>
#include <app/shell/DeviceJob.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>
#include <app/shell/WaitWindow.h>

#include "shell/DeviceTexts.h"
#include "shell/SdlClicks.h"
#include "shell/ShownWindows.h"
#include "shell/WaitWindowHand.h"
#include "shell/WindowPicture.h"
#include "support/OffscreenApplication.h"
#include "support/UiLoop.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/SdlWindow.h>

#include <SDL.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// A window's device work on SDL's offscreen driver: the tip it ends with,
// the operator's Cancel, and a window that goes while its job runs. The
// device is a client that is never logged in; the jobs act on it directly.

namespace {

class DeviceJobTest : public ::testing::Test
{
protected:
    DeviceJobTest()
    {
        Language::Instance()->SetLanguage(Language::English);
        Skin::Instance()->SetBackgroundColor(0xFF52B2FA);
        mOwner = std::make_unique<JWindow>();
        mOwner->SetGeometry({100, 100, 699, 499});
        mOwner->SetVisible(true);
        mDevice = DeviceManager::CreateDevice(JString("/nonexistent/VIRTUAL1"), "VIRTUAL1");
    }

    // The text of the one tip, deleting it; empty without one.
    std::string TakeTip()
    {
        std::vector<TipWindow*> tips = Shown<TipWindow>(mOwner.get());
        EXPECT_LE(tips.size(), 1u);
        std::string text = tips.empty() ? "" : tips.front()->TextLabel()->Text().StdString();
        for (TipWindow* tip : tips)
            delete tip;
        return text;
    }

    void TearDown() override { EXPECT_FALSE(mWatchdog.Fired()); }

    OffscreenApplication mApplication;
    UiLoop::Watchdog mWatchdog;
    std::unique_ptr<JWindow> mOwner;
    std::shared_ptr<Device> mDevice;
};

} // namespace

// A read that succeeds shows nothing, a change that succeeds says so, a
// failure shows the device's message of this job only.
TEST_F(DeviceJobTest, ReportsInATip)
{
    ASSERT_NE(mDevice, nullptr);
    struct Case
    {
        std::string name;
        bool result;
        DeviceJob::Report report;
        int messagesOfTheJob;
        // Empty: no tip.
        std::string text;
    };
    const Case cases[] = {
        {"read succeeds", true, DeviceJob::Read, 0, ""},
        {"change succeeds", true, DeviceJob::Change, 0, "Operation succeeded"},
        {"read fails with a message", false, DeviceJob::Read, 3, "Storage is full"},
        {"change fails without one", false, DeviceJob::Change, 0, "Network request failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages of an earlier request are not this job's.
        JList<JString> earlier;
        earlier.Append("Earlier failure");
        mDevice->SetOperationMessages(earlier);
        const JobEnd end = DeviceJob::Run(
            mOwner.get(), mDevice,
            [&](const DeviceJob::Requests&) {
                if (c.messagesOfTheJob > 0)
                    mDevice->SetOperationMessages(FirstDeviceTexts(c.messagesOfTheJob));
                return c.result;
            },
            c.report);
        EXPECT_EQ(end, c.result ? JobEnd::Succeeded : JobEnd::Failed);
        EXPECT_EQ(TakeTip(), c.text);
    }
}

// The work's value comes back typed; each request holds the device's request
// mutex, which the work itself never takes.
TEST_F(DeviceJobTest, FetchGivesTheValueAndRequestsHoldTheLock)
{
    const DeviceJob::Result<std::vector<bool>> result = DeviceJob::Fetch<std::vector<bool>>(
        mOwner.get(), mDevice,
        [this](const DeviceJob::Requests& requests, std::vector<bool>& held) {
            for (int i = 0; i < 2; ++i) {
                held.push_back(requests([&](Device& device) {
                    // Locked by the job: a second try fails.
                    const bool free = device.Mutex.try_lock();
                    if (free)
                        device.Mutex.unlock();
                    return !free;
                }));
            }
            held.push_back(mDevice->Mutex.try_lock());
            mDevice->Mutex.unlock();
            return true;
        },
        DeviceJob::Read);
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.Value, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(TakeTip(), "");
}

// A job waiting for the device, whose request mutex another thread holds (as
// the connection thread holds it through a login pass that a silent device
// stretches), offers Cancel after a moment, by a click and by Esc alike; the
// job ends without calling the device, the owner says "cancelled", and the
// same device runs the next job.
TEST_F(DeviceJobTest, CancelEndsAJobThatWaitsForTheDevice)
{
    struct Way
    {
        const char* name;
        std::function<void(WaitWindow*)> act;
    };
    const Way ways[] = {
        {"click",
         [](WaitWindow* window) {
             QueueClick(window->CancelButton(), {20, 10});
         }},
        {"Esc", [](WaitWindow* window) { QueueEscape(window); }},
        // Where a window manager left the keyboard.
        {"Esc at the owner", [this](WaitWindow*) { QueueEscape(mOwner.get()); }},
    };
    auto* editor = new JWidget(mOwner.get());
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        JApplication::SetFocus(editor);
        std::unique_lock busy(mDevice->Mutex);
        std::atomic<bool> called = false;
        const auto started = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point ended;
        JRect offered;
        bool acted = false;
        {
            WaitWindowHand hand(mOwner.get(), way.act);
            const JobEnd end = DeviceJob::Run(
                mOwner.get(), mDevice,
                [&](const DeviceJob::Requests& requests) {
                    return requests([&](Device&) { return called = true; });
                },
                DeviceJob::Change);
            ended = std::chrono::steady_clock::now();
            EXPECT_EQ(end, JobEnd::Cancelled);
            acted = hand.Acted();
            offered = hand.Offered();
            if (acted) {
                const double took = std::chrono::duration<double>(ended - hand.ActedAt()).count();
                std::printf("%s: cancelled %.3f s after the press\n", way.name, took);
                EXPECT_LT(took, 1.0);
            }
        }
        EXPECT_TRUE(acted);
        EXPECT_FALSE(called);
        // Offered only after the job had run a moment, below the animation.
        EXPECT_GE(ended - started, std::chrono::milliseconds(WaitWindow::CancelDelay));
        EXPECT_EQ(offered.Height(), WaitWindow::HeightWithCancel);
        EXPECT_EQ(offered.Width(), WaitWindow::WindowSize);
        EXPECT_EQ(TakeTip(), "Operation cancelled");
        // The wait window had the keyboard while its job ran.
        EXPECT_EQ(JApplication::FocusWidget(), editor);
        busy.unlock();

        EXPECT_EQ(DeviceJob::Run(
                      mOwner.get(), mDevice,
                      [&](const DeviceJob::Requests& requests) {
                          return requests([&](Device&) { return called = true; });
                      },
                      DeviceJob::Change),
                  JobEnd::Succeeded);
        EXPECT_TRUE(called);
        EXPECT_EQ(TakeTip(), "Operation succeeded");
    }
}

// A job that cannot be cancelled is never offered Cancel: the update's
// preparation, a wait-window job given no cancel action, and the local
// backup's, a device job without a device. Long after Cancel would show, the
// window keeps its size without the button, Esc ends nothing, and the job
// runs to its end.
TEST_F(DeviceJobTest, AJobThatCannotBeCancelledIsNeverOfferedCancel)
{
    using Job = std::function<bool()>;
    struct Case
    {
        const char* Name;
        std::function<bool(const Job&)> Run;
    };
    const Case cases[] = {
        {"a job without a cancel action",
         [this](const Job& job) { return WaitWindow::Run(mOwner.get(), job); }},
        {"a device job without a device",
         [this](const Job& job) {
             return DeviceJob::Run(
                        mOwner.get(), nullptr, [&](const DeviceJob::Requests&) { return job(); },
                        DeviceJob::Change) == JobEnd::Succeeded;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        bool offered = true, buttonShown = true;
        JRect place;
        const bool finished = c.Run([&] {
            if (!WaitPastCancelDelay(mOwner.get()))
                return false;
            if (!UiLoop::RunOnUiThread([&] { QueueEscape(Shown<WaitWindow>(mOwner.get()).front()); }))
                return false;
            // Esc arrives at the next turns of the loop.
            for (int turn = 0; turn < 5; ++turn)
                if (!UiLoop::RunOnUiThread([] {}))
                    return false;
            return UiLoop::RunOnUiThread([&] {
                WaitWindow* window = Shown<WaitWindow>(mOwner.get()).front();
                offered = window->CancelOffered();
                buttonShown = window->CancelButton()->Visible(false);
                place = window->Geometry();
            });
        });
        EXPECT_TRUE(finished);
        EXPECT_FALSE(offered);
        EXPECT_FALSE(buttonShown);
        EXPECT_EQ(place.Height(), WaitWindow::WindowSize);
        EXPECT_EQ(TakeTip(), "");
    }
}

// The Cancel button in the owner's language, under the animation.
TEST_F(DeviceJobTest, TheCancelButtonShowsBelowTheAnimation)
{
    std::unique_lock busy(mDevice->Mutex);
    std::string text;
    WaitWindowHand hand(mOwner.get(), [&](WaitWindow* window) {
        JApplication::RequestUpdate(window, window->LocalRect(), true);
        JApplication::RequestUpdate(mOwner.get(), mOwner->LocalRect(), true);
        EXPECT_NE(SaveWindowPicture({mOwner.get(), window}, "WaitWindowWithCancel"), "");
        text = window->CancelButton()->Text().StdString();
        EXPECT_EQ(window->CancelButton()->Geometry(), WaitWindow::CancelButtonRect);
        EXPECT_TRUE(window->CancelButton()->Visible(true));
        window->Cancel();
    });
    EXPECT_EQ(DeviceJob::Run(
                  mOwner.get(), mDevice,
                  [](const DeviceJob::Requests& requests) { return requests([](Device&) { return true; }); },
                  DeviceJob::Read),
              JobEnd::Cancelled);
    EXPECT_EQ(text, "Cancel");
    EXPECT_EQ(TakeTip(), "Operation cancelled");
}

// The window that asked goes while its job runs: the job still ends, and
// nothing further happens: no tip, and the caller learns it was abandoned.
TEST_F(DeviceJobTest, AnOwnerDestroyedDuringTheJobIsLeftAlone)
{
    auto* owner = new JWindow(mOwner.get());
    owner->SetGeometry({200, 200, 399, 399});
    owner->SetVisible(true);
    std::weak_ptr<const void> window;
    std::atomic<bool> ownerGoing = false;
    const DeviceJob::Result<int> result = DeviceJob::Fetch<int>(
        owner, mDevice,
        [&](const DeviceJob::Requests&, int& value) {
            // Not waited for: the wait window's destructor waits for this job.
            JSignalSlot::Push([&] {
                for (WaitWindow* wait : Shown<WaitWindow>(owner))
                    window = wait->SlotToken();
                ownerGoing = true;
                delete owner;
            });
            const auto deadline = std::chrono::steady_clock::now() + UiLoop::WatchdogTime;
            while (!ownerGoing && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            value = 7;
            // A failure would show a tip, if there were anything to show it on.
            return false;
        },
        DeviceJob::Change);
    EXPECT_TRUE(ownerGoing);
    EXPECT_EQ(result.End, JobEnd::Abandoned);
    EXPECT_EQ(result.Value, 0);
    EXPECT_TRUE(window.expired());
    EXPECT_TRUE(Shown<TipWindow>(mOwner.get()).empty());
    EXPECT_TRUE(UiLoop::RunUntil([] { return true; }));
}
