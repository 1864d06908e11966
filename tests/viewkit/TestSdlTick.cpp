#include <viewkit/JApplication.h>
#include <viewkit/SdlPlatform.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {
int PendingTicks()
{
    SDL_PumpEvents();
    uint32_t type = SdlPlatform::Instance().TickEventType();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, type, type);
}
} // namespace

TEST(SdlTick, StalledLoopFindsOnePendingTickNotTen)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    JApplication application;
    ASSERT_NE(SdlPlatform::Instance().TickEventType(), 0u);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (PendingTicks() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(PendingTicks(), 1);
    // Ten periods and more without pumping.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(PendingTicks(), 1);
    EXPECT_TRUE(SdlPlatform::Instance().EventLoop());
    EXPECT_EQ(PendingTicks(), 0);
}
