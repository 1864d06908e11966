/*
 * Shows the identity, connection parameters, connection state, running indicators and newest
 * firmware of the device in view, and turns the page's buttons into requests. Fill and Clear both
 * run the same four display steps, with the device or with null, so a page without a device goes
 * through the same code as one with a device. The device's signals come in through FollowDevice;
 * handlers for queued signals look the device up again through DeviceManager, and the others act
 * only when the device is CurrentDevice. Login, save and upgrade build a SettingJob whose steps
 * run on the device, and hand it to RunJob. The login button's word is kept in mLoginWord between
 * updates so that a language change can translate it again.
 */
#include <app/pages/settings/DeviceInfoPage.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/device/DeviceManager.h>
#include <app/pages/settings/SettingJob.h>
#include <app/shell/FileDialog.h>
#include <app/shell/ParseWholeNumber.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>
#include <app/shell/VersionText.h>

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JItemList.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <algorithm>
#include <memory>

namespace {

// Colour of the indicators and the connected state when they are good; bad ones use the skin's
// error colour.
constexpr JColor Good = 0xFF32E632;
// A port is valid from 1 to 65535, so "0", "70000" or an empty box is refused.
constexpr int LowestPort = 1;
constexpr int HighestPort = 65535;

SettingPageBase::Row Caption(const char* name, JRect rect)
{
    using Base = SettingPageBase;
    return {.kind = Base::Caption, .name = name, .rect = rect};
}

// A value row is a caption row with no name and with a slot, so the page can find the label later
// by that slot and set its text.
SettingPageBase::Row Value(JRect rect, int slot)
{
    using Base = SettingPageBase;
    return {.kind = Base::Caption, .rect = rect, .slot = slot};
}

// Up to the check boxes; the change list and the buttons follow.
JVector<SettingPageBase::Row> DeviceInfoFieldRows()
{
    using Page = DeviceInfoPage;
    using Base = SettingPageBase;
    // Captions are 100 pixels wide and their values start just right of them: Label1 ends at x 119
    // and StateValue starts at x 140. The connection captions are indented to x 40, and their
    // boxes start at x 140.
    return {
        Caption("Label1", {20, 50, 119, 75}),
        Caption("Label2", {20, 80, 119, 105}),
        Caption("Label4", {20, 110, 119, 135}),
        Caption("Label5", {20, 140, 119, 165}),
        Caption("Label6", {20, 170, 119, 195}),
        Caption("Label7", {350, 50, 449, 75}),
        Caption("Label8", {350, 80, 449, 105}),
        Caption("Label9", {350, 110, 449, 135}),
        Caption("Label10", {350, 140, 449, 165}),
        Caption("Label11", {350, 170, 449, 195}),
        Caption("Label12", {350, 200, 449, 225}),
        Caption("Label13", {40, 200, 139, 225}),
        Caption("Label14", {40, 230, 139, 255}),
        Caption("Label15", {40, 260, 139, 285}),
        Caption("Label16", {40, 290, 139, 315}),
        Value({140, 50, 339, 75}, Page::StateValue),
        Value({140, 80, 239, 105}, Page::StorageValue),
        Value({140, 110, 239, 135}, Page::ClockValue),
        Value({140, 140, 239, 165}, Page::LineValue),
        Value({450, 110, 649, 135}, Page::ModelValue),
        Value({450, 140, 649, 165}, Page::ChannelsValue),
        Value({450, 170, 649, 195}, Page::VersionValue),
        Value({450, 200, 649, 225}, Page::LatestVersionValue),
        {.kind = Base::TextBox, .rect = {450, 50, 619, 75}, .slot = Page::NameBox},
        {.kind = Base::ReadOnlyBox, .rect = {450, 80, 619, 105}, .slot = Page::IdBox},
        {.kind = Base::TextBox, .rect = {140, 200, 259, 225}, .slot = Page::AddressBox},
        {.kind = Base::TextBox, .rect = {140, 230, 259, 255}, .slot = Page::PortBox},
        {.kind = Base::TextBox, .rect = {140, 260, 259, 285}, .slot = Page::UserNameBox},
        {.kind = Base::TextBox, .rect = {140, 290, 259, 315}, .slot = Page::PasswordBox},
        {.kind = Base::CheckBox,
         .name = "SavePasswordCheckBox",
         .rect = {40, 320, 139, 345},
         .slot = Page::SavePasswordCheck},
        {.kind = Base::CheckBox,
         .name = "AutoLoginCheckBox",
         .rect = {150, 320, 249, 345},
         .slot = Page::AutoLoginCheck},
    };
}

JVector<SettingPageBase::Row> DeviceInfoButtonRows()
{
    using Page = DeviceInfoPage;
    using Base = SettingPageBase;
    // The upgrade buttons share y 320 with the check boxes. Login and Save sit below them, and the
    // drop reason goes under everything else.
    return {
        {.kind = Base::Button,
         .name = "OnlineUpgradeButton",
         .rect = {350, 320, 469, 345},
         .slot = Page::OnlineUpgrade},
        {.kind = Base::Button,
         .name = "ManualUpgradeButton",
         .rect = {500, 320, 619, 345},
         .slot = Page::ManualUpgrade},
        {.kind = Base::Button, .name = "LoginButton", .rect = {140, 360, 259, 394}, .slot = Page::Login},
        {.kind = Base::Button, .name = "SaveButton", .rect = {350, 360, 469, 394}, .slot = Page::Save},
        // As wide as a section gets, as the read note beside the title.
        Value({20, 396, 1199, 417}, Page::DropReasonValue),
    };
}

// The words the page shows by state, each translated where it is named.
JString Translated(DeviceInfoPage::Word word)
{
    using Page = DeviceInfoPage;
    const Language* language = Language::Instance();
    // Login and Logout name the button; the other words name states and indicators.
    switch (word) {
    case Page::Word::Login:
        return language->TranslateWord("Login");
    case Page::Word::Logout:
        return language->TranslateWord("Logout");
    case Page::Word::Disconnected:
        return language->TranslateWord("Disconnected");
    case Page::Word::Connecting:
        return language->TranslateWord("Connecting");
    case Page::Word::Connected:
        return language->TranslateWord("Connected");
    case Page::Word::Normal:
        return language->TranslateWord("Normal");
    case Page::Word::Abnormal:
        return language->TranslateWord("Abnormal");
    }
    // Reached only for a value outside the enum; the label then shows nothing.
    return {};
}

void ShowWord(JLabel* label, DeviceInfoPage::Word word, JColor color)
{
    label->SetText(Translated(word));
    label->SetForeColor(color);
}

// Whether a lost line of the device has its lost-line warning on.
bool LostLineWarned(const Device& device)
{
    // Channels past MaxChannels are not read, even when the device reports more.
    const int channels = std::min(device.Channels, MaxChannels);
    JVector<int> lost;
    {
        std::lock_guard lock(device.Status.Mutex);
        for (int channel = 0; channel < channels; ++channel) {
            // A channel counts as lost when its status state is 0.
            if (device.Status.ChannelStatus[channel].State == 0)
                lost.Append(channel);
        }
    }
    // The settings are copied apart from the status: the two locks never meet.
    return std::any_of(lost.begin(), lost.end(), [&device](int channel) {
        // Any single lost channel with its warning on makes the whole line indicator abnormal.
        return device.ChannelSettingCopy(channel).EnableLostWarning;
    });
}

} // namespace

DeviceInfoPage::DeviceInfoPage(JWidget* parent)
    : SettingPageBase(parent, "DeviceInfoPage", PageHeight, InEveryState)
{
    // The change list is created between the two row sets. It fills the gap at x 350 from y 230,
    // below the latest version value (which ends at y 225), down to y 315, above the upgrade
    // buttons at y 320.
    AddRows(DeviceInfoFieldRows());
    mChangeList = new JItemList(this);
    mChangeList->SetGeometry({350, 230, 619, 315});
    mChangeList->SetBorder(Skin::ThinBorder);
    // The list only shows the firmware's changes, so items cannot be selected.
    mChangeList->SetCanSelectItem(false);
    AddRows(DeviceInfoButtonRows());
    // The port box takes digits only, and the password box hides what is typed.
    Box(PortBox)->SetType(JTextBox::TypeDigits);
    Box(PasswordBox)->SetType(JTextBox::TypePassword);

    Check(AutoLoginCheck)->mToggled.Connect(this, &DeviceInfoPage::OnAutoLoginToggled);
    ButtonAt(Login)->mClicked.Connect(this, &DeviceInfoPage::OnLoginButtonClicked);
    ButtonAt(Save)->mClicked.Connect(this, &DeviceInfoPage::OnSaveButtonClicked);
    ButtonAt(OnlineUpgrade)->mClicked.Connect(this, &DeviceInfoPage::OnOnlineUpgradeButtonClicked);
    ButtonAt(ManualUpgrade)->mClicked.Connect(this, &DeviceInfoPage::OnManualUpgradeButtonClicked);
    Language::Instance()->Changed.Connect(this, &DeviceInfoPage::OnLanguageChanged);
    // Sets the upgrade buttons once at start, before any device is shown.
    UpdateOnlineUpgradeState();
}

DeviceInfoPage::~DeviceInfoPage() = default;

void DeviceInfoPage::FollowDevice(Device& device)
{
    // Each of these four signals refreshes the running indicators. UpdateDeviceRunningStatus drops
    // signals from any device other than the current one.
    for (JSignal<Device*>* signal : {&device.DateTimeUpdated, &device.ChannelSettingUpdated,
                                     &device.DeviceStatusChanged, &device.ChannelStatusChanged})
        signal->Connect(this, &DeviceInfoPage::UpdateDeviceRunningStatus);
    device.FirmwareVersionInfoChanged.Connect(this, &DeviceInfoPage::OnFirmwareVersionInfoChanged);
    // Every change of connect state comes here, but the handler acts only on LoginFailed.
    device.ConnectStateChanged.Connect(this, &DeviceInfoPage::OnDeviceLoginFailed);
    device.ConnectionDropped.Connect(this, &DeviceInfoPage::OnConnectionDropped);
}

void DeviceInfoPage::OnConnectionDropped(Device* device)
{
    // Queued: the device may have gone meanwhile, or been logged out.
    const std::shared_ptr<Device> registered = DeviceManager::Instance().Registered(device);
    // An unregistered device gets no tip at all.
    if (!registered)
        return;
    const JString reason = registered->DropReasonCopy();
    // An empty reason means there is nothing to report, so no tip appears.
    if (reason.IsEmpty())
        return;
    JString prefix = Language::Instance()->TranslateWord("ConnectionRenewed");
    // The translated text's "%s" becomes the device's name, and the reason follows the text.
    prefix.Replace(JString("%s"), registered->NameCopy());
    TipWindow::Show(this, false, prefix + reason);
    // The tip is shown for any device, but the section's labels change only for the one in view.
    if (registered == CurrentDevice())
        ShowDeviceConnectState(registered.get());
}

void DeviceInfoPage::OnDeviceLoginFailed(Device* device)
{
    // Queued: the device may have gone, or left the state, meanwhile.
    const std::shared_ptr<Device> registered = DeviceManager::Instance().Registered(device);
    if (!registered || registered->ConnectState != LoginFailed)
        return;
    const JList<JString> messages = registered->LoginMessagesCopy();
    // With no messages nothing is shown. Otherwise each message gets its own line with the same
    // prefix.
    if (messages.IsEmpty())
        return;
    JString prefix = Language::Instance()->TranslateWord("DeviceLoginFailed");
    prefix.Replace(JString("%s"), registered->NameCopy());
    JList<JString> texts;
    for (const JString& message : messages)
        texts.Append(prefix + message);
    TipWindow::ShowResult(this, false, texts);
}

void DeviceInfoPage::Fill(Device& device)
{
    // Fill and Clear run the same four steps in the same order; Clear passes null to each.
    ShowDeviceProperty(&device);
    ShowDeviceConnectParameter(&device);
    ShowDeviceConnectState(&device);
    UpdateDeviceRunningStatus(&device);
}

void DeviceInfoPage::Clear()
{
    ShowDeviceProperty(nullptr);
    ShowDeviceConnectParameter(nullptr);
    ShowDeviceConnectState(nullptr);
    UpdateDeviceRunningStatus(nullptr);
}

void DeviceInfoPage::OnLanguageChanged()
{
    Show();
}

void DeviceInfoPage::ShowDeviceProperty(Device* device)
{
    // With a null device every field is emptied. The name comes from the login settings, not from
    // the device's properties.
    Box(IdBox)->SetText(device ? device->ID : JString());
    Label(ModelValue)->SetText(device ? device->DisplayModel : JString());
    Label(ChannelsValue)->SetText(device ? JString::Format("%d", device->Channels) : JString());
    Label(VersionValue)->SetText(device ? device->VersionCopy() : JString());
    Box(NameBox)->SetText(device ? device->LoginSettingsCopy().Name : JString());
    ShowFirmwareVersionInfo(device);
}

void DeviceInfoPage::ShowDeviceConnectParameter(Device* device)
{
    JCheckBox* savePassword = Check(SavePasswordCheck);
    JCheckBox* autoLogin = Check(AutoLoginCheck);
    const int boxes[] = {AddressBox, PortBox, UserNameBox, PasswordBox};
    if (!device) {
        for (int box : boxes) {
            Box(box)->SetText(JString());
            // Boxes are emptied and disabled, so nothing can be typed while no device is shown.
            Box(box)->SetEnabled(false);
        }
        // Unchecking auto login frees save password: disable both after.
        autoLogin->SetChecked(false);
        savePassword->SetChecked(false);
        autoLogin->SetEnabled(false);
        savePassword->SetEnabled(false);
        return;
    }
    const Device::LoginSettings settings = device->LoginSettingsCopy();
    Box(AddressBox)->SetText(settings.Address);
    Box(PortBox)->SetText(JString::Format("%d", settings.Port));
    Box(UserNameBox)->SetText(settings.UserName);
    Box(PasswordBox)->SetText(settings.Password);
    savePassword->SetChecked(settings.SavePassword);
    autoLogin->SetChecked(settings.AutoLogin);
    // Save password can be changed only while auto login is off, as in OnAutoLoginToggled.
    savePassword->SetEnabled(!autoLogin->Checked());
    autoLogin->SetEnabled(true);
    const DeviceConnectState state = device->ConnectState;
    // Connection parameters can be edited only while the device is Disconnected or has
    // LoginFailed, because login reads them. While it is connecting or connected they are locked.
    for (int box : boxes)
        Box(box)->SetEnabled(state == Disconnected || state == LoginFailed);
}

void DeviceInfoPage::OnAutoLoginToggled(bool checked)
{
    JCheckBox* savePassword = Check(SavePasswordCheck);
    // Auto login needs the password kept, so checking it forces save password on and locks it.
    // Unchecking leaves save password checked but lets it change again.
    if (checked)
        savePassword->SetChecked(true);
    savePassword->SetEnabled(!checked);
}

void DeviceInfoPage::ShowDeviceConnectState(Device* device)
{
    JLabel* state = Label(StateValue);
    JLabel* reason = Label(DropReasonValue);
    if (device) {
        // The login button's word and the state's, by state; a failed
        // login shows the device's own text instead.
        struct Shown
        {
            Word button;
            Word state;
            bool good;
        };
        // Table is indexed directly by the connect state, so ConnectState must be one of the four
        // states these rows cover, in their order. The fourth row, for LoginFailed, shows Login on
        // the button.
        static constexpr Shown Table[] = {
            {Word::Login, Word::Disconnected, false},
            {Word::Logout, Word::Connecting, false},
            {Word::Logout, Word::Connected, true},
            {Word::Login, Word::Disconnected, false},
        };
        const DeviceConnectState now = device->ConnectState;
        const Shown& shown = Table[now];
        mLoginWord = shown.button;
        if (now == LoginFailed) {
            // A later request may have emptied the messages: then nothing shows.
            const JList<JString> messages = device->LoginMessagesCopy();
            // The first message stands in for the state word, in the error colour from row four.
            state->SetText(messages.IsEmpty() ? JString() : messages[0]);
        } else {
            state->SetText(Translated(shown.state));
        }
        state->SetForeColor(shown.good ? Good : Skin::Instance()->ErrorColor);
        // Why the client keeps logging in again, while it does: longer than
        // the state's field holds.
        reason->SetText(now == Connecting || now == Connected ? device->DropReasonCopy() : JString());
        reason->SetForeColor(Skin::Instance()->ErrorColor);
    } else {
        state->SetText(JString());
        reason->SetText(JString());
    }
    // Without a device the button keeps its word, in the language shown.
    ButtonAt(Login)->SetText(Translated(mLoginWord));
    // The connect state decides whether the upgrade buttons are enabled, so they are updated after
    // every state change.
    UpdateOnlineUpgradeState();
}

bool DeviceInfoPage::NewerFirmware() const
{
    const std::shared_ptr<Device> device = CurrentDevice();
    // CurrentDevice is locked once here. The button turns on only when IsNewerVersion finds the
    // latest published version newer than the one on the device.
    return device && IsNewerVersion(device->LatestFirmwareCopy().Version, device->VersionCopy());
}

void DeviceInfoPage::UpdateOnlineUpgradeState()
{
    // Online upgrade needs the device online and a newer version. Manual upgrade needs only the
    // device online, because the operator picks the file.
    ButtonAt(OnlineUpgrade)->SetEnabled(Online() && NewerFirmware());
    ButtonAt(ManualUpgrade)->SetEnabled(Online());
}

void DeviceInfoPage::ShowFirmwareVersionInfo(Device* device)
{
    const FirmwareVersionInfo firmware = device ? device->LatestFirmwareCopy() : FirmwareVersionInfo();
    // An empty version, or no device, shows "-" and an empty change list.
    if (firmware.Version.IsEmpty()) {
        Label(LatestVersionValue)->SetText("-");
        mChangeList->SetItems({});
    } else {
        Label(LatestVersionValue)->SetText(firmware.Version);
        const bool chinese = Language::Instance()->CurrentLanguage == Language::SimplifiedChinese;
        // Only simplified Chinese gets the Chinese change list; every other language gets the
        // English one.
        mChangeList->SetItems(chinese ? firmware.UpdatesChinese : firmware.UpdatesEnglish);
    }
    // A newly published version can enable the online upgrade button, so the buttons are updated
    // after each change.
    UpdateOnlineUpgradeState();
}

void DeviceInfoPage::OnFirmwareVersionInfoChanged(Device* device)
{
    if (device == CurrentDevice().get())
        ShowFirmwareVersionInfo(device);
}

void DeviceInfoPage::UpdateDeviceRunningStatus(Device* device)
{
    // Signals from devices not in view are dropped. A null device gets through only when there is
    // no current device, and then Online is false.
    if (device != CurrentDevice().get())
        return;
    JLabel* storage = Label(StorageValue);
    JLabel* clock = Label(ClockValue);
    JLabel* line = Label(LineValue);
    // While the device is offline all three indicators are empty, not abnormal.
    if (!Online()) {
        for (JLabel* label : {storage, clock, line})
            label->SetText(JString());
        return;
    }
    uint8_t storageStatus = 0;
    {
        // The storage status is copied under the status mutex, and the labels are set after the
        // lock is released.
        std::lock_guard lock(device->Status.Mutex);
        storageStatus = device->Status.StorageStatus;
    }
    // A storage status other than 0 or 1 leaves the label as it was.
    if (storageStatus == 0)
        ShowWord(storage, Word::Abnormal, Skin::Instance()->ErrorColor);
    else if (storageStatus == 1)
        ShowWord(storage, Word::Normal, Good);
    // Any clock deviation marks the clock abnormal.
    if (device->ClockCopy().Deviation)
        ShowWord(clock, Word::Abnormal, Skin::Instance()->ErrorColor);
    else
        ShowWord(clock, Word::Normal, Good);
    if (LostLineWarned(*device))
        ShowWord(line, Word::Abnormal, Skin::Instance()->ErrorColor);
    else
        ShowWord(line, Word::Normal, Good);
}

bool DeviceInfoPage::ReadPort(int& port)
{
    // The box allows digits only, but it can still be empty or too long for int32_t. In those
    // cases value is empty, and the port is refused.
    const std::optional<int32_t> value = ParseWholeNumber(Box(PortBox)->Text());
    if (!value || *value < LowestPort || *value > HighestPort)
        return Refuse("Label14", Box(PortBox));
    port = *value;
    return true;
}

void DeviceInfoPage::OnLoginButtonClicked(JButton*)
{
    // Held once: the page holds its device weakly, and a second lock may
    // find it gone.
    const std::shared_ptr<Device> current = CurrentDevice();
    if (!current)
        return;
    const DeviceConnectState state = current->ConnectState;
    SettingJob job;
    // While the device is connecting or connected the button logs out, so it matches the Logout
    // word the table gives for those states.
    if (state == Connecting || state == Connected) {
        job.Then([](Device& device) {
            device.LogoutImpl();
            return true;
        });
        (void)RunJob(job, false);
        return;
    }
    // Starts from the device's stored settings, so the name and the check boxes keep their saved
    // values. Only the address, port, user name and password come from the boxes.
    Device::LoginSettings settings = current->LoginSettingsCopy();
    if (!ReadPort(settings.Port))
        return;
    settings.Address = Box(AddressBox)->Text();
    settings.UserName = Box(UserNameBox)->Text();
    settings.Password = Box(PasswordBox)->Text();
    // The connection thread reads these under the request mutex, so they
    // are written by the job that asks it to log in.
    job.Then([settings](Device& device) {
        device.SetLoginSettings(settings);
        device.LoginImpl();
        return true;
    });
    (void)RunJob(job, false);
}

void DeviceInfoPage::OnSaveButtonClicked(JButton*)
{
    if (!CurrentDevice())
        return;
    // Unlike login, the settings start empty, and every field that is saved is read from the page.
    Device::LoginSettings settings;
    if (!ReadPort(settings.Port))
        return;
    settings.Name = Box(NameBox)->Text();
    settings.Address = Box(AddressBox)->Text();
    settings.UserName = Box(UserNameBox)->Text();
    settings.Password = Box(PasswordBox)->Text();
    settings.AutoLogin = Check(AutoLoginCheck)->Checked();
    settings.SavePassword = Check(SavePasswordCheck)->Checked();
    // The failure text is translated here, on the page's side, and the job carries it.
    const JString failed = Language::Instance()->TranslateWord("DeviceInfoNotSaved");
    SettingJob job;
    job.Then([settings, failed](Device& device) {
        // The previous settings are kept so that a failed Save can put them back.
        const Device::LoginSettings saved = device.LoginSettingsCopy();
        device.SetLoginSettings(settings);
        if (device.Save())
            return true;
        // What could not be saved is not kept: the next login and the name
        // shown stay those on disk.
        device.SetLoginSettings(saved);
        JList<JString> messages;
        messages.Append(failed);
        // The failure text becomes the device's operation message for the job to report; the job
        // returns false.
        device.SetOperationMessages(messages);
        return false;
    });
    // Nothing on the screen changes: the tip tells that it was saved.
    (void)RunJob(job, true);
}

void DeviceInfoPage::OnOnlineUpgradeButtonClicked(JButton*)
{
    // The same test that enables the button is checked again here, because the device may have
    // changed since.
    if (!Online() || !NewerFirmware())
        return;
    // NOTE: the buttons keep following the device's state: its reboot ends
    // the connection, which disables them; a device that stays connected
    // may be upgraded again.
    (void)RunJob(SettingJob().Then(&Device::OnlineUpgradeImpl).Then(&Device::RebootImpl), true);
}

void DeviceInfoPage::OnManualUpgradeButtonClicked(JButton*)
{
    if (!Online())
        return;
    const Language* language = Language::Instance();
    const JVector<FileDialog::Filter> filters = {{language->TranslateWord("FirmwareFiles"), "*.bin"},
                                                 {language->TranslateWord("AllFiles"), "*"}};
    // The token is taken before the dialog opens and checked after it closes.
    const std::weak_ptr<const void> alive = SlotToken();
    const JString path = FileDialog::OpenFile(language->TranslateWord("SelectFirmwareFile"),
                                              FileDialog::HomeFolder(), filters);
    // The page, or its device, may have gone while the dialog was open.
    if (alive.expired() || path.IsEmpty() || !Online())
        return;
    SettingJob job;
    // The chosen path is copied into the job, and the manual upgrade's result is returned as the
    // step's result before the reboot step.
    job.Then([path](Device& device) { return device.ManualUpgradeImpl(path); }).Then(&Device::RebootImpl);
    // As the online upgrade: the buttons follow the device's state.
    (void)RunJob(job, true);
}
