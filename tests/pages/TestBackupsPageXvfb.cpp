#include "DemoProgram.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

// The backups page on a private X server: a click on "Start backup" starts
// the device's backup, and the file list grows as the files arrive.
// Screenshots while it grows and once it has finished.
namespace {

TEST(BackupsPageXvfb, StartBackupAndTheFilesGrow)
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    XvfbSession x;
    ASSERT_TRUE(x.Start(1024, 600));
    ChildProcess host({PAGE_HOST, "BackupsPage", MakeTestFolder("BackupsPageXvfb")});
    ASSERT_TRUE(host.IsRunning());
    DemoPositions positions;
    ASSERT_TRUE(ReadUntilReady(host, positions));
    const auto [buttonX, buttonY] = positions.at("StartBackup");

    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", buttonX, buttonY, "click", "1"}), 0);
    EXPECT_EQ(ReadUntil(host, "backup rows 4"), "backup rows 4");
    // Off the button, so that the pictures show it as it is.
    ASSERT_EQ(x.XDoTool({"mousemove", "--sync", "1000", "590"}), 0);
    ASSERT_TRUE(x.SaveScreenshot(ScreenshotPath("BackupsPageRunning")));
    EXPECT_EQ(ReadUntil(host, "backup finished"), "backup finished");
    ASSERT_TRUE(SaveSettledScreenshot(x, "BackupsPageFinished"));
}

} // namespace
