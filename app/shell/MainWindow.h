#pragma once

#include <app/shell/MainWindowPages.h>

#include <corekit/JSignal.h>
#include <viewkit/JWindow.h>

#include <memory>

class Device;
class JButton;
class JImageButton;
class JTabControl;
class PlayerPanel;
class PopupKeeper;
class SettingWindow;

// The program's one top-level window: a top bar with the logo and the
// download, device management and settings buttons, the eight pages in a tab
// control, and at the bottom the player panel. It makes the preferences
// window, switches tabs when a page asks for another page, follows the skin
// and the language, keeps the call and record-note popups (PopupKeeper), and
// once it goes, stops every background service.
//
// Its close is the toolkit's: the close is accepted and the window deleted
// later. A close asked for while a modal window is shown is dropped. A quit
// from the system stops the devices as soon as it ends a loop, so that a wait
// window's job blocked on a device's request ends before the window waits
// for it.
//
// A user's file that could not be read at start-up (the settings, the
// contacts) and was set aside is named in a tip once the window is on screen.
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
    void OnDeviceSettingsRequested(std::shared_ptr<Device> device);
    void OnChannelSettingsRequested(std::shared_ptr<Device> device, int channel);
    void OnDownloadsQueued();

    bool Event(JEvent* event) override;

    SettingWindow* Settings() const { return mSettingWindow; }
    JTabControl* Tabs() const { return mTabControl; }
    PlayerPanel* Player() const { return mPlayerPanel; }
    PopupKeeper* Popups() const { return mPopups.get(); }
    JImageButton* LogoButton() const { return mLogoButton; }
    JImageButton* DownloadButton() const { return mDownloadButton; }
    JImageButton* DeviceManageButton() const { return mDeviceManageButton; }
    JImageButton* SettingButton() const { return mSettingButton; }

private:
    void BuildTopBar();
    TabPageBase* MakePage(const MainWindowPages::Factory& factory, const char* name);
    // The page, named; its hooks in hooks.
    template <typename Hooks>
    TabPageBase* MakePage(const MainWindowPages::HookedFactory<Hooks>& factory, const char* name,
                          Hooks*& hooks);
    void AddPage(TabPageBase* page);
    void ShowPage(TabPageBase* page);

    void OnDownloadClicked(JButton* button);
    void OnDeviceManageClicked(JButton* button);
    void OnSettingClicked(JButton* button);
    void OnTabChanged(int index);
    void ShowSetAsideFiles();
    // At the end of every loop; acts on a quit from the system only.
    void StopDevicesOnQuit();

    SettingWindow* mSettingWindow = nullptr;
    PlayerPanel* mPlayerPanel = nullptr;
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
    SettingPageHooks* mSettingHooks = nullptr;
    MonitorPageHooks* mMonitorHooks = nullptr;
    RecordPageHooks* mRecordHooks = nullptr;
    DeviceManagePageHooks* mDeviceManageHooks = nullptr;
    std::unique_ptr<PopupKeeper> mPopups;

    bool mMapped = false;
    // Asks for ShowSetAsideFiles at the next tick, outside the window's show.
    JSignal<> mFirstMapped;
};
