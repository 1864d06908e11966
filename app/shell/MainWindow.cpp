#include <app/shell/MainWindow.h>

#include <app/device/DeviceManager.h>
#include <app/services/AudioPlayer.h>
#include <app/services/BackupManager.h>
#include <app/services/DownloadManager.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/MakeWidget.h>
#include <app/shell/PlayerPanel.h>
#include <app/shell/PopupKeeper.h>
#include <app/shell/Resources.h>
#include <app/shell/SettingWindow.h>
#include <app/shell/Skin.h>
#include <app/shell/SoftwareUpdateManager.h>
#include <app/shell/TabPageBase.h>
#include <app/shell/TipWindow.h>

#include <app/common/ContactManager.h>
#include <app/common/Language.h>
#include <app/common/SoftwareSettings.h>

#include <viewkit/JApplication.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JTabControl.h>

MainWindow::MainWindow(JWidget* parent, MainWindowPages pages) : JWindow(parent)
{
    SetGeometry({100, 100, 1123, 759});
    CenterToScreen();
    SetCaptionHeight(50);
    SetSystemButtonSize({45, 50});

    mSettingWindow = new SettingWindow(this);
    mSettingWindow->mName = "SettingWindow";

    mPlayerPanel = new PlayerPanel(this);

    mSettingPage = MakePage(pages.MakeSettingPage, "SettingPage", mSettingHooks);
    mDeviceManagePage = MakePage(pages.MakeDeviceManagePage, "DeviceManagePage", mDeviceManageHooks);
    if (mDeviceManageHooks != nullptr)
        mDeviceManageHooks->DeviceSettingsRequested.Connect(this, &MainWindow::OnDeviceSettingsRequested);

    mTabControl = new JTabControl(this);
    mTabControl->mName = "TabControl";
    mTabControl->SetDock(JDockFill);
    mTabControl->SetTabBarDock(JDockLeft);
    mTabControl->SetTabBarSize({120, 90});

    mMonitorPage = MakePage(pages.MakeMonitorPage, "MonitorPage", mMonitorHooks);
    AddPage(mMonitorPage);
    mRecordPage = MakePage(pages.MakeRecordPage, "RecordPage", mRecordHooks);
    AddPage(mRecordPage);
    mTabControl->mSelectedIndexChanged.Connect(this, &MainWindow::OnTabChanged);
    AddPage(MakePage(pages.MakeUserPage, "UserPage"));
    AddPage(mSettingPage);
    AddPage(MakePage(pages.MakeContactsPage, "ContactsPage"));
    AddPage(MakePage(pages.MakeBackupsPage, "BackupsPage"));
    AddPage(mDeviceManagePage);
    mDownloadPage = MakePage(pages.MakeDownloadPage, "DownloadPage");
    AddPage(mDownloadPage);

    if (mMonitorHooks != nullptr)
        mMonitorHooks->ChannelSettingsRequested.Connect(this, &MainWindow::OnChannelSettingsRequested);
    if (mRecordHooks != nullptr)
        mRecordHooks->DownloadsQueued.Connect(this, &MainWindow::OnDownloadsQueued);
    mPlayerPanel->SetRecordPage(mRecordHooks);

    mPopups = std::make_unique<PopupKeeper>(this);

    BuildTopBar();

    Skin::Instance()->Changed.Connect(this, &MainWindow::OnSkinChanged);
    Language::Instance()->Changed.Connect(this, &MainWindow::OnLanguageChanged);
    mFirstMapped.Connect(this, &MainWindow::ShowSetAsideFiles, QueuedConnection);
    JApplication::LoopEnded().Connect(this, &MainWindow::StopDevicesOnQuit, DirectConnection);
    // Built at the size it is drawn for: never smaller than what keeps every
    // control in reach, nor forced larger by a page that does not fit it.
    const JSize reach = LayoutMinimumSize();
    SetMinimumSize({std::min(reach.width, Width()), std::min(reach.height, Height())});
}

MainWindow::~MainWindow()
{
    // The operator sees the window go at once; the services then stop in
    // turn, each joining its threads, so that none outlives the window.
    SetVisible(false);
    mSettingWindow->UpdateManager()->Shutdown();
    AudioPlayer::Instance()->Shutdown();
    BackupManager::Instance()->Shutdown();
    DownloadManager::Instance()->Shutdown();
    DeviceManager::Instance().Shutdown();
    mPopups.reset();
}

void MainWindow::StopDevicesOnQuit()
{
    if (!JApplication::Quitting())
        return;
    // A system quit ends a wait window's loop, which then waits for its job:
    // a request the device never answers must end now, not at its time-out.
    // The devices stay registered until the shutdown deletes them, since the
    // job may still use its device once its request has been aborted.
    std::vector<std::shared_ptr<Device>> devices;
    {
        std::lock_guard lock(DeviceManager::Instance().DevicesMutex);
        devices = DeviceManager::Instance().Devices;
    }
    for (const auto& device : devices)
        device->Stop();
}

void MainWindow::BuildTopBar()
{
    mLogoButton = MakeImageButton(this, {0, 0, 119, 49}, Resources::Logo);
    mDownloadButton = MakeImageButton(this, {755, 0, 799, 49}, Resources::DownloadButton);
    mDeviceManageButton = MakeImageButton(this, {800, 0, 844, 49}, Resources::DeviceManageButton);
    mSettingButton = MakeImageButton(this, {845, 0, 889, 49}, Resources::SettingButton);
    for (JImageButton* button : {mDownloadButton, mDeviceManageButton, mSettingButton})
        button->SetAnchor(JAnchorTop | JAnchorRight);
    mDownloadButton->mClicked.Connect(this, &MainWindow::OnDownloadClicked);
    mDeviceManageButton->mClicked.Connect(this, &MainWindow::OnDeviceManageClicked);
    mSettingButton->mClicked.Connect(this, &MainWindow::OnSettingClicked);
}

TabPageBase* MainWindow::MakePage(const MainWindowPages::Factory& factory, const char* name)
{
    TabPageBase* page = factory();
    page->mName = name;
    return page;
}

template <typename Hooks>
TabPageBase* MainWindow::MakePage(const MainWindowPages::HookedFactory<Hooks>& factory, const char* name,
                                  Hooks*& hooks)
{
    const HookedPage<Hooks> made = factory();
    made.Page->mName = name;
    hooks = made.Hooks;
    return made.Page;
}

void MainWindow::AddPage(TabPageBase* page)
{
    mTabControl->AddPage(page);
}

void MainWindow::ShowPage(TabPageBase* page)
{
    int index = 0;
    for (JTabPage* each : mTabControl->Pages()) {
        if (each == page) {
            mTabControl->SetSelectedIndex(index);
            return;
        }
        ++index;
    }
}

bool MainWindow::Event(JEvent* event)
{
    if (event->Type() == JEvent::WindowEvent &&
        static_cast<JWindowEvent*>(event)->mKind == JWindowEvent::Mapped && !mMapped) {
        mMapped = true;
        mFirstMapped();
    }
    return JWindow::Event(event);
}

void MainWindow::ShowSetAsideFiles()
{
    const SoftwareSettings* settings = SoftwareSettings::Instance();
    const Language* language = Language::Instance();
    JString text;
    // Values that did not read took their defaults: the tip names them and
    // the copy kept of the file as it was.
    if (!settings->UnreadKeys().IsEmpty()) {
        JString keys;
        for (const JString& key : settings->UnreadKeys())
            keys += (keys.IsEmpty() ? "" : ", ") + key;
        text = language->TranslateWord("UnreadablePreferencesReset");
        text.Replace(JString("%s"), keys);
        if (!settings->SetAsideFile().IsEmpty())
            text += " " + language->TranslateWord("FileCopyKept") + settings->SetAsideFile();
    }
    JString files;
    for (const JString& file : {settings->UnreadKeys().IsEmpty() ? settings->SetAsideFile() : JString(),
                                ContactManager::Instance()->SetAsideFile()})
        if (!file.IsEmpty())
            files += (files.IsEmpty() ? "" : ", ") + file;
    if (!files.IsEmpty())
        text += (text.IsEmpty() ? "" : " ") + language->TranslateWord("UnreadableFileSetAside") + files;
    if (!text.IsEmpty())
        TipWindow::Show(this, false, text);
}

void MainWindow::OnSkinChanged()
{
    const Skin* skin = Skin::Instance();
    skin->Apply(this);
    mPlayerPanel->OnSkinChanged();
    // The logo stands where the caption draws the title, which the system
    // shows too: the logo's back hides the caption's copy.
    mLogoButton->SetBackColor(skin->AccentColor);
    // The tabs' colour below the tabs too, however tall the window.
    mTabControl->TabBar()->SetBackColor(skin->AccentColor);
}

void MainWindow::OnLanguageChanged()
{
    LanguageApplier::Apply(this);
}

void MainWindow::OnDeviceSettingsRequested(std::shared_ptr<Device> device)
{
    ShowPage(mSettingPage);
    if (mSettingHooks != nullptr)
        mSettingHooks->SelectDevice(device);
}

void MainWindow::OnChannelSettingsRequested(std::shared_ptr<Device> device, int channel)
{
    ShowPage(mSettingPage);
    if (mSettingHooks != nullptr)
        mSettingHooks->SelectChannel(device, channel);
}

void MainWindow::OnDownloadsQueued()
{
    ShowPage(mDownloadPage);
}

void MainWindow::OnDownloadClicked(JButton*)
{
    ShowPage(mDownloadPage);
}

void MainWindow::OnDeviceManageClicked(JButton*)
{
    ShowPage(mDeviceManagePage);
}

void MainWindow::OnSettingClicked(JButton*)
{
    mSettingWindow->Exec();
}

void MainWindow::OnTabChanged(int)
{
    if (mTabControl->CurrentPage() == mRecordPage && mRecordHooks != nullptr)
        mRecordHooks->OnActivated();
}
