#include "XvfbSession.h"
#include "support/ChildTest.h"

#include <viewkit/JApplication.h>
#include <viewkit/JWindow.h>
#include <viewkit/SdlPlatform.h>
#include <viewkit/SdlWindow.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

// Last: its macros would clash with GoogleTest's names.
#include <X11/Xlib.h>

// SDL's X server goes away under the program, as when the session ends. Each
// case runs in a child process of its own: SDL's video stays on the display
// it first opened, here a dead connection, for the life of the process.

namespace {

constexpr std::chrono::seconds WatchdogTime{60};

// Ends the loop with an ordinary quit if nothing else has within the
// watchdog's time.
class QuitWatchdog
{
public:
    QuitWatchdog()
        : mThread([this] {
              std::unique_lock lock(mMutex);
              if (mDone.wait_for(lock, WatchdogTime, [this] { return mFinished; }))
                  return;
              SDL_Event quit{};
              quit.type = SDL_QUIT;
              SDL_PushEvent(&quit);
          })
    {
    }
    ~QuitWatchdog()
    {
        {
            std::lock_guard lock(mMutex);
            mFinished = true;
        }
        mDone.notify_all();
        mThread.join();
    }

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mFinished = false;
    std::thread mThread;
};

class X11ConnectionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::string missing = XvfbSession::MissingTools({"Xvfb"}); !missing.empty())
            GTEST_SKIP() << missing;
        if (InChildTest()) {
            ASSERT_TRUE(mX.Start());
        }
    }

    // A second main window, which shows at once: the first one shown waits
    // before it appears.
    static std::unique_ptr<JWindow> SecondWindow(std::unique_ptr<JWindow>& first)
    {
        first = std::make_unique<JWindow>();
        first->SetVisible(true);
        auto window = std::make_unique<JWindow>();
        window->SetGeometry({100, 100, 399, 299});
        return window;
    }

    static bool Mapped(JWidget& window)
    {
        const uint32_t id = static_cast<SdlWindow*>(window.Window())->WindowID();
        return (SDL_GetWindowFlags(SDL_GetWindowFromID(id)) & SDL_WINDOW_SHOWN) != 0;
    }

    XvfbSession mX;
};

TEST_F(X11ConnectionTest, ALostServerEndsTheLoopAsAQuitFromTheSystem)
{
    if (RanInChild())
        return;
    JApplication application;
    std::unique_ptr<JWindow> first;
    std::unique_ptr<JWindow> window = SecondWindow(first);
    window->SetVisible(true);
    ASSERT_TRUE(Mapped(*window));
    mX.Stop();
    {
        QuitWatchdog watchdog;
        JApplication::Exec(nullptr);
    }
    // Ended by the loss, not by the watchdog, and the process still runs.
    EXPECT_TRUE(SdlPlatform::DisplayLost());
    // Windows go without a word to the dead server, which might never
    // answer, and none is made there any more.
    window.reset();
    first.reset();
    JWindow later;
    later.SetVisible(true);
    EXPECT_EQ(static_cast<SdlWindow*>(later.Window())->WindowID(), 0u);
}

// Stands for Xlib's own handler, which prints its message and ends the
// process; here without the leak check of a process ended half-way.
int EndAsXlibDoes(Display*)
{
    std::fputs("XIO: the connection is lost\n", stderr);
    std::_Exit(1);
}

// Xlib waits for ever on a dead connection for a window to be mapped, so a
// loss found there cannot be lived through: Xlib's handler ends the process.
TEST_F(X11ConnectionTest, LostWhileAWindowIsMappedTheProcessEndsAsXlibEndsIt)
{
    if (RanInChild())
        return;
    EXPECT_EXIT(
        {
            XSetIOErrorHandler(&EndAsXlibDoes);
            std::thread([] {
                std::this_thread::sleep_for(WatchdogTime);
                std::_Exit(3);
            }).detach();
            JApplication application;
            std::unique_ptr<JWindow> first;
            std::unique_ptr<JWindow> window = SecondWindow(first);
            // Its native window is made on its first show.
            window->SetVisible(true);
            window->SetVisible(false);
            mX.Stop();
            window->Window()->Show();
            std::_Exit(2);
        },
        testing::ExitedWithCode(1), "XIO");
}

} // namespace
