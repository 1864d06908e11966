#pragma once

#include <app/device/QueryParam.h>
#include <app/pages/RecordModel.h>
#include <app/services/AudioPlayer.h>
#include <app/services/LocalBackupDeviceInfo.h>
#include <app/shell/PageHooks.h>
#include <app/shell/TabPageBase.h>

#include <corekit/JSignal.h>
#include <corekit/JVector.h>

#include <memory>
#include <optional>
#include <vector>

class Device;
class EditRecordNoteWindow;
class JButton;
class JCheckBox;
class JComboBox;
class JDateTimeEditor;
class JGridList;
class JMenuItem;
class JTextBox;
class RowMenu;
class SelectChannelWindow;
class SettingComboBox;

// The search, play-back, annotation, download and deletion of recordings,
// on a registered device or on one device's copy in the local backup folder.
// The form on top builds the query; the list below shows its result and the
// actions work on it.
//
// NOTE: a language change refills the target combo; the target stays as
// the operator chose it, and with it the device combo and the list.
//
// NOTE: a job on the local backup shows no tip of its own, so the page
// tells a failed query, note edit or deletion there itself.
//
// NOTE: the list remembers the target its records came from. Every action
// on listed records goes to that target, and does nothing once that device
// is no longer registered. The device combo keeps the device of each of its
// items itself: its positions are not the registry's.
class RecordPage : public TabPageBase, public RecordPageHooks
{
public:
    RecordPage();
    ~RecordPage() override;

    // Where a query goes, or where the listed records came from.
    struct Target
    {
        std::weak_ptr<Device> device;
        // Set for the local backup.
        std::optional<LocalBackupDeviceInfo> backup;
    };

    bool IsBackupTarget() const;
    const LocalBackupDeviceInfo* CurrentBackupDevice() const;
    void UpdateDeviceList();
    void RefreshBackupDevices();
    void OnActivated() override;
    void OnDeviceRegistered(Device* device);
    void OnDeviceUnregistered(int index);

    void OnSelectChannelButtonClicked(JButton* button);
    void OnStatisticsButtonClicked(JButton* button);
    void OnQueryButtonClicked(JButton* button);
    // False with a failure tip when the form does not make a query: talk
    // times that are not whole numbers, or a range that ends before it
    // begins.
    [[nodiscard]] bool BuildQueryParam(QueryParam& param) const;

    void OnRecordGridListRightClicked(int row);
    void OnRecordGridListMenuClicked(JMenuItem* item);
    void OnRecordGridListColumnHeaderClicked(int column);
    void OnRecordGridListRowDoubleClicked(int row);
    void PlayRecord(int row);
    void PlayPreviousRecord() override;
    void PlayNextRecord() override;
    void EditRecordNote(int row);
    void BatchDownloadRecords();
    void BatchDeleteRecords();
    void ClearRecords();

    RecordModel& Model() { return mModel; }
    JGridList* GridList() const { return mGridList; }
    RowMenu* GridListMenu() const { return mMenu; }
    EditRecordNoteWindow* NoteWindow() const { return mNoteWindow; }
    SelectChannelWindow* ChannelWindow() const { return mChannelWindow; }
    const int* ChannelSelection() const { return mChannels; }

private:
    void BuildForm();
    void BuildList();
    void OnTargetChanged(int index);
    void OnDeviceChanged(int index);
    void OnStartTimeToggled(bool checked);
    void OnThreeDaysToggled(bool checked);
    void OnOneWeekToggled(bool checked);
    void OnOneMonthToggled(bool checked);
    void OnSettingsChanged();
    void OnListenStarted();
    // The recording of the playing row plays nothing: the row stops looking
    // as playing.
    void OnPlayFailed(JString url, AudioPlayer::Failure failure, JString detail);
    void CheckOnly(JCheckBox* keep);
    // The combo's target now, or nothing.
    std::optional<Target> CurrentTarget() const;
    // The listed records' target while it is still there: a device still
    // registered, or the backup entry.
    std::optional<Target> ListTarget() const;
    // A ticked record to download, taken before the folder chooser opens.
    struct DownloadItem
    {
        tm start{};
        // 0-based.
        int channel = 0;
        JString fileName;
    };
    void QueueRecordDownload(Device* device, const JString& backupId, const DownloadItem& item,
                             const JString& path);
    void Refresh();

    JCheckBox* mTargetCheckBox = nullptr;
    JCheckBox* mDeviceCheckBox = nullptr;
    JCheckBox* mRecordTypeCheckBox = nullptr;
    JCheckBox* mChannelsCheckBox = nullptr;
    SettingComboBox* mTargetComboBox = nullptr;
    JComboBox* mDeviceComboBox = nullptr;
    JComboBox* mRecordTypeComboBox = nullptr;
    JButton* mSelectChannelButton = nullptr;
    JCheckBox* mPhoneNumberCheckBox = nullptr;
    JCheckBox* mNumberNameCheckBox = nullptr;
    JCheckBox* mNoteCheckBox = nullptr;
    JCheckBox* mTalkTimeCheckBox = nullptr;
    JTextBox* mPhoneNumberTextBox = nullptr;
    JTextBox* mNumberNameTextBox = nullptr;
    JTextBox* mNoteTextBox = nullptr;
    JTextBox* mTalkTimeTextBox1 = nullptr;
    JTextBox* mTalkTimeTextBox2 = nullptr;
    JCheckBox* mStartTimeCheckBox = nullptr;
    JCheckBox* mEndTimeCheckBox = nullptr;
    JDateTimeEditor* mStartEditor = nullptr;
    JDateTimeEditor* mEndEditor = nullptr;
    JCheckBox* mThreeDaysCheckBox = nullptr;
    JCheckBox* mOneWeekCheckBox = nullptr;
    JCheckBox* mOneMonthCheckBox = nullptr;
    JButton* mStatisticsButton = nullptr;
    JButton* mQueryButton = nullptr;

    JGridList* mGridList = nullptr;
    RecordModel mModel;
    RowMenu* mMenu = nullptr;
    EditRecordNoteWindow* mNoteWindow = nullptr;
    SelectChannelWindow* mChannelWindow = nullptr;

    int mChannels[MaxChannels];
    // The devices of the device combo's items while the target is a device.
    std::vector<std::weak_ptr<Device>> mComboDevices;
    JVector<LocalBackupDeviceInfo> mBackupDevices;
    // The backup folder that mBackupDevices were read from.
    JString mBackupFolder;
    // The target of the listed records; empty for an empty list.
    std::optional<Target> mListTarget;
    // Set while the combo follows its device after an earlier one went.
    bool mKeepingSelection = false;
    // Set while the download folder chooser is open.
    bool mChoosingDownloadFolder = false;
    // What the playing row asked the player to play.
    JString mPlayingSource;
};
