#include "DemoProgram.h"
#include "support/ChildTest.h"

#include <viewkit/JApplication.h>
#include <viewkit/JPaintDevice.h>
#include <viewkit/JWidget.h>
#include <viewkit/SdlPlatform.h>
#include <viewkit/SdlWindow.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>

// The native window on SDL's offscreen driver: the scale that follows the
// display, and the delay before the first main window appears. Then the
// widgets demo at 1.25 and 1.5 on a private X server, whose DPI SDL cannot
// read, with the scale set through the environment.

namespace {

using Clock = std::chrono::steady_clock;

constexpr JColor Back = 0xFF336699;

SdlWindow* NativeWindow(JWidget& widget)
{
    return static_cast<SdlWindow*>(widget.Window());
}

SDL_Window* SdlWindowOf(JWidget& widget)
{
    return SDL_GetWindowFromID(NativeWindow(widget)->WindowID());
}

bool Mapped(JWidget& widget)
{
    return (SDL_GetWindowFlags(SdlWindowOf(widget)) & SDL_WINDOW_SHOWN) != 0;
}

// Delivers what is queued for the windows up to the next tick, and paints.
void RunOneTick()
{
    (void)SdlPlatform::Instance().EventLoop();
    JApplication::RefreshAll();
}

// Ticks until no window event is left in the queue.
void DeliverWindowEvents()
{
    for (int tick = 0; tick < 100; ++tick) {
        SDL_PumpEvents();
        if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 0)
            return;
        RunOneTick();
    }
}

// The pixel the window presented last, as 0xAARRGGBB with alpha 255.
uint32_t PresentedPixel(JWidget& widget, int x, int y)
{
    SDL_Surface* surface = SDL_GetWindowSurface(SdlWindowOf(widget));
    uint32_t value = 0;
    SDL_ConvertPixels(1, 1, surface->format->format,
                      static_cast<uint8_t*>(surface->pixels) + y * surface->pitch +
                          x * surface->format->BytesPerPixel,
                      surface->pitch, SDL_PIXELFORMAT_ARGB8888, &value, 4);
    return value | 0xFF000000u;
}

class SdlWindowScaleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (mDelayTest && !InChildTest())
            return;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("PARLON_DISPLAY_SCALE", "1", 1);
        mApplication = std::make_unique<JApplication>();
    }
    void TearDown() override
    {
        mApplication.reset();
        unsetenv("PARLON_DISPLAY_SCALE");
    }

    static void MakeWindow(JWidget& widget, JWindowFlags flags, const JRect& geometry)
    {
        widget.SetWindowFlags(flags);
        widget.SetBackColor(Back);
        widget.SetGeometry(geometry);
    }

    std::unique_ptr<JApplication> mApplication;
    bool mDelayTest = false;
};

// The delay is once per process: each case runs in a child process of its
// own, and the test program itself only waits for it.
class FirstShowDelayTest : public SdlWindowScaleTest
{
protected:
    FirstShowDelayTest() { mDelayTest = true; }
};

TEST_F(FirstShowDelayTest, TheFirstMainWindowAppearsTwoSecondsAfterItIsShownPainted)
{
    if (RanInChild())
        return;
    ASSERT_TRUE(SdlPlatform::Instance().FirstShowPending());
    // A popup shown before it appears at once and leaves the delay alone.
    JWidget popup;
    MakeWindow(popup, JWindowFlags(JWindowFlagWindow | JWindowFlagPopup), {300, 10, 339, 29});
    popup.SetVisible(true);
    EXPECT_TRUE(Mapped(popup));

    JWidget first;
    MakeWindow(first, JWindowFlagWindow, {10, 10, 109, 59});
    const Clock::time_point shown = Clock::now();
    first.SetVisible(true);
    EXPECT_TRUE(first.Window()->Visible());
    EXPECT_FALSE(Mapped(first));
    // Later windows appear at once.
    JWidget second;
    MakeWindow(second, JWindowFlagWindow, {200, 10, 259, 59});
    second.SetVisible(true);
    EXPECT_TRUE(Mapped(second));

    RunOneTick();
    EXPECT_FALSE(Mapped(first));
    EXPECT_NE(PresentedPixel(first, 99, 49), Back);
    while (!Mapped(first) && Clock::now() - shown < std::chrono::seconds(30))
        RunOneTick();
    ASSERT_TRUE(Mapped(first));
    EXPECT_GE(Clock::now() - shown, std::chrono::milliseconds(2000));
    EXPECT_EQ(PresentedPixel(first, 99, 49), Back);
}

TEST_F(FirstShowDelayTest, HidingTheFirstMainWindowDuringItsDelayCancelsIt)
{
    if (RanInChild())
        return;
    ASSERT_TRUE(SdlPlatform::Instance().FirstShowPending());
    JWidget first;
    MakeWindow(first, JWindowFlagWindow, {10, 10, 109, 59});
    first.SetVisible(true);
    first.SetVisible(false);
    EXPECT_FALSE(first.Window()->Visible());
    const Clock::time_point hidden = Clock::now();
    while (Clock::now() - hidden < std::chrono::milliseconds(2500))
        RunOneTick();
    EXPECT_FALSE(Mapped(first));
    first.SetVisible(true);
    EXPECT_TRUE(Mapped(first));
}

// 100 x 50 logical pixels at each scale: the physical size is rounded half
// away from zero (62.5 to 63), the logical geometry stays, and the widget
// paints the new buffer to its last pixel.
TEST_F(SdlWindowScaleTest, ADisplayChangeReadsTheScaleAgainAndKeepsTheLogicalGeometry)
{
    JWidget window;
    MakeWindow(window, JWindowFlagWindow, {30, 40, 129, 89});
    // The native window is made when it shows.
    window.SetVisible(true);
    window.RequestUpdate(window.LocalRect(), true);
    struct Step
    {
        const char* scale;
        double expected;
        int width;
        int height;
    };
    // A value that is not a scale from 0.5 to 5 is ignored: the scale stays.
    for (const Step& step :
         {Step{"1", 1.0, 100, 50}, Step{"1.5", 1.5, 150, 75}, Step{"1.25", 1.25, 125, 63},
          Step{"0.2", 1.25, 125, 63}, Step{"2x", 1.25, 125, 63}, Step{"1", 1.0, 100, 50}}) {
        SCOPED_TRACE(step.scale);
        setenv("PARLON_DISPLAY_SCALE", step.scale, 1);
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_DISPLAY_CHANGED;
        event.window.windowID = NativeWindow(window)->WindowID();
        SDL_PushEvent(&event);
        DeliverWindowEvents();
        int width = 0, height = 0;
        SDL_GetWindowSize(SdlWindowOf(window), &width, &height);
        EXPECT_EQ(width, step.width);
        EXPECT_EQ(height, step.height);
        EXPECT_EQ(window.Geometry(), (JRect{30, 40, 129, 89}));
        JPaintBuffer buffer;
        window.Window()->GetPaintBuffer(&buffer);
        EXPECT_EQ(buffer.mScale, step.expected);
        ASSERT_EQ(buffer.mWidth, step.width);
        ASSERT_EQ(buffer.mHeight, step.height);
        const auto* pixels = reinterpret_cast<const uint32_t*>(buffer.mData);
        EXPECT_EQ(pixels[(step.height - 1) * buffer.mStride / 4 + step.width - 1], Back);
    }
}

// The widgets demo's window is 480 x 360 logical pixels at (40, 40).
TEST(SdlWindowUnderX, WidgetsDemoAtOneAndAQuarterAndOneAndAHalf)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    XvfbSession x;
    ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb did not start";
    for (const char* scale : {"1.25", "1.5"}) {
        SCOPED_TRACE(scale);
        const double factor = std::atof(scale);
        const int width = int(std::lround(480 * factor)), height = int(std::lround(360 * factor));
        setenv("PARLON_DISPLAY_SCALE", scale, 1);
        ChildProcess program({WIDGETS_DEMO});
        unsetenv("PARLON_DISPLAY_SCALE");
        DemoPositions positions;
        ASSERT_TRUE(ReadUntilReady(program, positions));
        // The controls the demo reports lie at their logical places scaled: the
        // Copy button's centre is 71 logical pixels right of the window's edge.
        EXPECT_EQ(positions["copy"].first, std::to_string(40 + int(std::lround(71 * factor))));
        ASSERT_TRUE(
            WaitForWindowAt(program, std::to_string(40 + width - 1), std::to_string(40 + height - 1)));
        std::string geometry;
        ASSERT_EQ(x.XDoTool({"search", "--all", "--onlyvisible", "--pid", std::to_string(program.Pid()),
                             "--name", "", "getwindowgeometry", "--shell", "%@"},
                            &geometry),
                  0);
        EXPECT_NE(geometry.find("WIDTH=" + std::to_string(width) + "\n"), std::string::npos) << geometry;
        EXPECT_NE(geometry.find("HEIGHT=" + std::to_string(height) + "\n"), std::string::npos) << geometry;

        ASSERT_EQ(x.XDoTool({"mousemove", "--sync", "1000", "740"}), 0);
        JImage screen;
        const std::string path =
            ScreenshotPath(std::string("WidgetsDemoScale") + (factor == 1.5 ? "150" : "125"));
        ASSERT_TRUE(SaveScreenshot(x, path, screen));
        const auto* pixels = reinterpret_cast<const uint32_t*>(screen.Pixel());
        auto at = [&](int px, int py) { return pixels[py * screen.Width() + px] & 0xFFFFFF; };
        // The window's last pixel is its white back; the screen beyond it is bare.
        EXPECT_EQ(at(40 + width - 2, 40 + height - 2), 0xFFFFFFu);
        EXPECT_EQ(at(40 + width + 1, 40 + height + 1), 0u);
        // The caption band, scaled, clear of the title text.
        EXPECT_EQ(at(40 + int(250 * factor), 40 + int(4 * factor)), 0x52B2FAu);
        std::cout << "screenshot: " << path << "\n";
    }
}

} // namespace
