#include "ParlonAppSession.h"

#include <app/device/DeviceManager.h>
#include <corekit/JFilePath.h>

#include "support/TestEnvironment.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string Program = PARLON_APP;

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

uint16_t ParlonAppSession::FreePort(int type)
{
    const int s = socket(AF_INET, type, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

std::string ParlonAppSession::Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

void ParlonAppSession::SetUp()
{
    if (std::string missing = XvfbSession::MissingTools(); !missing.empty())
        GTEST_SKIP() << missing;
    ASSERT_TRUE(mX.Start(1280, 800)) << "Xvfb did not start";
    RecorderIdentity identity;
    // A model the registry supports.
    identity.ID = mDeviceId;
    identity.Model = "VQM6204P";
    identity.Password = "front-desk-secret";
    const std::string fixture = MakeTestFolder("recorder");
    ASSERT_TRUE(WriteDefaultFixture(fixture, identity));
    ASSERT_TRUE(mRecorder.Start(fixture));
    RegisterRecorder(identity);
}

void ParlonAppSession::RegisterRecorder(const RecorderIdentity& identity)
{
    {
        DeviceManager registry(JString(mDevicesFolder.c_str()));
        FoundDeviceInfo info{identity.ID.c_str(),
                             identity.Model.c_str(),
                             identity.DisplayModel.c_str(),
                             identity.Version.c_str(),
                             "127.0.0.1",
                             mRecorder.Port(),
                             identity.Channels,
                             false};
        ASSERT_TRUE(registry.RegisterDevice("Front desk", info));
        std::shared_ptr<Device> device = registry.FindDevice(identity.ID.c_str());
        ASSERT_TRUE(device);
        device->UserName = identity.UserName.c_str();
        device->Password = identity.Password.c_str();
        device->SavePassword = true;
        device->AutoLogin = true;
        ASSERT_TRUE(device->Save());
    }
    std::filesystem::create_directories(mConfigFolder);
    std::filesystem::copy_file(JFilePath::AppConfigLocation().StdString() + "/DeviceKey",
                               mConfigFolder + "/DeviceKey",
                               std::filesystem::copy_options::overwrite_existing);
}

void ParlonAppSession::Start()
{
    mProgram = std::make_unique<ParlonAppProcess>(
        Program,
        ParlonAppProcess::Environment{
            {"PARLON_SCAN_ADDRESSES", "127.0.0.1"},
            {"PARLON_SCAN_PORT", std::to_string(FreePort(SOCK_DGRAM))},
            {"PARLON_UPDATE_SERVER_URL", "https://127.0.0.1:" + std::to_string(FreePort(SOCK_STREAM))},
            {"SDL_AUDIODRIVER", "dummy"},
            {"LSAN_OPTIONS", "suppressions=" LSAN_SUPPRESSIONS},
        },
        MakeTestFolder("program") + "/stderr.txt");
    ASSERT_TRUE(mProgram->IsRunning());
}

void ParlonAppSession::WaitForMainWindowOnline()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Watchdog);
    std::string window;
    while ((window = WindowNamed(mX, "^ParlonApp$")).empty()) {
        ASSERT_TRUE(mProgram->IsRunning()) << mProgram->ErrorOutput();
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no main window";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string geometry;
    ASSERT_EQ(mX.XDoTool({"getwindowgeometry", "--shell", window}, &geometry), 0);
    std::istringstream lines(geometry);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("X="))
            mLeft = std::stoi(line.substr(2));
        if (line.starts_with("Y="))
            mTop = std::stoi(line.substr(2));
    }
    ASSERT_TRUE(mRecorder.WaitForSockets("StatusMonitor", 1, std::chrono::milliseconds(Watchdog)))
        << "the device did not come online";
    // The first frame is on screen once the caption shows.
    ASSERT_TRUE(WaitForPixel(mLeft + 700, mTop + 40, Accent));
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
        if (SaveScreenshot(mX, path, screen) && condition(screen))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

int ParlonAppSession::Click(int x, int y)
{
    return mX.XDoTool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
}

void ParlonAppSession::OpenPreferences()
{
    ASSERT_EQ(Click(mLeft + 845 + 22, mTop + 25), 0);
    mPreferencesLeft = mLeft + (1023 - 719) / 2;
    mPreferencesTop = mTop + (659 - 499) / 2;
    ASSERT_TRUE(WaitForPixel(mPreferencesLeft + 10, mPreferencesTop + 5, Accent)) << "no preferences";
}

std::map<std::string, std::string> ParlonAppSession::UserFiles() const
{
    std::map<std::string, std::string> files;
    for (const std::string& folder : {mConfigFolder, mDevicesFolder})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().string()] = ReadFile(entry.path().string());
    return files;
}

void ParlonAppSession::ExpectACleanExit(int timeoutMs)
{
    EXPECT_EQ(mProgram->WaitForExit(timeoutMs), 0) << mProgram->ErrorOutput();
    const std::string errors = mProgram->ErrorOutput();
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "ThreadSanitizer", "runtime error"})
        EXPECT_EQ(errors.find(report), std::string::npos) << errors;
}
