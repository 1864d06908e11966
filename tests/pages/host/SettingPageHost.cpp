// The settings page in a window of its own over two test recorders started
// in this process ("Front desk" and "Back office", both online), for tests
// that drive it with real input. It reports "fixture FOLDER" (the second
// recorder's), "at NAME X Y" for the second device's tab, the channel
// bookmark, and for the auto-reply check box, the ring-count box and the
// Save button of the channel section once that section is scrolled to the
// top; the login button of the device information section at the top; the
// users and running log bookmarks, and the buttons of those sections once
// their bookmarks scrolled; then "ready". From then on it reports "request
// METHOD OPERATION" for each request the second recorder receives, "tip N
// TEXT" for each tip that opens, N being the number of requests received by
// then, "state N" for each connection state of the second device, and the
// user editor's boxes, channels and Save button ("at Editor...") once it
// opens. A file dialog saves to "SavedLog.txt" beside the fixture.
#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/TestRecorder.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/settings/BookmarkBar.h>
#include <app/pages/settings/EditUserWindow.h>
#include <app/pages/settings/SettingPage.h>
#include <app/pages/settings/UserSettingPage.h>
#include <app/shell/DeviceTabBar.h>
#include <app/shell/FileDialog.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>
#include <app/shell/UI.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JLabel.h>
#include <viewkit/JScrollBar.h>
#include <viewkit/JScrollContainer.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JTextBox.h>
#include <viewkit/JWindow.h>

#include <algorithm>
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

// Where a point of a section lies once its bookmark scrolled to it, as far
// as the scroll range allows.
JPoint InSection(SettingPage* page, int row, const JPoint& point)
{
    const int offset = page->SectionOffset(row);
    const int scrolled = std::min(offset, page->ScrollContainer()->VerticalScrollBar()->Maximum());
    return page->ScrollContainer()->Viewport()->MapToGlobal({point.x, point.y + offset - scrolled});
}

JPoint InChannelSection(SettingPage* page, const JPoint& point)
{
    return InSection(page, 3, point);
}

JPoint Middle(JWidget* widget)
{
    return widget->MapToGlobal({widget->Width() / 2, widget->Height() / 2});
}

// Every file dialog is answered with one file.
class SavingDialog final : public FileDialog::Backend
{
public:
    explicit SavingDialog(std::string path) : mPath(std::move(path)) {}
    FileDialog::Answer Run(const FileDialog::Request&, const std::atomic<bool>&) override
    {
        return {true, JString(mPath)};
    }

private:
    std::string mPath;
};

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
    SavingDialog dialog(root + "/SavedLog.txt");
    FileDialog::SetBackend(&dialog);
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
    registry.Devices[1]->ConnectStateChanged.Connect([](Device* device) {
        std::printf("state %d\n", int(device->ConnectState.load()));
        std::fflush(stdout);
    });
    EditUserWindow* editor = nullptr;
    for (SettingPageBase* section : page->Sections()) {
        if (auto* users = dynamic_cast<UserSettingPage*>(section))
            editor = users->Editor();
    }

    std::atomic<bool> running = true;
    std::thread report([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        JSignalSlot::Push([page] {
            JButton* tab = page->DeviceTabs()->DeviceButtons()[1];
            Report("Tab2", tab->MapToGlobal({tab->Width() / 2, tab->Height() / 2}));
            const JVector<JButton*>& bookmarks = page->Bookmarks()->Buttons();
            Report("ChannelBookmark", Middle(bookmarks[3]));
            Report("AutoReply", InChannelSection(page, {358, 62}));
            Report("RingCount", InChannelSection(page, {510, 92}));
            Report("Save", InChannelSection(page, {410, 377}));
            Report("Login", InSection(page, 0, {200, 377}));
            Report("UsersBookmark", Middle(bookmarks[6]));
            Report("AddUser", InSection(page, 6, {270, 437}));
            Report("LogBookmark", Middle(bookmarks[9]));
            Report("LogUpdate", InSection(page, 9, {155, 407}));
            Report("LogDownload", InSection(page, 9, {335, 407}));
            std::printf("ready\n");
            std::fflush(stdout);
        });
        auto editorShown = std::make_shared<bool>(false);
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
            JSignalSlot::Push([editor, editorShown] {
                // Placed once the dialog's window has moved to the centre.
                const JPoint corner = editor->MapToGlobal({0, 0});
                if (*editorShown || !editor->Visible(false) || (corner.x == 0 && corner.y == 0))
                    return;
                *editorShown = true;
                Report("EditorName", Middle(editor->NameBox()));
                Report("EditorPassword", Middle(editor->PasswordBox()));
                Report("EditorConfirmation", Middle(editor->ConfirmationBox()));
                Report("EditorChannel1", Middle(editor->ChannelBox(0)));
                Report("EditorChannel2", Middle(editor->ChannelBox(1)));
                Report("EditorSave", Middle(editor->SaveButton()));
                std::fflush(stdout);
            });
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
    FileDialog::SetBackend(nullptr);
    std::filesystem::remove_all(root);
    return 0;
}
