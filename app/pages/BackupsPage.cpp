/*
 * Builds the backups tab: a header panel with the last backup time, a note and one start, pause or
 * resume button, above a grid bound to BackupModel. The selected device tab sets the model's
 * device ID. Task changes reported by the backup manager are coalesced into one grid update and
 * header refresh per GUI pass. Device state, settings, language and button clicks call
 * UpdateHeader directly. Both UpdateHeader and the click handler read the device's task only under
 * the manager's lock, then act on the copied values after releasing it.
 */
#include <app/pages/BackupsPage.h>

#include <app/common/Language.h>
#include <app/common/SoftwareSettings.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/DeviceTabHeader.h>
#include <app/services/BackupManager.h>
#include <app/shell/Resources.h>
#include <app/shell/Skin.h>

#include <corekit/JScopedLock.h>

#include <viewkit/JButton.h>
#include <viewkit/JContainer.h>
#include <viewkit/JGridList.h>
#include <viewkit/JLabel.h>

namespace {

// A task counts as active while it runs or its status is scanning or downloading; an active task
// gets pause or resume instead of start.
bool IsActive(const DeviceBackupTask& task)
{
    return task.Running || task.Status == BackupScanning || task.Status == BackupDownloading;
}

} // namespace

BackupsPage::BackupsPage()
    : TabPageBase(WithTabButton), mRefresh([this] {
          mGridList->UpdateModel();
          UpdateHeader();
      })
{
    SetTabButtonImageNormal(Resources::BackupsTabNormal);
    SetTabButtonImageSelected(Resources::BackupsTabSelected);
    mDeviceTabs = AddDeviceTabHeader(this, DeviceTabBar::WithoutAllTab);

    mPanel = new JContainer(this);
    mPanel->mName = "Panel";
    mPanel->SetDock(JDockTop);
    // As wide as the page in the main window, so that the button anchored to
    // the right keeps its place from there.
    mPanel->SetGeometry({0, 0, 902, 39});
    mPanel->SetBorder({.bottom = 1});
    mTitleLabel = new JLabel(mPanel);
    mTitleLabel->mName = "LastBackupTitleLabel";
    mTitleLabel->SetGeometry({10, 0, 109, 39});
    // It takes the accent, which the skin's Apply would turn grey again.
    Skin::SkipAutoApply(mTitleLabel);
    mTimeLabel = new JLabel(mPanel);
    mTimeLabel->SetGeometry({110, 0, 279, 39});
    mNoteLabel = new JLabel(mPanel);
    mNoteLabel->SetGeometry({290, 0, 769, 39});
    // Its colour says whether it warns, which the skin's Apply would undo.
    Skin::SkipAutoApply(mNoteLabel);
    mStartButton = new JButton(mPanel);
    mStartButton->mName = "StartBackupButton";
    mStartButton->SetGeometry({780, 7, 879, 32});
    mStartButton->SetBorder(Skin::ThinBorder);
    mStartButton->SetAnchor(JAnchorTop | JAnchorRight);

    mGridList = new JGridList(this);
    mGridList->mName = "BackupGridList";
    mGridList->SetDock(JDockFill);
    mGridList->SetModel(&mModel);
    mGridList->SetAutoScrollToBottom(true);

    mDeviceTabs->SelectedDeviceChanged.Connect(this, &BackupsPage::OnSelectedDeviceChanged);
    DeviceManager::Instance().DeviceRegistered.Connect(this, &BackupsPage::OnDeviceRegistered);
    // The backup worker starts here.
    BackupManager::Instance()->TasksChanged.Connect(this, &BackupsPage::OnTasksChanged);
    SoftwareSettings::Instance()->Changed.Connect(this, &BackupsPage::OnSettingsChanged);
    mStartButton->mClicked.Connect(this, &BackupsPage::OnStartBackupButtonClicked);
    Skin::Instance()->Changed.Connect(this, &BackupsPage::OnSkinChanged);
    Language::Instance()->Changed.Connect(this, &BackupsPage::UpdateHeader);
    // Fills the header once for the starting state, before any signal has fired.
    UpdateHeader();
}

BackupsPage::~BackupsPage() = default;

void BackupsPage::OnDeviceRegistered(Device* device)
{
    // Each registered device is handed to the manager, and its connection state is watched because
    // it decides whether a new backup may start.
    BackupManager::Instance()->EnsureDevice(device);
    device->ConnectStateChanged.Connect(this, &BackupsPage::OnDeviceConnectStateChanged);
    // The first device is selected when none is, so the page does not stay empty once a device
    // exists.
    if (mDeviceTabs->SelectedIndex() == -1)
        mDeviceTabs->SelectDevice(0);
}

void BackupsPage::OnSelectedDeviceChanged(std::shared_ptr<Device> device)
{
    mSelectedDevice = device;
    // An empty ID makes the model show no rows.
    mModel.SetDeviceID(device ? device->ID : JString());
    if (device)
        BackupManager::Instance()->EnsureDevice(device.get());
    mGridList->UpdateModel();
    UpdateHeader();
}

void BackupsPage::OnTasksChanged()
{
    // Only queues: any number of task reports before the next pass give a single grid update and
    // header refresh.
    mRefresh.Request();
}

// NOTE: the signal may come queued from the device's connection thread after
// the device was removed; the pointer is only compared.
void BackupsPage::OnDeviceConnectStateChanged(Device* device)
{
    // Only the selected device matters here, since its connection state enables or disables Start.
    if (device && device == SelectedDevice().get())
        UpdateHeader();
}

// The backup folder may have changed: an idle task takes the new one.
void BackupsPage::OnSettingsChanged()
{
    const std::shared_ptr<Device> device = SelectedDevice();
    if (device)
        BackupManager::Instance()->EnsureDevice(device.get());
    mModel.SetDeviceID(device ? device->ID : JString());
    mGridList->UpdateModel();
    UpdateHeader();
}

void BackupsPage::UpdateHeader()
{
    const std::shared_ptr<Device> device = SelectedDevice();
    // Example: an online device with an empty backup folder leaves canStart false, so the button
    // is disabled unless a task is already active.
    const bool canStart = device && device->ConnectState == Connected &&
                          !SoftwareSettings::Instance()->BackupPath.Get().IsEmpty();
    JString time;
    bool active = false;
    bool paused = false;
    int lost = 0;
    if (device) {
        BackupManager* manager = BackupManager::Instance();
        // The lock covers only the copy of these four fields; the labels are set after it is
        // released.
        const JScopedLock lock(*manager);
        if (const DeviceBackupTask* task = manager->Task(device->ID)) {
            time = task->BackupTime;
            active = IsActive(*task);
            paused = task->Paused;
            lost = task->LostFiles;
        }
    }
    mTimeLabel->SetText(time.IsEmpty() ? JString("-") : time);
    const Language* language = Language::Instance();
    JString note;
    JColor noteColor = Skin::Instance()->ForeColor;
    // The folder warning takes precedence over the lost count, but only while no backup is active,
    // because an active one can still be paused without a folder.
    if (!active && SoftwareSettings::Instance()->BackupPath.Get().IsEmpty()) {
        note = language->TranslateWord("ChooseBackupFolderFirst");
    } else if (lost > 0) {
        note = language->TranslateWord("RecordingsNotOnTheDevice");
        // Example: with lost = 3, the "%d" in the translated text becomes "3".
        note.Replace(JString("%d"), JString::Format("%d", lost));
        noteColor = Skin::Instance()->ErrorColor;
    }
    mNoteLabel->SetText(note);
    mNoteLabel->SetForeColor(noteColor);
    // Inactive shows Start; active and paused shows Resume; active and running shows Pause.
    mStartButton->SetText(!active ? language->TranslateWord("StartBackup")
                          : paused ? language->TranslateWord("ResumeBackup")
                                   : language->TranslateWord("PauseBackup"));
    // An active task can always be paused or resumed; otherwise Start depends on canStart.
    mStartButton->SetEnabled(active || canStart);
}

void BackupsPage::OnStartBackupButtonClicked(JButton*)
{
    const std::shared_ptr<Device> device = SelectedDevice();
    if (!device)
        return;
    BackupManager* manager = BackupManager::Instance();
    bool active = false;
    {
        const JScopedLock lock(*manager);
        const DeviceBackupTask* task = manager->Task(device->ID);
        // The task's state is read under the lock, and the lock is released before the manager is
        // asked to toggle or start.
        active = task && IsActive(*task);
    }
    // A refusal shows nothing: the header says what the manager holds.
    if (active)
        (void)manager->TogglePause(device.get());
    else
        (void)manager->StartBackup(device.get());
    // Refreshed at once so the button follows the click without waiting for the queued refresh.
    UpdateHeader();
}

void BackupsPage::OnSkinChanged()
{
    // The title is kept out of the skin's automatic pass, so its accent is applied here together
    // with the panel border.
    const JColor accent = Skin::Instance()->AccentColor;
    mPanel->SetBorderColor(accent);
    mTitleLabel->SetForeColor(accent);
}
