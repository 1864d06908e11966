/*
 * Builds each test's private X server (with openbox when asked) and a test recorder registered for
 * automatic login, starts ParlonApp against them, then polls the recorder's requests and
 * screenshots until an expected state appears. SetUp must come before Start, and Start before any
 * wait, since the waits read mProgram, mRecorder and the window position WaitForMainWindowOnline
 * records. Every wait gives up after Watchdog milliseconds; those that see their target call
 * XvfbSession::PressTaken. ExpectACleanExit then checks the exit status and scans the error file
 * for sanitizer reports.
 */
#include "ParlonAppSession.h"

#include "support/ProgramEnvironment.h"
#include "support/TestEnvironment.h"
#include "support/TextFiles.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

const std::string Program = PARLON_APP;

} // namespace

std::string ParlonAppSession::Environment(const char* name)
{
    // std::getenv returns null for an unset variable; mapping it to an empty string lets callers
    // concatenate, as the folder members do.
    const char* value = std::getenv(name);
    return value ? value : "";
}

void ParlonAppSession::SetUp()
{
    // A missing tool skips the test instead of failing it; openbox and xprop are needed only under
    // the window manager.
    std::vector<std::string> tools{"Xvfb", "xdotool", "xclip", "import"};
    if (mUnderWindowManager)
        tools.insert(tools.end(), {"openbox", "xprop"});
    if (std::string missing = XvfbSession::MissingTools(tools); !missing.empty())
        GTEST_SKIP() << missing;
    // The 1280 x 800 screen is what the tests' popup and restore-button coordinates are computed
    // from.
    ASSERT_TRUE(mUnderWindowManager ? mX.StartWithWindowManager(1280, 800) : mX.Start(1280, 800))
        << "Xvfb or the window manager did not start";
    RecorderIdentity identity;
    // A model the registry supports.
    identity.ID = mDeviceId;
    identity.Model = "VQM6204P";
    identity.Password = "front-desk-secret";
    mFixture = MakeTestFolder("recorder");
    // The fixture is written before the recorder starts because the recorder serves from that
    // folder.
    ASSERT_TRUE(WriteDefaultFixture(mFixture, identity));
    ASSERT_TRUE(mRecorder.Start(mFixture));
    // Registered as the device management page would, the login saved for
    // automatic login with the program's key.
    ASSERT_EQ(XvfbSession::Run({REGISTER_RECORDER, mFixture, std::to_string(mRecorder.Port()),
                                Environment("XDG_DATA_HOME"), Environment("XDG_CONFIG_HOME"), "Front desk"},
                               nullptr, identity.UserName + " " + identity.Password + "\n"),
              0);
}

void ParlonAppSession::Start(const ParlonAppProcess::Environment& extra)
{
    // A free UDP port keeps the program's discovery off any port another test or recorder uses.
    ParlonAppProcess::Environment environment = ProgramVariables(FreePort(SOCK_DGRAM));
    environment.emplace_back("LSAN_OPTIONS", "suppressions=" LSAN_SUPPRESSIONS);
    // Added to the options the tests run with, which the program inherits.
    const char* tsanOptions = std::getenv("TSAN_OPTIONS");
    // The suppressions are appended after the inherited options so these are kept; with none set
    // the value simply starts with a colon.
    environment.emplace_back("TSAN_OPTIONS", std::string(tsanOptions != nullptr ? tsanOptions : "") +
                                                 ":suppressions=" TSAN_SUPPRESSIONS);
    environment.insert(environment.end(), extra.begin(), extra.end());
    mProgram =
        std::make_unique<ParlonAppProcess>(Program, environment, MakeTestFolder("program") + "/stderr.txt");
    ASSERT_TRUE(mProgram->IsRunning());
}

void ParlonAppSession::WaitForMainWindowOnline()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
    std::string window;
    // Polled every 50 ms, failing at once with the diagnosis if the program has already exited
    // rather than waiting out the deadline.
    while ((window = WindowNamed(mX, "^ParlonApp$")).empty()) {
        ASSERT_TRUE(mProgram->IsRunning()) << "no main window: " << mProgram->Diagnosis();
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no main window: " << mProgram->Diagnosis();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Every later click and pixel position is an offset from mLeft and mTop, so this must run
    // before Click or OpenPreferences.
    ASSERT_TRUE(WindowTopLeft(mX, window, mLeft, mTop));
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, std::chrono::milliseconds(Watchdog)))
        << "the device did not come online: " << mProgram->Diagnosis();
    // The login's last read: the accounts came before it, so the device knows
    // which lines the login may see and takes their status from now on.
    ASSERT_TRUE(WaitForRequest("GetDateTime")) << "the login did not end: " << mProgram->Diagnosis();
    // The first frame is on screen once the caption shows.
    ASSERT_TRUE(WaitForPixel(mLeft + 700, mTop + 40, Accent));
}

bool ParlonAppSession::WaitForRequest(const std::string& operation)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
    while (std::chrono::steady_clock::now() < deadline) {
        // All requests received so far are scanned, including ones made before this call, so an
        // operation already requested returns true at once.
        for (const RecorderRequest& request : mRecorder.Requests())
            if (request.Target.starts_with("/Device/" + operation + "?")) {
                XvfbSession::PressTaken();
                return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool ParlonAppSession::WaitForPixel(int x, int y, uint32_t colour)
{
    return WaitForScreen([&](const JImage& screen) { return ScreenPixel(screen, x, y) == colour; });
}

bool ParlonAppSession::WaitForScreen(const std::function<bool(const JImage&)>& condition)
{
    const std::string path = MakeTestFolder("probe") + "/screen.png";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
    JImage screen;
    while (std::chrono::steady_clock::now() < deadline) {
        // A failed screenshot counts as not yet seen and is retried after 100 ms.
        if (SaveScreenshot(mX, path, screen) && condition(screen)) {
            XvfbSession::PressTaken();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int ParlonAppSession::Click(int x, int y)
{
    // The result is xdotool's exit status, 0 when the move and click succeeded; --sync makes the
    // click wait until the pointer has arrived.
    return mX.XDoTool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
}

void ParlonAppSession::OpenPreferences()
{
    ASSERT_EQ(Click(mLeft + 845 + 22, mTop + 25), 0);
    // Centring the preferences over the main window: (1023 - 719) / 2 = 152 across and (659 - 499)
    // / 2 = 80 down from the main window's corner.
    mPreferencesLeft = mLeft + (1023 - 719) / 2;
    mPreferencesTop = mTop + (659 - 499) / 2;
    ASSERT_TRUE(WaitForPixel(mPreferencesLeft + 10, mPreferencesTop + 5, Accent)) << "no preferences";
}

std::map<std::string, std::string> ParlonAppSession::UserFiles() const
{
    std::map<std::string, std::string> files;
    // Both folders must exist, or the directory iterator throws std::filesystem::filesystem_error.
    for (const std::string& folder : {mConfigFolder, mDevicesFolder})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().string()] = ReadText(entry.path().string());
    return files;
}

void ParlonAppSession::ExpectACleanExit(int timeoutMs)
{
    // WaitForExit gives -2 when the time-out passes with the program still running and -1 when a
    // signal ended it, so either fails here.
    EXPECT_EQ(mProgram->WaitForExit(timeoutMs), 0) << mProgram->ErrorOutput();
    const std::string errors = mProgram->ErrorOutput();
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "ThreadSanitizer", "runtime error"})
        EXPECT_EQ(errors.find(report), std::string::npos) << errors;
}
