#include <app/device/DeviceManager.h>
#include <app/shell/Resources.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>
#include <app/shell/WaitWindow.h>

#include "support/OffscreenApplication.h"
#include "support/UiLoop.h"
#include "shell/WindowPicture.h"

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JLabel.h>
#include <viewkit/SdlPlatform.h>
#include <viewkit/SdlWindow.h>

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// The wait window on SDL's offscreen driver. Jobs act on the UI thread
// through queued calls while their window's nested loop runs, and every wait
// has a watchdog.

namespace {

constexpr JColor OwnerBack = 0xFF336699;

class WaitWindowTest : public ::testing::Test
{
protected:
    WaitWindowTest()
    {
        Skin::Instance()->SetBackgroundColor(0xFF52B2FA);
        mOwner = std::make_unique<JWindow>();
        mOwner->SetGeometry({100, 100, 699, 499});
        mOwner->SetBackColor(OwnerBack);
        mOwner->SetVisible(true);
    }

    // The wait window the owner holds, if any.
    WaitWindow* Shown() const
    {
        for (JObject* child : mOwner->Children())
            if (auto* window = dynamic_cast<WaitWindow*>(child))
                return window;
        return nullptr;
    }

    // Tips the owner holds.
    std::vector<TipWindow*> Tips() const
    {
        std::vector<TipWindow*> tips;
        for (JObject* child : mOwner->Children())
            if (auto* tip = dynamic_cast<TipWindow*>(child))
                tips.push_back(tip);
        return tips;
    }

    // A nested loop that never ends fails the test instead of hanging it.
    void TearDown() override { EXPECT_FALSE(mWatchdog.Fired()); }

    OffscreenApplication mApplication;
    UiLoop::Watchdog mWatchdog;
    std::unique_ptr<JWindow> mOwner;
};

} // namespace

// The job runs off the UI thread while the UI loop goes on: the animation
// advances, queued calls run, and the job's value comes back.
TEST_F(WaitWindowTest, ReturnsTheJobsValueWhileTheLoopRuns)
{
    const std::thread::id ui = std::this_thread::get_id();
    for (bool value : {true, false}) {
        std::atomic<bool> offUiThread = false;
        int framesSeen = 0;
        bool result = WaitWindow::Run(mOwner.get(), [&] {
            offUiThread = std::this_thread::get_id() != ui;
            // Two frames of animation at least, seen from the UI thread.
            for (int tries = 0; framesSeen < 2 && tries < 600; ++tries) {
                EXPECT_TRUE(UiLoop::RunOnUiThread([&] {
                    WaitWindow* window = Shown();
                    ASSERT_NE(window, nullptr);
                    EXPECT_TRUE(window->Visible(false));
                    EXPECT_TRUE(window->Running());
                    framesSeen = std::max(framesSeen, window->FrameIndex());
                }));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            return value;
        });
        EXPECT_EQ(result, value);
        EXPECT_TRUE(offUiThread);
        EXPECT_GE(framesSeen, 2);
        // The window is gone with the call.
        EXPECT_EQ(Shown(), nullptr);
    }
}

TEST_F(WaitWindowTest, ThrowingOrEmptyJobGivesFalse)
{
    struct Case
    {
        std::string name;
        std::function<bool()> job;
    };
    const Case cases[] = {
        {"throws", []() -> bool { throw std::runtime_error("no route to the device"); }},
        {"throws no exception class", []() -> bool { throw 42; }},
        {"empty", {}},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(WaitWindow::Run(mOwner.get(), c.job)) << c.name;
    EXPECT_TRUE(WaitWindow::Run(nullptr, [] { return true; }));
}

// The window manager's close and the program's own are both refused, and a
// click elsewhere, which hides an ordinary popup, leaves it shown: the owner
// stays blocked until the job ends.
TEST_F(WaitWindowTest, StaysUntilItsJobEnds)
{
    std::weak_ptr<const void> alive;
    bool result = WaitWindow::Run(mOwner.get(), [&] {
        EXPECT_TRUE(UiLoop::RunOnUiThread([&] {
            WaitWindow* window = Shown();
            ASSERT_NE(window, nullptr);
            alive = window->SlotToken();
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            close.window.windowID = static_cast<SdlWindow*>(window->Window())->WindowID();
            SDL_PushEvent(&close);
            window->Close();
            SdlPlatform::Instance().DeactivatePopups(nullptr);
        }));
        // Let the closes arrive.
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(UiLoop::RunOnUiThread([] {}));
        bool shown = false;
        bool blocking = false;
        EXPECT_TRUE(UiLoop::RunOnUiThread([&] {
            WaitWindow* window = Shown();
            shown = window != nullptr && !alive.expired() && window->Visible(false);
            blocking = SdlPlatform::Instance().InputBlocked(static_cast<SdlWindow*>(mOwner->Window()));
        }));
        EXPECT_TRUE(shown);
        EXPECT_TRUE(blocking);
        return true;
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(alive.expired());
    EXPECT_FALSE(SdlPlatform::Instance().InputBlocked(static_cast<SdlWindow*>(mOwner->Window())));
}

// SDL has no per-pixel alpha: the corners show the owner's pixels beneath,
// the rest a dark backing under the frame, which nothing of the owner shows
// through, whatever its colour (a grid's text, say).
TEST_F(WaitWindowTest, CornersShowTheOwnerAndTheBackingHidesIt)
{
    const std::pair<JColor, const char*> owners[] = {{OwnerBack, "WaitWindowOnBlue"},
                                                     {0xFFFFFFFF, "WaitWindowOnWhite"},
                                                     {0xFF52B2FA, "WaitWindowOnAccent"}};
    for (const auto& owner : owners) {
        const JColor back = owner.first;
        const char* picture = owner.second;
        mOwner->SetBackColor(back);
        JApplication::RequestUpdate(mOwner.get(), mOwner->LocalRect(), true);
        WaitWindow::Run(mOwner.get(), [&] {
            EXPECT_TRUE(UiLoop::RunOnUiThread([&] {
                WaitWindow* window = Shown();
                ASSERT_NE(window, nullptr);
                JApplication::RequestUpdate(window, window->LocalRect(), true);
                const uint32_t* pixels = static_cast<SdlWindow*>(window->Window())->mPixels;
                ASSERT_NE(pixels, nullptr);
                EXPECT_EQ(pixels[0], back.Value());
                EXPECT_EQ(pixels[99 * 100 + 99], back.Value());
                // Inside the ring of dots, and between the dots.
                for (const JPoint point : {JPoint{50, 50}, JPoint{50, 32}, JPoint{32, 50}})
                    EXPECT_EQ(pixels[point.y * 100 + point.x] | 0xFF000000u, 0xFF282828u)
                        << std::hex << back.Value() << " at " << std::dec << point.x << ", " << point.y;
                EXPECT_NE(SaveWindowPicture({mOwner.get(), window}, picture), "");
            }));
            return true;
        });
    }
}

TEST_F(WaitWindowTest, IsCentredOnTheTopWindowAtItsSize)
{
    auto* inner = new JWidget(mOwner.get());
    inner->SetGeometry({10, 10, 59, 59});
    WaitWindow::Run(inner, [&] {
        EXPECT_TRUE(UiLoop::RunOnUiThread([&] {
            WaitWindow* window = nullptr;
            for (JObject* child : inner->Children())
                window = window ? window : dynamic_cast<WaitWindow*>(child);
            ASSERT_NE(window, nullptr);
            // Owner 600 x 400 at (100, 100).
            EXPECT_EQ(window->Geometry(), (JRect{350, 250, 449, 349}));
            EXPECT_EQ(window->CaptionHeight(), 0);
        }));
        return true;
    });
}

// A page's own wait window runs one job at a time: a call from inside the
// loop of the first is refused and runs nothing; afterwards it runs again,
// in the accent of that time.
TEST_F(WaitWindowTest, OwnWindowRunsOneJobAtATimeInTheCurrentAccent)
{
    WaitWindow window(mOwner.get());
    bool nestedRan = false;
    bool nestedAccepted = true;
    ASSERT_TRUE(window.RunTask([&] {
        EXPECT_TRUE(
            UiLoop::RunOnUiThread([&] { nestedAccepted = window.RunTask([&] { nestedRan = true; }); }));
    }));
    EXPECT_FALSE(nestedAccepted);
    EXPECT_FALSE(nestedRan);
    EXPECT_FALSE(window.Running());

    for (JColor accent : {JColor(0xFF00AA00), JColor(0xFFAA0000)}) {
        Skin::Instance()->SetBackgroundColor(accent);
        bool ran = false;
        ASSERT_TRUE(window.RunTask([&] { ran = true; }));
        EXPECT_TRUE(ran);
        // Every visible pixel of every frame is in the accent; alpha as read.
        for (int f = 0; f < Resources::WaitWindowFrameCount; ++f) {
            const uint8_t* tinted = window.Frame(f).Pixel();
            const uint8_t* read = Resources::WaitWindowFrames[f].Pixel();
            int wrong = 0;
            for (int i = 0; i < 100 * 100; ++i) {
                const uint8_t* p = tinted + 4 * i;
                wrong +=
                    p[3] != read[4 * i + 3] ||
                    (p[3] != 0 && (p[0] != accent.Blue() || p[1] != accent.Green() || p[2] != accent.Red()));
            }
            EXPECT_EQ(wrong, 0) << "frame " << f;
        }
    }
}

// The window lives on the heap as its parent's child: when the parent is
// destroyed while the job runs, the window goes with it, the job still
// finishes, and Run returns its value without touching the window again.
TEST_F(WaitWindowTest, ParentDestroyedDuringTheJob)
{
    auto* parent = new JWindow(mOwner.get());
    parent->SetGeometry({200, 200, 399, 399});
    parent->SetVisible(true);
    std::weak_ptr<const void> window;
    std::atomic<bool> parentGoing = false;
    bool result =
        WaitWindow::Run(parent, [&] {
            // Not waited for: the window's destructor waits for this job.
            JSignalSlot::Push([&] {
                for (JObject* child : parent->Children())
                    if (auto* w = dynamic_cast<WaitWindow*>(child))
                        window = w->SlotToken();
                parentGoing = true;
                delete parent;
            });
            auto deadline = std::chrono::steady_clock::now() + UiLoop::WatchdogTime;
            while (!parentGoing && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return parentGoing.load();
        });
    EXPECT_TRUE(result);
    EXPECT_TRUE(window.expired());
    // No tip: the window it would sit on is gone.
    EXPECT_TRUE(Tips().empty());
    // The loop still runs and ends as it should.
    EXPECT_TRUE(UiLoop::RunUntil([] { return true; }));
}

// A system quit ends the nested loop while the job still runs: Run then
// waits for the job alone, the animation having stopped with the loop.
TEST_F(WaitWindowTest, ASystemQuitDuringTheJob)
{
    std::atomic<bool> loopEnded = false;
    auto connection = JApplication::LoopEnded().Connect([&] { loopEnded = true; }, DirectConnection);
    const bool result = WaitWindow::Run(mOwner.get(), [&] {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        const auto deadline = std::chrono::steady_clock::now() + UiLoop::WatchdogTime;
        while (!loopEnded && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return loopEnded.load();
    });
    JApplication::LoopEnded().Disconnect(connection);
    EXPECT_TRUE(result);
}
