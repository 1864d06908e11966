#include <app/shell/MainWindow.h>

#include <app/device/DeviceManager.h>
#include <app/services/AudioPlayer.h>
#include <app/services/BackupManager.h>
#include <app/services/DownloadManager.h>
#include <app/shell/CallPopupWindow.h>
#include <app/shell/LanguageApplier.h>
#include <app/shell/RecordPopupWindow.h>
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
#include <viewkit/JComboBox.h>
#include <viewkit/JImageButton.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTabControl.h>
#include <viewkit/JTrackBar.h>

#include <algorithm>

namespace {

// The speeds of the speed box, in its order.
constexpr float Speeds[] = {2.0f, 1.5f, 1.25f, 1.0f, 0.75f, 0.5f};
// The player's mixer runs from 0 to 128, its initial and full volume.
constexpr int FullVolume = 128;

JString MinutesAndSeconds(int seconds)
{
    return JString::Format("%02d:%02d", seconds / 60, seconds % 60);
}

JImageButton* MakeImageButton(JWidget* parent, const JRect& rect, const JImage& image)
{
    auto* button = new JImageButton(parent);
    button->SetGeometry(rect);
    button->SetImageNormal(image);
    return button;
}

JLabel* MakeLabel(JWidget* parent, const JRect& rect, const char* text)
{
    auto* label = new JLabel(parent);
    label->SetGeometry(rect);
    label->SetText(text);
    return label;
}

JTrackBar* MakeTrackBar(JWidget* parent, const JRect& rect, int value)
{
    auto* bar = new JTrackBar(parent);
    bar->SetGeometry(rect);
    bar->SetMainLineSize(4);
    bar->SetButtonSize({14, 14});
    bar->SetMinimum(0);
    bar->SetMaximum(100);
    bar->SetValue1(value);
    return bar;
}

} // namespace

MainWindow::MainWindow(JWidget* parent, MainWindowPages pages) : JWindow(parent), mPages(std::move(pages))
{
    SetGeometry({100, 100, 1123, 759});
    CenterToScreen();
    SetCaptionHeight(50);
    SetSystemButtonSize({45, 50});

    mSettingWindow = new SettingWindow(this);
    mSettingWindow->mName = "SettingWindow";

    BuildPlayerPanel();

    mSettingPage = MakePage(mPages.MakeSettingPage, "SettingPage");
    mDeviceManagePage = MakePage(mPages.MakeDeviceManagePage, "DeviceManagePage");
    if (mPages.ConnectDeviceSettingsRequested)
        mPages.ConnectDeviceSettingsRequested(mDeviceManagePage, this);

    mTabControl = new JTabControl(this);
    mTabControl->mName = "TabControl";
    mTabControl->SetDock(JDockFill);
    mTabControl->SetTabBarDock(JDockLeft);
    mTabControl->SetTabBarSize({120, 90});

    mMonitorPage = MakePage(mPages.MakeMonitorPage, "MonitorPage");
    AddPage(mMonitorPage);
    mRecordPage = MakePage(mPages.MakeRecordPage, "RecordPage");
    AddPage(mRecordPage);
    mTabControl->mSelectedIndexChanged.Connect(this, &MainWindow::OnTabChanged);
    AddPage(MakePage(mPages.MakeUserPage, "UserPage"));
    AddPage(mSettingPage);
    AddPage(MakePage(mPages.MakeContactsPage, "ContactsPage"));
    AddPage(MakePage(mPages.MakeBackupsPage, "BackupsPage"));
    AddPage(mDeviceManagePage);
    mDownloadPage = MakePage(mPages.MakeDownloadPage, "DownloadPage");
    AddPage(mDownloadPage);

    if (mPages.ConnectChannelSettingsRequested)
        mPages.ConnectChannelSettingsRequested(mMonitorPage, this);
    if (mPages.ConnectDownloadsQueued)
        mPages.ConnectDownloadsQueued(mRecordPage, this);

    DeviceManager& registry = DeviceManager::Instance();
    registry.DeviceRegistered.Connect(this, &MainWindow::OnDeviceRegistered);
    registry.DeviceUnregistered.Connect(this, &MainWindow::OnDeviceUnregistered);
    std::vector<std::shared_ptr<Device>> devices;
    {
        std::lock_guard lock(registry.DevicesMutex);
        devices = registry.Devices;
    }
    for (const auto& device : devices)
        OnDeviceRegistered(device.get());

    BuildTopBar();

    Skin::Instance()->Changed.Connect(this, &MainWindow::OnSkinChanged);
    Language::Instance()->Changed.Connect(this, &MainWindow::OnLanguageChanged);

    AudioPlayer* player = AudioPlayer::Instance();
    player->FetchPercentChanged.Connect(this, &MainWindow::OnFetchPercentChanged);
    player->ReadPercentChanged.Connect(this, &MainWindow::OnReadPercentChanged);
    player->PlayStateChanged.Connect(this, &MainWindow::OnPlayStateChanged);
    player->PlayPositionChanged.Connect(this, &MainWindow::OnPlayPositionChanged);
    player->DurationChanged.Connect(this, &MainWindow::OnDurationChanged);
    player->OutputFailed.Connect(this, &MainWindow::OnSoundOutputFailed);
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
    mPopupStates.clear();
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

void MainWindow::BuildPlayerPanel()
{
    mPlayerPanel = new JWidget(this);
    mPlayerPanel->mName = "PlayerPanel";
    mPlayerPanel->SetDock(JDockBottom);
    mPlayerPanel->SetGeometry({0, 0, 0, 69});
    mPlayerPanel->SetBorder({1, 0, 0, 0});

    mPlayButton = MakeImageButton(mPlayerPanel, {95, 10, 144, 59}, Resources::PlayButton);
    mPlayButton->SetRadius(25);
    mPlayButton->mClicked.Connect(this, &MainWindow::OnPlayClicked);
    mPreviousButton = MakeImageButton(mPlayerPanel, {23, 16, 60, 53}, Resources::PrevButton);
    mPreviousButton->SetRadius(19);
    mPreviousButton->mClicked.Connect(this, &MainWindow::OnPreviousClicked);
    mNextButton = MakeImageButton(mPlayerPanel, {180, 16, 217, 53}, Resources::NextButton);
    mNextButton->SetRadius(19);
    mNextButton->mClicked.Connect(this, &MainWindow::OnNextClicked);
    mVolumeButton = MakeImageButton(mPlayerPanel, {820, 26, 837, 44}, Resources::Vocal);

    mPositionTrackBar = MakeTrackBar(mPlayerPanel, {300, 22, 669, 47}, 0);
    // Only the operator's moves seek: the handle also follows the player's
    // own progress, which must not seek.
    mPositionTrackBar->mValue1Committed.Connect(this, &MainWindow::OnPositionCommitted);
    mVolumeTrackBar = MakeTrackBar(mPlayerPanel, {850, 22, 969, 47}, 100);
    mVolumeTrackBar->mValue1Changed.Connect(this, &MainWindow::OnVolumeChanged);

    mPositionLabel = MakeLabel(mPlayerPanel, {250, 22, 289, 47}, "00:00");
    mDurationLabel = MakeLabel(mPlayerPanel, {680, 22, 719, 47}, "00:00");
    mVolumeLabel = MakeLabel(mPlayerPanel, {980, 22, 1019, 47}, "100%");

    mSpeedComboBox = new JComboBox(mPlayerPanel);
    mSpeedComboBox->SetGeometry({730, 22, 799, 47});
    mSpeedComboBox->SetBorder({1, 1, 1, 1});
    for (const char* speed : {"2.0x", "1.5x", "1.25x", "1.0x", "0.75x", "0.5x"})
        mSpeedComboBox->AddItem(speed);
    mSpeedComboBox->SetSelectedIndex(3);
    mSpeedComboBox->mSelectedIndexChanged.Connect(this, &MainWindow::OnSpeedChanged);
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
    mPlayerPanel->SetBorderColor(skin->BorderColor);
    // The logo stands where the caption draws the title, which the system
    // shows too: the logo's back hides the caption's copy.
    mLogoButton->SetBackColor(skin->AccentColor);
    for (JImageButton* button : {mPlayButton, mPreviousButton, mNextButton}) {
        button->SetBackColor(skin->AccentColor);
        button->SetBackColorHovering(skin->HoverColor);
        button->SetBackColorPressed(skin->PressedColor);
    }
}

void MainWindow::OnLanguageChanged()
{
    LanguageApplier::Apply(this);
}

void MainWindow::OnDeviceSettingsRequested(int device)
{
    ShowPage(mSettingPage);
    if (mPages.SelectDevice)
        mPages.SelectDevice(mSettingPage, device);
}

void MainWindow::OnChannelSettingsRequested(int device, int channel)
{
    ShowPage(mSettingPage);
    if (mPages.SelectChannel)
        mPages.SelectChannel(mSettingPage, device, channel);
}

void MainWindow::OnDownloadsQueued()
{
    ShowPage(mDownloadPage);
}

void MainWindow::OnPlayClicked(JButton*)
{
    AudioPlayer::Instance()->PauseResume();
}

void MainWindow::OnPreviousClicked(JButton*)
{
    if (mPages.PlayPreviousRecord)
        mPages.PlayPreviousRecord(mRecordPage);
}

void MainWindow::OnNextClicked(JButton*)
{
    if (mPages.PlayNextRecord)
        mPages.PlayNextRecord(mRecordPage);
}

void MainWindow::OnPositionCommitted(int percent)
{
    AudioPlayer::Instance()->Seek(percent);
}

void MainWindow::OnVolumeChanged(int volume)
{
    AudioPlayer* player = AudioPlayer::Instance();
    mVolumeLabel->SetText(JString::Format("%d%%", volume));
    if (volume == 0)
        mVolumeButton->SetImageNormal(Resources::Mute);
    else if (player->Volume == 0)
        mVolumeButton->SetImageNormal(Resources::Vocal);
    player->Volume = volume * FullVolume / 100;
}

void MainWindow::OnSpeedChanged(int index)
{
    if (index >= 0 && index < int(std::size(Speeds)))
        AudioPlayer::Instance()->SetSpeed(Speeds[index]);
}

void MainWindow::OnPlayStateChanged(bool playing)
{
    mPlayButton->SetImageNormal(playing ? Resources::PauseButton : Resources::PlayButton);
}

void MainWindow::OnSoundOutputFailed(JString reason)
{
    JString text = Language::Instance()->TranslateWord("NoSoundOutput");
    text.Replace(JString("%s"), reason);
    TipWindow::Show(this, false, text);
}

void MainWindow::OnFetchPercentChanged(int percent)
{
    mPositionTrackBar->SetValue2(percent);
}

void MainWindow::OnReadPercentChanged(int percent)
{
    mPositionTrackBar->SetValue1(percent);
}

void MainWindow::OnPlayPositionChanged(int seconds)
{
    mPositionLabel->SetText(MinutesAndSeconds(seconds));
}

void MainWindow::OnDurationChanged(int seconds)
{
    mDurationLabel->SetText(MinutesAndSeconds(seconds));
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
    if (mTabControl->CurrentPage() == mRecordPage && mPages.ActivateRecordPage)
        mPages.ActivateRecordPage(mRecordPage);
}

const PopupChannelState* MainWindow::PopupStates(const Device* device) const
{
    auto entry = mPopupStates.find(device);
    return entry != mPopupStates.end() ? entry->second.data() : nullptr;
}

void MainWindow::OnDeviceRegistered(Device* device)
{
    const std::shared_ptr<Device> held = DeviceManager::Instance().Registered(device);
    if (!held)
        return;
    auto [entry, created] = mPopupStates.try_emplace(device);
    const int channels = std::min(device->LoginAccessCopy().Channels, MaxChannels);
    {
        std::lock_guard lock(device->Status.Mutex);
        for (int channel = 0; channel < channels; ++channel) {
            const ChannelStatusData& status = device->Status.ChannelStatus[channel];
            entry->second[size_t(channel)] = {status.State, status.Ring, false};
        }
    }
    // A device's signals are connected once, however often it is announced.
    if (!created)
        return;
    device->ChannelStatusChanged.Connect(this, &MainWindow::OnChannelStatusChanged);
    device->RecordCompleted.Connect(this, &MainWindow::OnRecordCompleted);
}

void MainWindow::OnDeviceUnregistered(int)
{
    std::erase_if(mPopupStates,
                  [](const auto& entry) { return !DeviceManager::Instance().Registered(entry.first); });
}

void MainWindow::OnChannelStatusChanged(Device* device)
{
    const std::shared_ptr<Device> held = DeviceManager::Instance().Registered(device);
    auto entry = mPopupStates.find(device);
    if (!held || entry == mPopupStates.end())
        return;
    const Device::LoginAccess access = device->LoginAccessCopy();
    const int channels = std::min(access.Channels, MaxChannels);
    std::array<ChannelStatusData, MaxChannels> statuses;
    {
        std::lock_guard lock(device->Status.Mutex);
        std::copy_n(device->Status.ChannelStatus, channels, statuses.begin());
    }
    const SoftwareSettings& settings = *SoftwareSettings::Instance();
    auto isKnown = [](const JString& number) {
        ContactItem contact;
        return ContactManager::Instance()->FindContact(number, contact);
    };
    for (int channel = 0; channel < channels; ++channel) {
        const ChannelStatusData& status = statuses[size_t(channel)];
        const CallPopupKind kind = DecideCallPopup(entry->second[size_t(channel)], status, settings,
                                                   access.MaySeeChannel(channel), isKnown);
        if (kind != CallPopupKind::None)
            CallPopupWindow::Show(this, status.PhoneNumber, kind == CallPopupKind::Outgoing,
                                  settings.StatusPopupLocation, settings.StatusPopupTime);
    }
}

void MainWindow::OnRecordCompleted(Device* device, RecordItem record)
{
    const SoftwareSettings& settings = *SoftwareSettings::Instance();
    if (!settings.NotesPopup || record.Type == RecordItem::MissedCallType)
        return;
    const std::shared_ptr<Device> held = DeviceManager::Instance().Registered(device);
    if (!held || !device->LoginAccessCopy().MaySeeChannel(record.Channel - 1))
        return;
    RecordPopupWindow::Show(this, device->ID, record, settings.NotesPopupLocation, settings.NotesPopupTime);
}
