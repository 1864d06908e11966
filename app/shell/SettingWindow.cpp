/*
 * Builds the preferences dialog, moves values between its controls and the shared
 * SoftwareSettings, and drives the self-update through SoftwareUpdateManager. LoadSettings fills
 * the controls; SaveSettings reads them back into a fresh settings object that replaces the one in
 * force only if Save succeeds. Update work that must not run inside a nested modal loop is flagged
 * in mAutoUpdatePending or mCloseAfterHandOver. RunPendingWork carries it out; the queued
 * mPendingWork signal and the end of every event loop both call it, so it is retried until the
 * loop depth falls to one.
 */
#include <app/shell/SettingWindow.h>

#include <app/common/Language.h>
#include <app/common/SoftwareSettings.h>
#include <app/shell/FileDialog.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/MakeWidget.h>
#include <app/shell/ParseWholeNumber.h>
#include <app/shell/Skin.h>
#include <app/shell/SoftwareUpdateManager.h>
#include <app/shell/TipWindow.h>
#include <app/shell/VersionText.h>
#include <app/shell/WaitWindow.h>

#include <viewkit/JApplication.h>
#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JItemList.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <algorithm>

namespace {

// The popup times the operator may choose, in seconds.
constexpr int MaximumPopupTime = 300;

// Digits-only text box for a popup time; PopupTime reads it back.
JTextBox* MakeTimeBox(JWidget* parent, const JRect& rect)
{
    JTextBox* box = MakeWidget<JTextBox>(parent, "", rect);
    box->SetType(JTextBox::TypeDigits);
    return box;
}

// Saturated first, so that an overlong number is not taken modulo 2^32.
int PopupTime(const JTextBox* box)
{
    // A box whose text gives no number yields 0, and the result is held to 0..300: typing 500
    // saves 300.
    return std::clamp(ParseWholeNumber(box->Text()).value_or(0), 0, MaximumPopupTime);
}

} // namespace

// Uses the program-wide update manager; the other constructor takes one passed in.
SettingWindow::SettingWindow(JWidget* parent) : SettingWindow(parent, SoftwareUpdateManager::Instance()) {}

SettingWindow::SettingWindow(JWidget* parent, SoftwareUpdateManager* updates)
    : ModalDialog(parent, {720, 500}), mUpdateManager(updates)
{
    // The services the whole program shares come into being here, in the
    // order of start-up.
    Language* language = Language::Instance();
    (void)SoftwareSettings::Instance();
    Skin* skin = Skin::Instance();

    // Build creates every control; the member pointers stay null until it returns, so it must
    // precede all the calls below.
    Build();
    mLanguage->SetItems(language->LanguageNames);
    // Selects the first language only until LoadSettings, below, selects the saved one.
    mLanguage->SetSelectedIndex(0);
    mBackupPath->SetReadOnly(true);
    mBackupPath->SetText(SoftwareSettings::Instance()->BackupPath.Get());
    // Stays disabled until UpdateSoftwareVersionInfo finds that the manager has an update.
    mUpdateButton->SetEnabled(false);
    mUpdateList->SetCanSelectItem(false);

    mSelectPath->mClicked.Connect(this, &SettingWindow::SelectBackupPath);
    // Only these four switches enable or disable other controls; the remaining check boxes need no
    // handler.
    for (JCheckBox* box : {mAutoBackup, mWarningPopup, mStatusPopup, mNotesPopup})
        box->mToggled.Connect(this, &SettingWindow::SwitchToggled);
    mUpdateButton->mClicked.Connect(this, &SettingWindow::OnUpdateButtonClicked);
    mApply->mClicked.Connect(this, &SettingWindow::SaveSettings);
    SetCancelButton(mCancel);
    skin->Changed.Connect(this, &SettingWindow::OnSkinChanged);
    language->Changed.Connect(this, &SettingWindow::OnLanguageChanged);
    mUpdateManager->CheckFinished.Connect(this, &SettingWindow::UpdateSoftwareVersionInfo);
    // Each loop end is heard twice: at once, to stop a transfer when the application is quitting,
    // and queued, so that RunPendingWork runs after the loop has unwound and can retry held work.
    JApplication::LoopEnded().Connect(this, &SettingWindow::StopUpdatesOnQuit, DirectConnection);
    JApplication::LoopEnded().Connect(this, &SettingWindow::RunPendingWork, QueuedConnection);
    // Queued, so an update found inside a check's callback starts on a later tick rather than
    // within it.
    mPendingWork.Connect(this, &SettingWindow::RunPendingWork, QueuedConnection);

    // The same two steps Exec takes, so the first check starts as soon as the window exists.
    LoadSettings();
    mUpdateManager->CheckForUpdates();
}

SettingWindow::~SettingWindow() = default;

void SettingWindow::Build()
{
    // Nine rectangles for the labels named Label1 to Label9; the loop below walks exactly nine, so
    // both must change together.
    const JRect labels[] = {{20, 50, 119, 75},    {20, 80, 119, 105},   {20, 190, 119, 215},
                            {20, 220, 119, 245},  {20, 250, 119, 275},  {390, 190, 489, 215},
                            {390, 220, 489, 245}, {390, 380, 489, 405}, {390, 410, 489, 435}};
    for (int i = 0; i < 9; ++i)
        MakeWidget<JLabel>(this, JString::Format("Label%d", i + 1), labels[i]);
    mLanguage = MakeWidget<JComboBox>(this, "", {130, 50, 249, 75});
    mBackupPath = MakeWidget<JTextBox>(this, "", {130, 80, 649, 105});
    mSelectPath = MakeWidget<JButton>(this, "SelectPathButton", {660, 80, 699, 105});
    mAutoBackup = MakeWidget<JCheckBox>(this, "AutoBackupCheckBox", {20, 120, 124, 145});
    mBackupCycle = MakeWidget<JComboBox>(this, "BackupCycleComboBox", {130, 120, 229, 145});
    mAutoUpgrade = MakeWidget<JCheckBox>(this, "AutoUpgradeCheckBox", {20, 150, 124, 175});
    mAutoStartup = MakeWidget<JCheckBox>(this, "AutoStartupCheckBox", {140, 150, 249, 175});
    mWarningPopup = MakeWidget<JCheckBox>(this, "WarningPopupCheckBox", {370, 120, 479, 145});
    mWarningPopupTime = MakeTimeBox(this, {490, 120, 539, 145});
    MakeWidget<JLabel>(this, "RangeLabel1", {550, 120, 619, 145});
    mStatusPopup = MakeWidget<JCheckBox>(this, "StatusPopupCheckBox", {370, 160, 479, 185});
    mStatusPopupLocation = MakeWidget<JComboBox>(this, "StatusPopupLocationComboBox", {490, 190, 619, 215});
    mStatusPopupTime = MakeTimeBox(this, {490, 220, 539, 245});
    MakeWidget<JLabel>(this, "RangeLabel2", {550, 220, 619, 245});
    mIncomingCallPopup = MakeWidget<JCheckBox>(this, "IncomingCallPopupCheckBox", {390, 250, 529, 275});
    mOutgoingCallPopup = MakeWidget<JCheckBox>(this, "OutgoingCallPopupCheckBox", {390, 280, 529, 305});
    mUnknownNumberPopup = MakeWidget<JCheckBox>(this, "UnknownNumberPopupCheckBox", {390, 310, 549, 335});
    mNotesPopup = MakeWidget<JCheckBox>(this, "NotesPopupCheckBox", {370, 350, 479, 375});
    mNotesPopupLocation = MakeWidget<JComboBox>(this, "NotesPopupLocationComboBox", {490, 380, 619, 405});
    mNotesPopupTime = MakeTimeBox(this, {490, 410, 539, 435});
    MakeWidget<JLabel>(this, "RangeLabel3", {550, 410, 619, 435});
    mCurrentVersion = MakeWidget<JLabel>(this, "", {130, 190, 229, 215});
    mCurrentVersion->SetText(Version);
    mLatestVersion = MakeWidget<JLabel>(this, "", {130, 220, 229, 245});
    mUpdateButton = MakeWidget<JButton>(this, "UpdateButton", {130, 250, 229, 275});
    mUpdateList = MakeWidget<JItemList>(this, "", {20, 280, 329, 434});
    mApply = MakeWidget<JButton>(this, "ApplyButton", {235, 455, 334, 480});
    mCancel = MakeWidget<JButton>(this, "CancelButton", {385, 455, 484, 480});
}

void SettingWindow::Exec()
{
    // Reloading first discards edits left in the controls by a cancelled earlier run.
    LoadSettings();
    mUpdateManager->CheckForUpdates();
    (void)RunModal();
}

void SettingWindow::LoadSettings()
{
    const SoftwareSettings* settings = SoftwareSettings::Instance();
    mLanguage->SetSelectedIndex(settings->Language);
    mBackupPath->SetText(settings->BackupPath.Get());
    mAutoBackup->SetChecked(settings->AutoBackup);
    mBackupCycle->SetSelectedIndex(settings->BackupCycle);
    mAutoUpgrade->SetChecked(settings->AutoUpgrade);
    mAutoStartup->SetChecked(settings->AutoStartup);
    mWarningPopup->SetChecked(settings->WarningPopup);
    mWarningPopupTime->SetText(JString::Format("%d", settings->WarningPopupTime));
    mStatusPopup->SetChecked(settings->StatusPopup);
    mStatusPopupLocation->SetSelectedIndex(settings->StatusPopupLocation);
    mStatusPopupTime->SetText(JString::Format("%d", settings->StatusPopupTime));
    mIncomingCallPopup->SetChecked(settings->StatusPopupComingCall);
    mOutgoingCallPopup->SetChecked(settings->StatusPopupOutgoingCall);
    mUnknownNumberPopup->SetChecked(settings->StatusPopupStrangeNumber);
    mNotesPopup->SetChecked(settings->NotesPopup);
    mNotesPopupLocation->SetSelectedIndex(settings->NotesPopupLocation);
    mNotesPopupTime->SetText(JString::Format("%d", settings->NotesPopupTime));
    // This call may flag the automatic update when the last check found one; UpdateControlStates
    // then matches the enables to the switches just loaded.
    UpdateSoftwareVersionInfo();
    UpdateControlStates();
}

void SettingWindow::UpdateControlStates()
{
    mBackupCycle->SetEnabled(mAutoBackup->Checked());
    mWarningPopupTime->SetEnabled(mWarningPopup->Checked());
    // The call popup switch gates five controls at once: its location, its time and the three
    // call-kind boxes.
    const bool calls = mStatusPopup->Checked();
    for (JWidget* widget :
         std::initializer_list<JWidget*>{mStatusPopupLocation, mStatusPopupTime, mIncomingCallPopup,
                                         mOutgoingCallPopup, mUnknownNumberPopup})
        widget->SetEnabled(calls);
    mNotesPopupLocation->SetEnabled(mNotesPopup->Checked());
    mNotesPopupTime->SetEnabled(mNotesPopup->Checked());
}

void SettingWindow::SwitchToggled(bool)
{
    // The toggled state itself is ignored; every enable is recomputed from all the switches.
    UpdateControlStates();
}

void SettingWindow::SaveSettings(JButton*)
{
    // The values take effect only once they are saved: until then the
    // backup service and the popups go on with those in force.
    SoftwareSettings proposed;
    // Kept in a local because it is checked again after a successful save.
    const int language = mLanguage->SelectedIndex();
    proposed.Language = language;
    proposed.BackupPath.Set(mBackupPath->Text());
    proposed.AutoBackup = mAutoBackup->Checked();
    // An index outside 0..2 is pulled in: no selection, -1, saves as 0.
    proposed.BackupCycle = std::clamp(mBackupCycle->SelectedIndex(), 0, 2);
    proposed.AutoUpgrade = mAutoUpgrade->Checked();
    proposed.AutoStartup = mAutoStartup->Checked();
    proposed.WarningPopup = mWarningPopup->Checked();
    proposed.WarningPopupTime = PopupTime(mWarningPopupTime);
    proposed.StatusPopup = mStatusPopup->Checked();
    // Any index past the first saves as 1; 0 and -1 both save as 0.
    proposed.StatusPopupLocation = mStatusPopupLocation->SelectedIndex() > 0 ? 1 : 0;
    proposed.StatusPopupTime = PopupTime(mStatusPopupTime);
    proposed.StatusPopupComingCall = mIncomingCallPopup->Checked();
    proposed.StatusPopupOutgoingCall = mOutgoingCallPopup->Checked();
    proposed.StatusPopupStrangeNumber = mUnknownNumberPopup->Checked();
    proposed.NotesPopup = mNotesPopup->Checked();
    proposed.NotesPopupLocation = mNotesPopupLocation->SelectedIndex() > 0 ? 1 : 0;
    proposed.NotesPopupTime = PopupTime(mNotesPopupTime);
    SoftwareSettings* settings = SoftwareSettings::Instance();
    Language* current = Language::Instance();
    // On failure the reason word is translated and its %s filled with the failing path, and that
    // text then fills the %s of the PreferencesNotSaved text; the proposed values are dropped.
    if (!settings->Save(proposed)) {
        const SoftwareSettings::Failure& failure = settings->SaveFailure();
        JString reason = current->TranslateWord(failure.Word);
        reason.Replace(JString("%s"), failure.Path);
        JString text = current->TranslateWord("PreferencesNotSaved");
        text.Replace(JString("%s"), reason);
        TipWindow::Show(this, false, text);
        return;
    }
    // The language changes only after a successful save, and only for an index inside the known
    // languages that differs from the current one.
    if (language >= 0 && language < Language::NoLanguage && language != current->CurrentLanguage)
        current->SetLanguage(language);
    // Reached only after a successful save.
    Quit();
}

void SettingWindow::UpdateSoftwareVersionInfo()
{
    const JString latest = mUpdateManager->LatestVersion();
    // An empty version shows as a dash.
    mLatestVersion->SetText(latest.IsEmpty() ? JString("-") : latest);
    // The Chinese change notes are shown only for Simplified Chinese; every other language gets
    // the English ones.
    mUpdateList->SetItems(Language::Instance()->CurrentLanguage == Language::SimplifiedChinese
                              ? mUpdateManager->UpdatesChinese()
                              : mUpdateManager->UpdatesEnglish());
    const bool hasUpdate = mUpdateManager->HasUpdate();
    mUpdateButton->SetEnabled(hasUpdate);
    // AutoUpdateStarted lets one automatic start through per run; StartUpdate clears it on failure
    // so that the next check can try again.
    if (hasUpdate && SoftwareSettings::Instance()->AutoUpgrade && !AutoUpdateStarted) {
        AutoUpdateStarted = true;
        mAutoUpdatePending = true;
        // Emitting the queued signal defers the start to RunPendingWork.
        mPendingWork();
    }
}

void SettingWindow::RunPendingWork()
{
    // A wait window started inside another modal loop would stack over it,
    // and the main window must not go while a loop of its children runs.
    if (JApplication::LoopDepth() > 1)
        return;
    // A pending close is handled before a pending update, and only one of the two runs per call.
    if (mCloseAfterHandOver) {
        mCloseAfterHandOver = false;
        GetTopParent()->Close();
    } else if (mAutoUpdatePending) {
        mAutoUpdatePending = false;
        // The automatic update runs over the main window, not over this dialog.
        StartUpdate(GetTopParent());
    }
}

void SettingWindow::StopUpdatesOnQuit()
{
    // A system quit ends the wait window's loop, which then waits for its
    // job: the job's transfer must end now, not at its time-out.
    if (JApplication::Quitting())
        mUpdateManager->Shutdown();
}

void SettingWindow::OnUpdateButtonClicked(JButton*)
{
    // A manual update runs over this dialog.
    StartUpdate(this);
}

void SettingWindow::StartUpdate(JWidget* over)
{
    // The lambda captures the manager pointer, not this.
    SoftwareUpdateManager* updates = mUpdateManager;
    const bool prepared = WaitWindow::Run(over, [updates] { return updates->PrepareUpdate(); });
    // LaunchUpdater is tried only when preparation succeeded.
    if (prepared && mUpdateManager->LaunchUpdater()) {
        // Quit ends this dialog first. The close is then flagged and tried at once; while the
        // dialog's loop is still nested, RunPendingWork returns and the LoopEnded connection
        // retries it once that loop has ended.
        Quit();
        mCloseAfterHandOver = true;
        RunPendingWork();
        return;
    }
    // Reached on any failure, so the automatic update may start again after the next check.
    AutoUpdateStarted = false;
    TipWindow::Show(over, false, Language::Instance()->TranslateWord(mUpdateManager->LastErrorWord()));
}

void SettingWindow::SelectBackupPath(JButton*)
{
    // Keeps a second chooser from opening while the first one runs.
    if (mChooserOpen)
        return;
    mChooserOpen = true;
    const JString folder =
        FileDialog::SelectFolder(Language::Instance()->TranslateWord("SelectBackupDirectory"),
                                 FileDialog::StartFolder(mBackupPath->Text()));
    mChooserOpen = false;
    // The window may have been closed while the chooser was open.
    if (!folder.IsEmpty() && Visible(false))
        mBackupPath->SetText(folder);
}

void SettingWindow::OnSkinChanged()
{
    // Restyles this window and all its child widgets with the current skin.
    Skin::Instance()->Apply(this);
}

void SettingWindow::OnLanguageChanged()
{
    LanguageApplier::Apply(this);
    // Called after the new language is applied, because the change-note list it picks depends on
    // the language.
    UpdateSoftwareVersionInfo();
}
