/*
 * Builds the record page: a query form above a grid of RecordModel rows, with a row menu, a note
 * editor and a channel picker. The device combo lists either the registered devices, kept as weak
 * pointers in mComboDevices in the same order as the combo items, or the local backup devices in
 * mBackupDevices, depending on the target combo. Registry, settings and player signals keep that
 * list current. Changing target or device clears the shown records, except when an unregistration
 * only shifts the selection. CurrentTarget and ListTarget look up registration again on every
 * call.
 */
#include <app/pages/RecordPage.h>

#include <app/common/SoftwareSettings.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/EditRecordNoteWindow.h>
#include <app/pages/RowMenu.h>
#include <app/pages/SelectChannelWindow.h>
#include <app/pages/settings/SettingComboBox.h>
#include <app/services/AudioPlayer.h>
#include <app/services/LocalBackupRepository.h>
#include <app/shell/MakeWidget.h>
#include <app/shell/Resources.h>

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JDateTimeEditor.h>
#include <viewkit/JGridList.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <algorithm>
#include <cstddef>

RecordPage::RecordPage() : TabPageBase(WithTabButton)
{
    SetTabButtonImageNormal(Resources::RecordTabNormal);
    SetTabButtonImageSelected(Resources::RecordTabSelected);
    // Each entry of mChannels starts at 1; this array is handed to the channel window and read
    // back from it.
    std::fill(std::begin(mChannels), std::end(mChannels), 1);
    BuildForm();
    BuildList();
    mNoteWindow = new EditRecordNoteWindow(this);
    mChannelWindow = new SelectChannelWindow(this);

    DeviceManager& devices = DeviceManager::Instance();
    // Connected only after the form and list exist, because the handlers use their combos and
    // grid.
    devices.DeviceRegistered.Connect(this, &RecordPage::OnDeviceRegistered);
    devices.DeviceUnregistered.Connect(this, &RecordPage::OnDeviceUnregistered);
    SoftwareSettings::Instance()->Changed.Connect(this, &RecordPage::OnSettingsChanged);
    AudioPlayer::Instance()->ListenStarted.Connect(this, &RecordPage::OnListenStarted);
    AudioPlayer::Instance()->PlayFailed.Connect(this, &RecordPage::OnPlayFailed);
    // The devices registered so far; later ones arrive one by one.
    UpdateDeviceList();
}

RecordPage::~RecordPage() = default;

void RecordPage::BuildForm()
{
    auto* form = new JWidget(this);
    form->mName = "Container";
    form->SetDock(JDockTop);
    form->SetGeometry({0, 0, 0, 139});

    mTargetCheckBox = MakeWidget<JCheckBox>(form, "TargetCheckBox", {20, 10, 119, 35});
    mDeviceCheckBox = MakeWidget<JCheckBox>(form, "DeviceCheckBox", {20, 40, 119, 65});
    mRecordTypeCheckBox = MakeWidget<JCheckBox>(form, "RecordTypeCheckBox", {20, 70, 119, 95});
    mChannelsCheckBox = MakeWidget<JCheckBox>(form, "ChannelsCheckBox", {20, 100, 119, 125});
    // These two boxes are fixed as checked: the user can neither clear nor set them.
    for (JCheckBox* box : {mTargetCheckBox, mDeviceCheckBox}) {
        box->SetChecked(true);
        box->SetEnabled(false);
    }
    mTargetComboBox = MakeWidget<SettingComboBox>(form, "TargetComboBox", {120, 10, 239, 35});
    // Index 0 is not the backup target, so the device combo first lists registered devices.
    mTargetComboBox->ShowIndex(0);
    mDeviceComboBox = MakeWidget<JComboBox>(form, "DeviceComboBox", {120, 40, 239, 65});
    mRecordTypeComboBox = MakeWidget<JComboBox>(form, "RecordTypeComboBox", {120, 70, 239, 95});
    mSelectChannelButton = MakeWidget<JButton>(form, "SelectChannelButton", {120, 100, 239, 125});

    mPhoneNumberCheckBox = MakeWidget<JCheckBox>(form, "PhoneNumberCheckBox", {280, 10, 389, 35});
    mNumberNameCheckBox = MakeWidget<JCheckBox>(form, "NumberNameCheckBox", {280, 40, 389, 65});
    mNoteCheckBox = MakeWidget<JCheckBox>(form, "NoteCheckBox", {280, 70, 389, 95});
    mTalkTimeCheckBox = MakeWidget<JCheckBox>(form, "TalkTimeCheckBox", {280, 100, 389, 125});
    mPhoneNumberTextBox = MakeWidget<JTextBox>(form, "PhoneNumberTextBox", {390, 10, 569, 35});
    mNumberNameTextBox = MakeWidget<JTextBox>(form, "NumberNameTextBox", {390, 40, 569, 65});
    mNoteTextBox = MakeWidget<JTextBox>(form, "NoteTextBox", {390, 70, 569, 95});
    mTalkTimeTextBox1 = MakeWidget<JTextBox>(form, "TalkTimeTextBox1", {390, 100, 464, 125});
    MakeWidget<JLabel>(form, "TalkTimeLabel", {470, 100, 489, 125})->SetText("-");
    mTalkTimeTextBox2 = MakeWidget<JTextBox>(form, "TalkTimeTextBox2", {490, 100, 569, 125});

    mStartTimeCheckBox = MakeWidget<JCheckBox>(form, "StartTimeCheckBox", {610, 10, 709, 35});
    mEndTimeCheckBox = MakeWidget<JCheckBox>(form, "EndTimeCheckBox", {610, 40, 709, 65});
    // The end box only mirrors the start box through OnStartTimeToggled, so the user cannot toggle
    // it directly.
    mEndTimeCheckBox->SetEnabled(false);
    mStartEditor = MakeWidget<JDateTimeEditor>(form, "", {710, 10, 861, 34});
    mEndEditor = MakeWidget<JDateTimeEditor>(form, "", {710, 40, 861, 64});
    // Both editors stay disabled until the start-time box is checked.
    mStartEditor->SetEnabled(false);
    mEndEditor->SetEnabled(false);
    mThreeDaysCheckBox = MakeWidget<JCheckBox>(form, "ThreeDaysCheckBox", {610, 70, 709, 95});
    mOneWeekCheckBox = MakeWidget<JCheckBox>(form, "OneWeekCheckBox", {710, 70, 809, 95});
    mOneMonthCheckBox = MakeWidget<JCheckBox>(form, "OneMonthCheckBox", {810, 70, 909, 95});
    mStatisticsButton = MakeWidget<JButton>(form, "StatisticsButton", {610, 100, 729, 125});
    mQueryButton = MakeWidget<JButton>(form, "QueryButton", {740, 100, 859, 125});

    mTargetComboBox->mChosen.Connect(this, &RecordPage::OnTargetChanged);
    mDeviceComboBox->mSelectedIndexChanged.Connect(this, &RecordPage::OnDeviceChanged);
    mSelectChannelButton->mClicked.Connect(this, &RecordPage::OnSelectChannelButtonClicked);
    mStatisticsButton->mClicked.Connect(this, &RecordPage::OnStatisticsButtonClicked);
    mQueryButton->mClicked.Connect(this, &RecordPage::OnQueryButtonClicked);
    mStartTimeCheckBox->mToggled.Connect(this, &RecordPage::OnStartTimeToggled);
    mThreeDaysCheckBox->mToggled.Connect(this, &RecordPage::OnThreeDaysToggled);
    mOneWeekCheckBox->mToggled.Connect(this, &RecordPage::OnOneWeekToggled);
    mOneMonthCheckBox->mToggled.Connect(this, &RecordPage::OnOneMonthToggled);
}

void RecordPage::BuildList()
{
    mGridList = new JGridList(this);
    mGridList->mName = "RecordGridList";
    mGridList->SetDock(JDockFill);
    mGridList->SetBorder({1, 0, 0, 0});
    mGridList->SetModel(&mModel);
    mMenu = new RowMenu(this, mGridList, 5);
    mGridList->mRowRightPressed.Connect(this, &RecordPage::OnRecordGridListRightClicked);
    mGridList->mColumnHeaderPressed.Connect(this, &RecordPage::OnRecordGridListColumnHeaderClicked);
    mGridList->mRowDoubleClicked.Connect(this, &RecordPage::OnRecordGridListRowDoubleClicked);
    mMenu->mItemClicked.Connect(this, &RecordPage::OnRecordGridListMenuClicked);
}

bool RecordPage::IsBackupTarget() const
{
    return mTargetComboBox->ChosenIndex() == 1;
}

const LocalBackupDeviceInfo* RecordPage::CurrentBackupDevice() const
{
    const int index = mDeviceComboBox->SelectedIndex();
    // Combo items and mBackupDevices are filled in the same order; no selection (-1) or an index
    // past the list gives null.
    return index >= 0 && index < mBackupDevices.Size() ? &mBackupDevices[index] : nullptr;
}

std::optional<RecordPage::Target> RecordPage::CurrentTarget() const
{
    if (IsBackupTarget()) {
        const LocalBackupDeviceInfo* entry = CurrentBackupDevice();
        if (entry == nullptr)
            return std::nullopt;
        // A backup target has an empty device pointer and the backup entry.
        return Target{{}, *entry};
    }
    const int index = mDeviceComboBox->SelectedIndex();
    if (index < 0 || size_t(index) >= mComboDevices.size())
        return std::nullopt;
    std::shared_ptr<Device> device =
        DeviceManager::Instance().Registered(mComboDevices[size_t(index)].lock().get());
    if (!device)
        return std::nullopt;
    return Target{device, std::nullopt};
}

std::optional<RecordPage::Target> RecordPage::ListTarget() const
{
    // A backup target needs no registry check. A device target is checked again, so the records of
    // an unregistered device are left without a target.
    if (!mListTarget || mListTarget->backup)
        return mListTarget;
    if (!DeviceManager::Instance().Registered(mListTarget->device.lock().get()))
        return std::nullopt;
    return mListTarget;
}

void RecordPage::UpdateDeviceList()
{
    // Rebuilt from scratch: the combo items and mComboDevices or mBackupDevices are filled
    // together, so index i names the same device in both.
    mDeviceComboBox->Clear();
    mComboDevices.clear();
    if (IsBackupTarget()) {
        // Remembered so that OnSettingsChanged can tell whether the folder has changed.
        mBackupFolder = SoftwareSettings::Instance()->BackupPath.Get();
        mBackupDevices = LocalBackupRepository::Devices();
        for (const LocalBackupDeviceInfo& entry : mBackupDevices)
            mDeviceComboBox->AddItem(entry.Name);
    } else {
        // Emptied so that CurrentBackupDevice finds nothing while registered devices are listed.
        mBackupDevices.Clear();
        for (const auto& device : DeviceManager::Instance().Devices) {
            mComboDevices.push_back(device);
            mDeviceComboBox->AddItem(device->NameCopy());
        }
    }
    // Selects the first entry when there is one; an empty combo is left with no selection.
    if (!mDeviceComboBox->Items().IsEmpty())
        mDeviceComboBox->SetSelectedIndex(0);
}

void RecordPage::RefreshBackupDevices()
{
    JVector<LocalBackupDeviceInfo> devices = LocalBackupRepository::Devices();
    const auto same = [](const LocalBackupDeviceInfo& a, const LocalBackupDeviceInfo& b) {
        // Entries match when ID, name and channel count all agree, in the same order.
        return a.ID == b.ID && a.Name == b.Name && a.Channels == b.Channels;
    };
    // An unchanged list returns early and leaves the combo and its selection untouched.
    if (devices.Size() == mBackupDevices.Size() &&
        std::equal(devices.begin(), devices.end(), mBackupDevices.begin(), same))
        return;
    const LocalBackupDeviceInfo* selected = CurrentBackupDevice();
    // The selection is captured as an ID before Clear, because afterwards its index names no
    // entry.
    const std::optional<JString> selectedId = selected ? std::optional(selected->ID) : std::nullopt;
    mDeviceComboBox->Clear();
    mBackupDevices = std::move(devices);
    // The old device is reselected by ID wherever it has moved; if it is gone, the first entry is
    // chosen, or -1 when the list is empty. For example, a selected ID that was at index 2 and is
    // now at 0 gives 0.
    int select = mBackupDevices.IsEmpty() ? -1 : 0;
    for (int i = 0; i < mBackupDevices.Size(); ++i) {
        mDeviceComboBox->AddItem(mBackupDevices[i].Name);
        if (selectedId && mBackupDevices[i].ID == *selectedId)
            select = i;
    }
    mDeviceComboBox->SetSelectedIndex(select);
}

void RecordPage::OnActivated()
{
    // Each activation rereads the backup devices; registered devices are kept current by the
    // registry signals instead.
    if (IsBackupTarget())
        RefreshBackupDevices();
}

void RecordPage::OnDeviceRegistered(Device* device)
{
    // The backup target lists no registered devices; UpdateDeviceList picks the new device up when
    // the target switches back.
    if (IsBackupTarget())
        return;
    // Stored weak, at the same index as its new combo item.
    mComboDevices.push_back(DeviceManager::Instance().Registered(device));
    mDeviceComboBox->AddItem(device->NameCopy());
    // The first device added to an empty combo becomes selected.
    if (mDeviceComboBox->SelectedIndex() < 0)
        mDeviceComboBox->SetSelectedIndex(0);
}

// The device has already left the registry's list: its item goes.
void RecordPage::OnDeviceUnregistered(int)
{
    if (IsBackupTarget())
        return;
    const DeviceManager& registry = DeviceManager::Instance();
    // Walks backwards so that erasing an item does not shift the indexes still to visit; every
    // item whose device is no longer registered goes, not only one.
    for (size_t item = mComboDevices.size(); item-- > 0;) {
        if (registry.Registered(mComboDevices[item].lock().get()))
            continue;
        // Read before RemoveItem, which can move the selection.
        const int selected = mDeviceComboBox->SelectedIndex();
        mComboDevices.erase(mComboDevices.begin() + std::ptrdiff_t(item));
        mDeviceComboBox->RemoveItem(int(item));
        // Removing an item above the selection shifts the selected device down by one: with 3
        // selected and item 1 removed, 2 is reselected.
        if (int(item) < selected) {
            // The combo keeps its device, and so the list keeps its records.
            mKeepingSelection = true;
            mDeviceComboBox->SetSelectedIndex(selected - 1);
            mKeepingSelection = false;
        }
    }
}

void RecordPage::OnTargetChanged(int)
{
    // The old target's records are cleared before the device list is rebuilt for the new target.
    ClearRecords();
    UpdateDeviceList();
}

void RecordPage::OnDeviceChanged(int)
{
    // A real change of device empties the list, because the records shown belong to the previous
    // device.
    if (!mKeepingSelection)
        ClearRecords();
}

void RecordPage::OnSettingsChanged()
{
    // Every save of the preferences announces itself, a language change's
    // too; only another backup folder holds other devices.
    if (IsBackupTarget() && SoftwareSettings::Instance()->BackupPath.Get() != mBackupFolder)
        UpdateDeviceList();
}

void RecordPage::OnStartTimeToggled(bool checked)
{
    // The end box and both editors follow the start box, so a start time always comes with an end
    // time.
    mEndTimeCheckBox->SetChecked(checked);
    mStartEditor->SetEnabled(checked);
    mEndEditor->SetEnabled(checked);
    if (checked)
        CheckOnly(mStartTimeCheckBox);
}

void RecordPage::OnThreeDaysToggled(bool checked)
{
    if (checked)
        CheckOnly(mThreeDaysCheckBox);
}

void RecordPage::OnOneWeekToggled(bool checked)
{
    if (checked)
        CheckOnly(mOneWeekCheckBox);
}

void RecordPage::OnOneMonthToggled(bool checked)
{
    if (checked)
        CheckOnly(mOneMonthCheckBox);
}

void RecordPage::CheckOnly(JCheckBox* keep)
{
    // Leaves at most one of the four time boxes checked, like radio buttons; the shortcut handlers
    // act only on a check, so unchecking a box here does not call CheckOnly again.
    for (JCheckBox* box : {mStartTimeCheckBox, mThreeDaysCheckBox, mOneWeekCheckBox, mOneMonthCheckBox}) {
        if (box != keep)
            box->SetChecked(false);
    }
}

void RecordPage::OnSelectChannelButtonClicked(JButton*)
{
    std::optional<Target> target = CurrentTarget();
    // Without a target there are no channels to pick.
    if (!target)
        return;
    const std::shared_ptr<Device> device = target->device.lock();
    // A backup entry gives its stored channel count and a device its current count; with neither,
    // the count is 0 and no window opens.
    const int count = target->backup ? target->backup->Channels : device ? device->ChannelsCopy() : 0;
    if (count <= 0)
        return;
    // mChannels goes in as the current choice and is overwritten only when the window is accepted,
    // which also turns the channels filter on.
    if (mChannelWindow->Exec(count, mChannels)) {
        mChannelWindow->GetChannels(mChannels);
        mChannelsCheckBox->SetChecked(true);
    }
}

void RecordPage::OnStatisticsButtonClicked(JButton*) {}

void RecordPage::Refresh()
{
    // Asks the grid to read the model again.
    mGridList->UpdateModel();
}
