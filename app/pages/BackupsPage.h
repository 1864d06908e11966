#pragma once

#include <app/pages/BackupModel.h>
#include <app/pages/CoalescedRefresh.h>
#include <app/shell/TabPageBase.h>

#include <memory>

class Device;
class DeviceTabBar;
class JButton;
class JContainer;
class JGridList;
class JLabel;

// The backup of one registered device's recordings into the local backup
// folder: the time of its last completed backup, the one button that starts,
// pauses or resumes it, and the files of the run as they arrive. The backup
// manager does the work and keeps the state; the page reads the device's task
// whenever the manager, the device or the settings change.
//
// A running backup can always be paused or resumed; a new one needs an
// online device and a backup folder. A note beside the button says when the
// folder is missing, or how many recordings the device no longer holds.
class BackupsPage : public TabPageBase
{
public:
    BackupsPage();
    ~BackupsPage() override;

    void OnDeviceRegistered(Device* device);
    void OnSelectedDeviceChanged(std::shared_ptr<Device> device);
    void OnTasksChanged();
    void OnDeviceConnectStateChanged(Device* device);
    void OnSettingsChanged();
    void OnStartBackupButtonClicked(JButton* button);
    void OnSkinChanged();
    void UpdateHeader();

    DeviceTabBar* DeviceTabs() const { return mDeviceTabs; }
    JLabel* LastBackupTimeLabel() const { return mTimeLabel; }
    JLabel* NoteLabel() const { return mNoteLabel; }
    JButton* StartBackupButton() const { return mStartButton; }
    JGridList* GridList() const { return mGridList; }
    BackupModel& Model() { return mModel; }
    // Null when no device is selected.
    std::shared_ptr<Device> SelectedDevice() const { return mSelectedDevice.lock(); }

private:
    DeviceTabBar* mDeviceTabs = nullptr;
    JContainer* mPanel = nullptr;
    JLabel* mTitleLabel = nullptr;
    JLabel* mTimeLabel = nullptr;
    JLabel* mNoteLabel = nullptr;
    JButton* mStartButton = nullptr;
    JGridList* mGridList = nullptr;
    BackupModel mModel;
    std::weak_ptr<Device> mSelectedDevice;
    // The manager reports every step of every file: one refresh per pass.
    CoalescedRefresh mRefresh;
};
