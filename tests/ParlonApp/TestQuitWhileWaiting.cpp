#include "ParlonAppSession.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <thread>

// The system ends the program while a wait window's job waits on a request
// that the recorder never answers. The request must be aborted at once: the
// program ends long before the request's own time-out of a minute.

namespace {

// Half the request's time-out: a program that waits for the request instead
// of aborting it is still running then.
constexpr int QuitWatchdog = 30000;
// Within the main window: the record page's tab button, the centre of its
// Query button, and the main window's centre, where the wait window shows.
constexpr int RecordTabX = 60, RecordTabY = 185;
constexpr int QueryX = 921, QueryY = 163;
constexpr int CentreX = 511, CentreY = 329;

enum class SystemQuit
{
    Signal,
    DisplayLost,
};

const char* Name(SystemQuit quit)
{
    return quit == SystemQuit::Signal ? "Signal" : "DisplayLost";
}

void PrintTo(SystemQuit quit, std::ostream* out)
{
    *out << Name(quit);
}

class QuitWhileWaiting : public ParlonAppSession, public testing::WithParamInterface<SystemQuit>
{
protected:
    // Pixels of the box (main window coordinates) that differ between two
    // screens.
    int Changed(const JImage& before, const JImage& after, int left, int top, int width, int height) const
    {
        int changed = 0;
        for (int y = mTop + top; y < mTop + top + height; ++y)
            for (int x = mLeft + left; x < mLeft + left + width; ++x)
                changed += ScreenPixel(before, x, y) != ScreenPixel(after, x, y);
        return changed;
    }
};

TEST_P(QuitWhileWaiting, AbortsTheStalledRequestAndEndsCleanly)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(WaitForMainWindowOnline());
    // The record query needs the device's accounts, which the connection's
    // first pass reads.
    ASSERT_TRUE(WaitForRequest("GetUserList"));
    const auto before = UserFiles();

    // The record page, then its query: with no time range given, the device
    // is first asked for its latest day of recordings.
    mRecorder.Stall("GetLatestRecordTime");
    JImage form;
    ASSERT_TRUE(SaveScreenshot(mX, MakeTestFolder("probe") + "/form.png", form));
    ASSERT_EQ(Click(mLeft + RecordTabX, mTop + RecordTabY), 0);
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(form, screen, 121, 50, 900, 140) > 1000;
    })) << "no record page";
    JImage page;
    ASSERT_TRUE(SaveScreenshot(mX, MakeTestFolder("probe") + "/page.png", page));
    ASSERT_EQ(Click(mLeft + QueryX, mTop + QueryY), 0);
    ASSERT_TRUE(WaitForRequest("GetLatestRecordTime")) << "no query";
    // The wait window, centred on the main window.
    ASSERT_TRUE(WaitForScreen([&](const JImage& screen) {
        return Changed(page, screen, CentreX - 30, CentreY - 30, 60, 60) > 1000;
    })) << "no wait window";
    ASSERT_EQ(mX.XDoTool({"mousemove", "--sync", "5", "795"}), 0);
    JImage waiting;
    const std::string path = ScreenshotPath(std::string("QuitWhileWaiting") + Name(GetParam()));
    ASSERT_TRUE(SaveScreenshot(mX, path, waiting));
    std::cout << "screenshot: " << path << "\n";

    if (GetParam() == SystemQuit::Signal)
        mProgram->Signal(SIGTERM);
    else
        mX.Stop();
    ExpectACleanExit(QuitWatchdog);
    EXPECT_EQ(UserFiles(), before);
}

INSTANTIATE_TEST_SUITE_P(, QuitWhileWaiting, testing::Values(SystemQuit::Signal, SystemQuit::DisplayLost),
                         [](const testing::TestParamInfo<SystemQuit>& info) { return Name(info.param); });

} // namespace
