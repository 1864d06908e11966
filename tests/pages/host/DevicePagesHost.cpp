// BackupsPage: one recorder with recordings on two days, each record file
// served 150 ms late so that the run takes a few seconds; reports "at
// StartBackup X Y", then "backup rows N" each time the run's file count
// changes and "backup finished" when it has completed.
//
// UserPage: two recorders, "Recorder A" selected by itself; reports "at Tab1
// X Y" (the second device's tab), then "shown INDEX ROWS" each time the page
// has taken a selection, after its request.
#include "DevicePagesHost.h"

#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderRecordings.h>
#include <tests/recorder/TestRecorder.h>

#include <app/common/Language.h>
#include <app/common/SoftwareSettings.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/BackupsPage.h>
#include <app/pages/UserPage.h>
#include <app/services/BackupManager.h>
#include <app/shell/DeviceTabBar.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/Skin.h>
#include <app/shell/UI.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JGridList.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JWindow.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

struct HostedRecorder
{
    RecorderIdentity identity;
    TestRecorder server;
    std::shared_ptr<Device> device;
};

// Started, registered under the name and logging in.
bool StartRecorder(HostedRecorder& recorder, const std::string& folder, const char* name,
                   const RecordingPlan* plan)
{
    recorder.identity.Password = "secret";
    if (!WriteDefaultFixture(folder, recorder.identity) || (plan && !WriteRecordings(folder, *plan)) ||
        !recorder.server.Start(folder))
        return false;
    auto& registry = DeviceManager::Instance();
    if (!registry.RegisterDevice(name, JString(recorder.identity.ID)))
        return false;
    recorder.device = registry.FindDevice(JString(recorder.identity.ID));
    std::lock_guard lock(recorder.device->Mutex);
    recorder.device->Address = "127.0.0.1";
    recorder.device->Port = recorder.server.Port();
    recorder.device->Channels = recorder.identity.Channels;
    recorder.device->UserName = JString(recorder.identity.UserName);
    recorder.device->Password = "secret";
    recorder.device->LoginImpl();
    return true;
}

// Runs the queued calls until every device is online.
void WaitOnline(const std::vector<HostedRecorder*>& recorders)
{
    for (HostedRecorder* recorder : recorders) {
        while (recorder->device->ConnectState != Connected) {
            JSignalSlot::ExecAll();
            std::this_thread::sleep_for(10ms);
        }
    }
}

void Say(const char* format, int a = 0, int b = 0)
{
    std::printf(format, a, b);
    std::printf("\n");
    std::fflush(stdout);
}

// The centre of the widget on the screen, reported from the running loop once
// the page has been laid out, then "ready".
void ReportWhenLaidOut(std::thread& report, const char* name, const JWidget* widget)
{
    report = std::thread([name, widget] {
        std::this_thread::sleep_for(1s);
        JSignalSlot::Push([name, widget] {
            const JPoint centre = widget->MapToGlobal({widget->Width() / 2, widget->Height() / 2});
            std::printf("at %s %d %d\nready\n", name, centre.x, centre.y);
            std::fflush(stdout);
        });
    });
}

} // namespace

int RunDevicePageHost(const std::string& pageName)
{
    if (pageName != "BackupsPage" && pageName != "UserPage")
        return 2;
    char folder[] = "/tmp/DevicePagesHostXXXXXX";
    const std::string root = mkdtemp(folder);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const bool backups = pageName == "BackupsPage";
    HostedRecorder a;
    HostedRecorder b;
    a.identity.ID = backups ? "EBACKUPSPAGEHOST0001" : "EUSERPAGEHOSTA000001";
    b.identity.ID = "EUSERPAGEHOSTB000001";

    JApplication application;
    JWindow window;
    window.mName = "MainWindow";
    window.SetTitle(JString(pageName));
    // The main window's size and tab bar, so that the page has its width there.
    window.SetGeometry({0, 0, 1023, 599});
    auto* tabs = new JTabControl(&window);
    tabs->mName = "TabControl";
    tabs->SetDock(JDockFill);
    tabs->SetTabBarDock(JDockLeft);
    tabs->SetTabBarSize({120, 90});
    TabPageBase* page = backups ? static_cast<TabPageBase*>(new BackupsPage()) : new UserPage();
    page->mName = JString(pageName);
    tabs->AddPage(page);
    tabs->SetSelectedIndex(0);
    UI::Init();
    Language::Instance()->SetLanguage(Language::English);
    LanguageApplier::Apply(&window);
    Skin::Instance()->Apply(&window);
    window.SetVisible(true);

    std::thread report;
    if (backups) {
        SoftwareSettings::Instance()->BackupPath = JString(root + "/Backup/");
        RecordingPlan plan;
        plan.Days = {{2024, 3, 1}, {2024, 3, 2}};
        plan.Channels = 4;
        plan.PerChannel = 3;
        plan.Skip = 0;
        if (!StartRecorder(a, root + "/RecorderA", "Front desk", &plan))
            return 1;
        a.server.Delay("RecordFiles", 150ms);
        WaitOnline({&a});
        auto* backupsPage = static_cast<BackupsPage*>(page);
        auto files = std::make_shared<size_t>(0);
        BackupManager::Instance()->TasksChanged.Connect([files, id = JString(a.identity.ID)] {
            BackupManager* manager = BackupManager::Instance();
            manager->Lock();
            const DeviceBackupTask* task = manager->Task(id);
            const size_t count = task ? task->Files.size() : 0;
            const bool finished = task && !task->Running && task->Status == BackupFinished;
            manager->Unlock();
            if (count != *files) {
                *files = count;
                Say("backup rows %d", int(count));
            }
            if (finished)
                Say("backup finished");
        });
        ReportWhenLaidOut(report, "StartBackup", backupsPage->StartBackupButton());
    } else {
        if (!StartRecorder(a, root + "/RecorderA", "Recorder A", nullptr) ||
            !StartRecorder(b, root + "/RecorderB", "Recorder B", nullptr))
            return 1;
        WaitOnline({&a, &b});
        auto* userPage = static_cast<UserPage*>(page);
        // After the page's own slot, which has asked the device by then.
        userPage->DeviceTabs()->SelectedIndexChanged.Connect([userPage](int index) {
            Say("shown %d %d", index, userPage->GridList()->GetMetrics().mRowCount);
        });
        ReportWhenLaidOut(report, "Tab1", userPage->DeviceTabs()->DeviceButtons()[1]);
    }
    JApplication::Exec(nullptr);
    report.join();
    BackupManager::Instance()->Shutdown();
    DeviceManager::Instance().Shutdown();
    std::filesystem::remove_all(root);
    return 0;
}
