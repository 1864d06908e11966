// The settings page in a window of its own over two test recorders started
// in this process ("Front desk" and "Back office", both online), for tests
// that drive it with real input. It reports "fixture FOLDER" (the second
// recorder's), "at NAME X Y" for the second device's tab, the channel
// bookmark, and for the auto-reply check box, the ring-count box and the
// Save button of the channel section once that section is scrolled to the
// top, then "ready". From then on it reports "request METHOD OPERATION" for
// each request the second recorder receives, and "tip N TEXT" for each tip
// that opens, N being the number of requests received by then.
#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/settings/BookmarkBar.h>
#include <app/pages/settings/SettingPage.h>
#include <app/shell/DeviceTabBar.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>
#include <app/shell/UI.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JWindow.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

void Report(const char* name, const JPoint& point)
{
    std::printf("at %s %d %d\n", name, point.x, point.y);
}

// Where a point of the channel section lies once the section is at the top.
JPoint InChannelSection(SettingPage* page, const JPoint& point)
{
    return page->ScrollContainer()->Viewport()->MapToGlobal(point);
}

} // namespace

int SettingPageHost()
{
    char folder[] = "/tmp/SettingPageHostXXXXXX";
    const std::string root = mkdtemp(folder);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const char* names[] = {"Front desk", "Back office"};
    const char* ids[] = {"EFRONTDESKRECORDER01", "EBACKOFFICERECORDER1"};
    TestRecorder recorders[2];
    for (int index = 0; index < 2; ++index) {
        RecorderIdentity identity;
        identity.ID = ids[index];
        identity.Channels = 8;
        identity.Password = "secret";
        if (!WriteDefaultFixture(root + "/" + ids[index], identity) ||
            !recorders[index].Start(root + "/" + ids[index]))
            return 1;
    }

    std::printf("fixture %s/%s\n", root.c_str(), ids[1]);
    std::fflush(stdout);

    JApplication application;
    JWindow window;
    window.mName = "MainWindow";
    window.SetTitle("Settings page");
    window.SetGeometry({0, 0, 999, 699});
    auto* tabs = new JTabControl(&window);
    tabs->mName = "TabControl";
    tabs->SetDock(JDockFill);
    tabs->SetTabBarDock(JDockLeft);
    tabs->SetTabBarSize({80, 80});
    auto* page = new SettingPage();
    page->mName = "SettingPage";
    tabs->AddPage(page);
    tabs->SetSelectedIndex(0);
    UI::Init();
    Language::Instance()->SetLanguage(Language::English);
    LanguageApplier::Apply(&window);
    Skin::Instance()->Apply(&window);
    window.SetVisible(true);

    auto& registry = DeviceManager::Instance();
    for (int index = 0; index < 2; ++index) {
        if (!registry.RegisterDevice(names[index], ids[index]))
            return 1;
        std::shared_ptr<Device> device = registry.FindDevice(ids[index]);
        std::lock_guard lock(device->Mutex);
        device->Address = "127.0.0.1";
        device->Port = recorders[index].Port();
        device->Channels = 8;
        device->UserName = "admin";
        device->Password = "secret";
        device->LoginImpl();
    }
    for (const auto& device : registry.Devices) {
        while (device->ConnectState != Connected) {
            JSignalSlot::ExecAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    TestRecorder& watched = recorders[1];
    watched.ClearRequests();

    std::atomic<bool> running = true;
    std::thread report([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        JSignalSlot::Push([page] {
            JButton* tab = page->DeviceTabs()->DeviceButtons()[1];
            Report("Tab2", tab->MapToGlobal({tab->Width() / 2, tab->Height() / 2}));
            JButton* bookmark = nullptr;
            for (JButton* button : page->Bookmarks()->Buttons()) {
                if (button->mName == "BookMarkButton3")
                    bookmark = button;
            }
            Report("ChannelBookmark", bookmark->MapToGlobal({bookmark->Width() / 2, bookmark->Height() / 2}));
            Report("AutoReply", InChannelSection(page, {358, 62}));
            Report("RingCount", InChannelSection(page, {510, 92}));
            Report("Save", InChannelSection(page, {410, 377}));
            std::printf("ready\n");
            std::fflush(stdout);
        });
        size_t seen = 0;
        // By their tokens: a new tip may take the place of a closed one.
        auto tips = std::make_shared<std::set<std::weak_ptr<const void>, std::owner_less<>>>();
        while (running) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::vector<RecorderRequest> requests = watched.Requests();
            for (size_t index = seen; index < requests.size(); ++index) {
                const std::string& target = requests[index].Target;
                std::printf("request %s %s\n", requests[index].Method.c_str(),
                            target.substr(0, target.find('?')).c_str());
            }
            seen = requests.size();
            std::fflush(stdout);
            JSignalSlot::Push([&window, &watched, tips] {
                for (JObject* child : window.Children()) {
                    auto* tip = dynamic_cast<TipWindow*>(child);
                    if (!tip || !tips->insert(tip->SlotToken()).second)
                        continue;
                    std::printf("tip %zu %s\n", watched.Requests().size(), tip->TextLabel()->Text().Data());
                    std::fflush(stdout);
                }
            });
        }
    });
    JApplication::Exec(nullptr);
    running = false;
    report.join();
    registry.Shutdown();
    std::filesystem::remove_all(root);
    return 0;
}
