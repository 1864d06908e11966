#pragma once

#include <app/device/Device.h>
#include <app/shell/CallPopupDecision.h>
#include <app/shell/MainWindowPages.h>

#include <corekit/JSignal.h>
#include <viewkit/JWindow.h>

#include <array>
#include <unordered_map>

class JButton;
class JComboBox;
class JImageButton;
class JLabel;
class JTabControl;
class JTrackBar;
class SettingWindow;

// The program's one top-level window: a top bar with the logo and the
// download, device management and settings buttons, the eight pages in a tab
// control, and at the bottom the player panel that drives the audio player
// for recordings played from the record page. It makes the preferences
// window, switches tabs when a page asks for another page, follows the skin
// and the language, and once it goes, stops every background service.
//
// Its close is the toolkit's: the close is accepted and the window deleted
// later. A close asked for while a modal window is shown is dropped. A quit
// from the system stops the devices as soon as it ends a loop, so that a wait
// window's job blocked on a device's request ends before the window waits
// for it.
//
// A user's file that could not be read at start-up (the settings, the
// contacts) and was set aside is named in a tip once the window is on screen.
//
// It opens the call popup when a line of a registered device rings or dials
// out, and the record-note popup when a line finishes a recording. For that
// it keeps, per registered device and line, whether the call now on the line
// has had its popup. A device's status and recording signals arrive queued,
// and may name a device already unregistered and deleted: the slots find
// the device in the registry's list, holding it, before touching it.
class MainWindow : public JWindow
{
public:
    MainWindow(JWidget* parent, MainWindowPages pages);
    // Hides the window, then stops the update check, the audio player, the
    // backups, the downloads and the devices, each waiting for its threads.
    ~MainWindow() override;

    void OnSkinChanged();
    void OnLanguageChanged();
    // The pages' requests: the settings of a device or of a line (the
    // channel 0-based), and the downloads after a batch was queued.
    void OnDeviceSettingsRequested(int device);
    void OnChannelSettingsRequested(int device, int channel);
    void OnDownloadsQueued();
    // The registry's signals: a device's popup bookkeeping is made (or reset)
    // and its signals connected; an unregistered device's is dropped.
    void OnDeviceRegistered(Device* device);
    void OnDeviceUnregistered(int index);
    // A registered device's signals: the call popups its lines ask for, and
    // the record-note popup for a finished recording.
    void OnChannelStatusChanged(Device* device);
    void OnRecordCompleted(Device* device, RecordItem record);

    bool Event(JEvent* event) override;

    SettingWindow* Settings() const { return mSettingWindow; }
    JTabControl* Tabs() const { return mTabControl; }
    JWidget* PlayerPanel() const { return mPlayerPanel; }
    JImageButton* PlayButton() const { return mPlayButton; }
    JImageButton* PreviousButton() const { return mPreviousButton; }
    JImageButton* NextButton() const { return mNextButton; }
    JImageButton* VolumeButton() const { return mVolumeButton; }
    JTrackBar* PositionTrackBar() const { return mPositionTrackBar; }
    JTrackBar* VolumeTrackBar() const { return mVolumeTrackBar; }
    JLabel* PositionLabel() const { return mPositionLabel; }
    JLabel* DurationLabel() const { return mDurationLabel; }
    JLabel* VolumeLabel() const { return mVolumeLabel; }
    JComboBox* SpeedComboBox() const { return mSpeedComboBox; }
    JImageButton* LogoButton() const { return mLogoButton; }
    JImageButton* DownloadButton() const { return mDownloadButton; }
    JImageButton* DeviceManageButton() const { return mDeviceManageButton; }
    JImageButton* SettingButton() const { return mSettingButton; }
    // The device's line records; null when the device has none.
    const PopupChannelState* PopupStates(const Device* device) const;

private:
    void BuildPlayerPanel();
    void BuildTopBar();
    TabPageBase* MakePage(const MainWindowPages::Factory& factory, const char* name);
    void AddPage(TabPageBase* page);
    void ShowPage(TabPageBase* page);

    void OnPlayClicked(JButton* button);
    void OnPreviousClicked(JButton* button);
    void OnNextClicked(JButton* button);
    void OnPositionCommitted(int percent);
    void OnVolumeChanged(int volume);
    void OnSpeedChanged(int index);
    void OnPlayStateChanged(bool playing);
    void OnFetchPercentChanged(int percent);
    void OnReadPercentChanged(int percent);
    void OnPlayPositionChanged(int seconds);
    void OnDurationChanged(int seconds);
    // Nothing can play: a tip says so, and why.
    void OnSoundOutputFailed(JString reason);
    void OnDownloadClicked(JButton* button);
    void OnDeviceManageClicked(JButton* button);
    void OnSettingClicked(JButton* button);
    void OnTabChanged(int index);
    void ShowSetAsideFiles();
    // At the end of every loop; acts on a quit from the system only.
    void StopDevicesOnQuit();

    const MainWindowPages mPages;

    SettingWindow* mSettingWindow = nullptr;
    JWidget* mPlayerPanel = nullptr;
    JImageButton* mPlayButton = nullptr;
    JImageButton* mPreviousButton = nullptr;
    JImageButton* mNextButton = nullptr;
    JImageButton* mVolumeButton = nullptr;
    JTrackBar* mPositionTrackBar = nullptr;
    JTrackBar* mVolumeTrackBar = nullptr;
    JLabel* mPositionLabel = nullptr;
    JLabel* mDurationLabel = nullptr;
    JLabel* mVolumeLabel = nullptr;
    JComboBox* mSpeedComboBox = nullptr;
    JTabControl* mTabControl = nullptr;
    JImageButton* mLogoButton = nullptr;
    JImageButton* mDownloadButton = nullptr;
    JImageButton* mDeviceManageButton = nullptr;
    JImageButton* mSettingButton = nullptr;
    TabPageBase* mSettingPage = nullptr;
    TabPageBase* mMonitorPage = nullptr;
    TabPageBase* mRecordPage = nullptr;
    TabPageBase* mDeviceManagePage = nullptr;
    TabPageBase* mDownloadPage = nullptr;
    // Keyed by registered devices only; an entry is dropped when its device
    // is unregistered, so a new device at the same address starts afresh.
    std::unordered_map<const Device*, std::array<PopupChannelState, MaxChannels>> mPopupStates;

    bool mMapped = false;
    // Asks for ShowSetAsideFiles at the next tick, outside the window's show.
    JSignal<> mFirstMapped;
};
