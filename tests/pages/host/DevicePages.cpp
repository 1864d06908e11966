// The backups page and the online users page in the page host.
//
// BackupsPage: one recorder, "Front desk", with recordings on two days, each
// record file served 150 ms late so that the run takes a few seconds; the
// backup folder in FOLDER/Backup. Reports "at StartBackup X Y", then "backup
// rows N" each time the run's file count changes and "backup finished" when
// it has completed.
//
// UserPage: two recorders, "Recorder A" selected by itself; reports "at Tab1
// X Y" (the second device's tab), then "shown INDEX ROWS" each time the page
// has taken a selection, after its request.
#include "PageHost.h"

#include <app/common/SoftwareSettings.h>
#include <app/pages/BackupsPage.h>
#include <app/pages/UserPage.h>
#include <app/services/BackupManager.h>
#include <app/shell/DeviceTabBar.h>

#include <viewkit/JButton.h>
#include <viewkit/JGridList.h>

#include <chrono>
#include <memory>

namespace {

class HostedBackupsPage final : public HostedPage
{
public:
    bool Prepare(Host& host) override
    {
        SoftwareSettings::Instance()->BackupPath = JString(host.Folder() + "/Backup/");
        RecordingPlan plan = PageRecorder::ThreeADay({{2024, 3, 1}, {2024, 3, 2}}, 4);
        mRecorder = host.AddRecorder("EBACKUPSPAGEHOST0001", "Front desk", plan);
        if (!mRecorder)
            return false;
        mRecorder->server.Delay("RecordFiles", std::chrono::milliseconds(150));
        return true;
    }

    void Build(Host& host) override
    {
        mPage = new BackupsPage();
        host.AddPage(mPage, "BackupsPage");
    }

    void Online(Host&) override
    {
        BackupManager::Instance()->TasksChanged.Connect(
            [files = std::make_shared<size_t>(0), id = JString(mRecorder->identity.ID)] {
                BackupManager* manager = BackupManager::Instance();
                manager->Lock();
                const DeviceBackupTask* task = manager->Task(id);
                const size_t count = task ? task->Files.size() : 0;
                const bool finished = task && !task->Running && task->Status == BackupFinished;
                manager->Unlock();
                if (count != *files) {
                    *files = count;
                    Say("backup rows " + std::to_string(count));
                }
                if (finished)
                    Say("backup finished");
            });
    }

    void Report(Host&) override { SayAt("StartBackup", mPage->StartBackupButton()); }

    void Stop() override { BackupManager::Instance()->Shutdown(); }

private:
    PageRecorder* mRecorder = nullptr;
    BackupsPage* mPage = nullptr;
};

class HostedUserPage final : public HostedPage
{
public:
    bool Prepare(Host& host) override
    {
        return host.AddRecorder("EUSERPAGEHOSTA000001", "Recorder A") &&
               host.AddRecorder("EUSERPAGEHOSTB000001", "Recorder B");
    }

    void Build(Host& host) override
    {
        mPage = new UserPage();
        host.AddPage(mPage, "UserPage");
    }

    void Online(Host&) override
    {
        // After the page's own slot, which has asked the device by then.
        mPage->DeviceTabs()->SelectedIndexChanged.Connect([page = mPage](int index) {
            Say("shown " + std::to_string(index) + " " +
                std::to_string(page->GridList()->GetMetrics().mRowCount));
        });
    }

    void Report(Host&) override { SayAt("Tab1", mPage->DeviceTabs()->DeviceButtons()[1]); }

private:
    UserPage* mPage = nullptr;
};

} // namespace

std::unique_ptr<HostedPage> MakeDevicePage(const std::string& name)
{
    if (name == "BackupsPage")
        return std::make_unique<HostedBackupsPage>();
    if (name == "UserPage")
        return std::make_unique<HostedUserPage>();
    return nullptr;
}
