#include <viewkit/JApplication.h>
#include <viewkit/SdlPlatform.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

TEST(SdlTick, AStalledLoopGetsOneTickNotOnePerMissedPeriod)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    JApplication application;
    // Fifteen periods and more without the loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(SdlPlatform::Instance().EventLoop());
    const auto start = std::chrono::steady_clock::now();
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_TRUE(SdlPlatform::Instance().EventLoop());
    // Each of them a period after the one before; missed ticks still owed
    // would come at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(55));
}
