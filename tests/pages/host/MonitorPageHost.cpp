// The monitor page in a window of its own over a test recorder started in
// this process, for tests that drive it with real input. It reports "at Row2
// X Y" (the screen point of the third line's channel cell) and "ready" once
// the device is online and its lines are listed, then "monitoring on" or
// "monitoring off" each time the audio player says so. It runs until killed.
// With a page's object name as its argument it hosts that page instead
// (SettingPageHost.cpp, DevicePagesHost.h, OtherPageHosts.cpp).
#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderFixture.h>
#include <tests/recorder/TestRecorder.h>

#include "DevicePagesHost.h"

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/MonitorPage.h>
#include <app/services/AudioPlayer.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/Skin.h>
#include <app/shell/UI.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JGridList.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JWindow.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

int SettingPageHost();
int RunOtherPageHost(const std::string& page);

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "SettingPage")
        return SettingPageHost();
    if (argc > 1 && (std::string(argv[1]) == "BackupsPage" || std::string(argv[1]) == "UserPage"))
        return RunDevicePageHost(argv[1]);
    if (argc > 1 && std::string(argv[1]) != "MonitorPage")
        return RunOtherPageHost(argv[1]);
    char folder[] = "/tmp/MonitorPageHostXXXXXX";
    const std::string root = mkdtemp(folder);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    RecorderIdentity identity;
    identity.ID = "EMONITORPAGEHOST0001";
    identity.Channels = 8;
    identity.Password = "secret";
    TestRecorder recorder;
    const std::string fixture = root + "/Recorder";
    if (!WriteDefaultFixture(fixture, identity))
        return 1;
    std::filesystem::create_directories(fixture + "/Audio");
    for (int channel = 1; channel <= identity.Channels; ++channel)
        std::ofstream(fixture + "/" + RecorderFixture::AudioFile(channel), std::ios::binary)
            << std::string(8000, char(0x55));
    if (!recorder.Start(fixture))
        return 1;

    JApplication application;
    JWindow window;
    window.mName = "MainWindow";
    window.SetTitle("Monitor page");
    window.SetGeometry({0, 0, 999, 499});
    auto* tabs = new JTabControl(&window);
    tabs->mName = "TabControl";
    tabs->SetDock(JDockFill);
    tabs->SetTabBarDock(JDockLeft);
    tabs->SetTabBarSize({80, 80});
    auto* page = new MonitorPage();
    page->mName = "MonitorPage";
    tabs->AddPage(page);
    tabs->SetSelectedIndex(0);
    // The program's font, accent and icon tints; then its English texts.
    UI::Init();
    Language::Instance()->SetLanguage(Language::English);
    LanguageApplier::Apply(&window);
    Skin::Instance()->Apply(&window);
    AudioPlayer::Instance()->MonitorStateChanged.Connect([](bool on) {
        std::printf("monitoring %s\n", on ? "on" : "off");
        std::fflush(stdout);
    });
    window.SetVisible(true);

    auto& registry = DeviceManager::Instance();
    if (!registry.RegisterDevice("Front desk", JString(identity.ID)))
        return 1;
    std::shared_ptr<Device> device = registry.FindDevice(JString(identity.ID));
    {
        std::lock_guard lock(device->Mutex);
        device->Address = "127.0.0.1";
        device->Port = recorder.Port();
        device->Channels = identity.Channels;
        device->UserName = JString(identity.UserName);
        device->Password = "secret";
        device->LoginImpl();
    }
    while (device->ConnectState != Connected ||
           page->GridList()->GetMetrics().mRowCount != identity.Channels) {
        JSignalSlot::ExecAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    recorder.PushStatus(R"({"ChannelList":[{"Channel":2,"State":4,"Ring":3,"PhoneNumber":"5550142"},)"
                        R"({"Channel":5,"State":7,"TalkTime":3725,"PhoneNumber":"5550199"}]})");
    // Reported from the running loop, once the page has been laid out.
    std::thread report([page] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        JSignalSlot::Push([page] {
            JGridList* grid = page->GridList();
            const JPoint row2 = grid->MapToGlobal({grid->EffectiveColumnWidth(0) + 30, 30 + 2 * 25 + 12});
            std::printf("at Row2 %d %d\nready\n", row2.x, row2.y);
            std::fflush(stdout);
        });
    });
    JApplication::Exec(nullptr);
    report.join();
    AudioPlayer::Instance()->Shutdown();
    registry.Shutdown();
    std::filesystem::remove_all(root);
    return 0;
}
