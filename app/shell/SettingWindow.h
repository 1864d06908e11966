#pragma once

#include <app/shell/ModalDialog.h>

#include <corekit/JSignal.h>

class JButton;
class JCheckBox;
class JComboBox;
class JItemList;
class JLabel;
class JTextBox;
class SoftwareUpdateManager;

// The preferences window: the program's own settings (language, backup
// folder, automatic backup, upgrade and start at logon, the warning, call and
// record-note popups), the program's version and the latest release with its
// change notes, and the self-update. The main window makes it once, as its
// child, and shows it from its settings button; building it brings the
// language, settings, skin and update services into being and starts the
// first update check.
//
// When a check finds a newer release and automatic upgrade is on, the update
// starts by itself once per run (again after a failed attempt), behind a
// wait window over the main window, once no modal loop runs. After the hand
// over to the launcher the main window is asked to close, which ends the
// program.
class SettingWindow : public ModalDialog
{
public:
    explicit SettingWindow(JWidget* parent);
    // Checks and updates through the given manager (tests stage their own).
    SettingWindow(JWidget* parent, SoftwareUpdateManager* updates);
    ~SettingWindow() override;

    // Shows the window modally, with the saved settings and a fresh check.
    void Exec();

    // Settings to controls.
    void LoadSettings();
    // Controls to settings; saves, applies a new language and closes. When the
    // save fails, a tip says why, the window stays open with the operator's
    // input, and the settings in force stay as they were.
    void SaveSettings(JButton* button);
    // Each switch enables the controls that depend on it.
    void UpdateControlStates();
    // The latest release, its change notes and the update button, from the
    // last check; may start the automatic update.
    void UpdateSoftwareVersionInfo();
    // Prepares the update behind a wait window over this window and hands it
    // to the launcher; a failure shows its reason in a tip.
    void OnUpdateButtonClicked(JButton* button);
    void OnSkinChanged();
    void OnLanguageChanged();

    SoftwareUpdateManager* UpdateManager() const { return mUpdateManager; }

    bool AutoUpdateStarted = false;

    // The controls that carry no object name.
    JComboBox* LanguageComboBox() const { return mLanguage; }
    JTextBox* BackupPathTextBox() const { return mBackupPath; }
    JTextBox* WarningPopupTimeTextBox() const { return mWarningPopupTime; }
    JTextBox* StatusPopupTimeTextBox() const { return mStatusPopupTime; }
    JTextBox* NotesPopupTimeTextBox() const { return mNotesPopupTime; }
    JLabel* CurrentVersionLabel() const { return mCurrentVersion; }
    JLabel* LatestVersionLabel() const { return mLatestVersion; }
    JItemList* UpdatesList() const { return mUpdateList; }

private:
    void Build();
    void SelectBackupPath(JButton* button);
    void SwitchToggled(bool checked);
    // Runs the update, or holds it until no modal loop runs.
    void StartUpdate(JWidget* over);
    void RunPendingWork();
    void StopUpdatesOnQuit();

    SoftwareUpdateManager* mUpdateManager = nullptr;

    JComboBox* mLanguage = nullptr;
    JTextBox* mBackupPath = nullptr;
    JButton* mSelectPath = nullptr;
    JCheckBox* mAutoBackup = nullptr;
    JComboBox* mBackupCycle = nullptr;
    JCheckBox* mAutoUpgrade = nullptr;
    JCheckBox* mAutoStartup = nullptr;
    JCheckBox* mWarningPopup = nullptr;
    JTextBox* mWarningPopupTime = nullptr;
    JCheckBox* mStatusPopup = nullptr;
    JComboBox* mStatusPopupLocation = nullptr;
    JTextBox* mStatusPopupTime = nullptr;
    JCheckBox* mIncomingCallPopup = nullptr;
    JCheckBox* mOutgoingCallPopup = nullptr;
    JCheckBox* mUnknownNumberPopup = nullptr;
    JCheckBox* mNotesPopup = nullptr;
    JComboBox* mNotesPopupLocation = nullptr;
    JTextBox* mNotesPopupTime = nullptr;
    JLabel* mCurrentVersion = nullptr;
    JLabel* mLatestVersion = nullptr;
    JButton* mUpdateButton = nullptr;
    JItemList* mUpdateList = nullptr;
    JButton* mApply = nullptr;
    JButton* mCancel = nullptr;

    bool mChooserOpen = false;
    // Work held while a modal loop runs: the automatic update, and the close
    // of the main window after a hand-over.
    bool mAutoUpdatePending = false;
    bool mCloseAfterHandOver = false;
    // Asks for RunPendingWork at the next tick.
    JSignal<> mPendingWork;
};
