#include "SettingPageSession.h"

#include <app/common/Language.h>
#include <app/device/DeviceJson.h>
#include <app/device/PasswordProtection.h>
#include <app/device/WebDevice.h>
#include <app/pages/settings/DeviceInfoPage.h>
#include <app/shell/DeviceTabBar.h>

#include "recorder/RecorderErrors.h"
#include "shell/ReleaseServer.h"
#include "shell/ScriptedFileDialog.h"

#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JItemList.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

// The device information section: identity, connection parameters and
// state, running status, firmware, and its log-in, save and upgrades.
namespace {

using Page = DeviceInfoPage;

constexpr JColor Red = 0xFFFF0000;
constexpr JColor Green = 0xFF32E632;

class DeviceInfoPageTest : public SettingPageSession
{
protected:
    void SetUp() override
    {
        SettingPageSession::SetUp();
        // No firmware check unless a test starts a release server.
        setenv("PARLON_UPDATE_SERVER_URL", "https://127.0.0.1:1", 1);
        unsetenv("PARLON_UPDATE_CA_BUNDLE");
    }

    Page* Info() const { return Find<Page>(); }
    std::string Text(int slot) const
    {
        if (auto* box = dynamic_cast<JTextBox*>(Info()->SlotWidget(slot)))
            return box->Text().StdString();
        return Info()->Label(slot)->Text().StdString();
    }
    JColor Color(int slot) const { return Info()->Label(slot)->ForeColor(); }
    bool Enabled(int slot) const { return Info()->SlotWidget(slot)->Enabled(); }
    void Type(int slot, const std::string& text) const { Info()->Box(slot)->SetText(JString(text)); }
    void Click(int slot) const { Info()->ButtonAt(slot)->mClicked(Info()->ButtonAt(slot)); }
    std::string LoginWord() const { return Info()->ButtonAt(Page::Login)->Text().StdString(); }
    static size_t Count(const Recorder& recorder, const std::string& operation)
    {
        const std::vector<std::string> operations = recorder.Operations();
        return size_t(std::count(operations.begin(), operations.end(), operation));
    }
    static nlohmann::json InfoFile(const Recorder& recorder)
    {
        return nlohmann::json::parse(std::ifstream(recorder.device->Folder.StdString() + "/info.json"),
                                     nullptr, false);
    }
    // A recorder logged out, whose device knows no way to it yet.
    Recorder& Unreached(const std::string& suffix)
    {
        Recorder& recorder = AddRecorder(suffix, LoggedOut);
        std::lock_guard lock(recorder.device->Mutex);
        recorder.device->Address = "";
        recorder.device->Port = 0;
        recorder.device->UserName = "";
        recorder.device->Password = "";
        return recorder;
    }
    void TypeLogin(const Recorder& recorder, const std::string& password) const
    {
        Type(Page::AddressBox, "127.0.0.1");
        Type(Page::PortBox, std::to_string(recorder.server.Port()));
        Type(Page::UserNameBox, recorder.identity.UserName);
        Type(Page::PasswordBox, password);
    }
};

// The operator types where and how to log in: the state follows the device
// through every state, in its colour, and the button offers the way back.
TEST_F(DeviceInfoPageTest, LoginAndLogoutFollowTheState)
{
    Recorder& recorder = Unreached("A");
    Settle();
    EXPECT_EQ(Text(Page::StateValue), "Disconnected");
    EXPECT_EQ(Color(Page::StateValue), Red);
    EXPECT_EQ(LoginWord(), "Log in");
    EXPECT_TRUE(Enabled(Page::AddressBox));
    EXPECT_EQ(Text(Page::StorageValue), "");

    TypeLogin(recorder, "not the password");
    Click(Page::Login);
    ASSERT_TRUE(WaitForState(recorder, LoginFailed));
    // The login's job itself says nothing; the refusal says why, once the
    // state's signal has come.
    std::string tip;
    EXPECT_TRUE(PumpUntil([&] { return !(tip = TakeTip()).empty(); }));
    EXPECT_EQ(tip, std::string("Logging in to \"Recorder A\" failed: ") +
                       RecorderErrors::WrongUserNameOrPassword[0]);
    Settle();
    EXPECT_EQ(Text(Page::StateValue), RecorderErrors::WrongUserNameOrPassword[0]);
    EXPECT_EQ(Color(Page::StateValue), Red);
    EXPECT_EQ(LoginWord(), "Log in");
    EXPECT_TRUE(Enabled(Page::PasswordBox));

    // The recorder answers the next login late: the page shows it connecting.
    recorder.server.Delay("Login", std::chrono::milliseconds(1500), 1);
    Type(Page::PasswordBox, recorder.identity.Password);
    Click(Page::Login);
    ASSERT_TRUE(PumpUntil([&] { return Seen(Text(Page::StateValue), "Connecting"); }));
    EXPECT_EQ(Color(Page::StateValue), Red);
    EXPECT_EQ(LoginWord(), "Log out");
    EXPECT_FALSE(Enabled(Page::AddressBox));
    ASSERT_TRUE(WaitForState(recorder, Connected));
    Settle();
    EXPECT_EQ(TakeTip(), "");
    EXPECT_EQ(Text(Page::StateValue), "Connected");
    EXPECT_EQ(Color(Page::StateValue), Green);
    EXPECT_EQ(LoginWord(), "Log out");
    EXPECT_EQ(Text(Page::StorageValue), "Normal");
    EXPECT_EQ(Color(Page::StorageValue), Green);
    EXPECT_EQ(Text(Page::ClockValue), "Normal");
    EXPECT_EQ(Text(Page::VersionValue), recorder.identity.Version);
    EXPECT_EQ(Text(Page::IdBox), recorder.identity.ID);
    {
        std::lock_guard lock(recorder.device->Mutex);
        EXPECT_EQ(recorder.device->Port, recorder.server.Port());
        EXPECT_EQ(recorder.device->Password.StdString(), recorder.identity.Password);
    }

    Click(Page::Login);
    EXPECT_EQ(TakeTip(), "");
    Settle();
    EXPECT_EQ(recorder.device->ConnectState, Disconnected);
    EXPECT_EQ(Text(Page::StateValue), "Disconnected");
    EXPECT_EQ(LoginWord(), "Log in");
    EXPECT_EQ(Text(Page::StorageValue), "");
    EXPECT_TRUE(Enabled(Page::AddressBox));
}

// A login step whose answer arrives but cannot be used ends the attempts;
// the section says which answer it was, in red, until a login succeeds.
TEST_F(DeviceInfoPageTest, AnUnusableAnswerSaysWhyTheLoginFailed)
{
    Recorder& recorder = Unreached("A");
    recorder.server.Answer("GetDeviceInfo", 200, "{\"Version\":");
    TypeLogin(recorder, recorder.identity.Password);
    Click(Page::Login);
    ASSERT_TRUE(WaitForState(recorder, LoginFailed));
    Settle();
    EXPECT_EQ(Text(Page::StateValue), "The device's answer to GetDeviceInfo was not valid");
    EXPECT_EQ(Color(Page::StateValue), Red);
    EXPECT_EQ(LoginWord(), "Log in");

    recorder.server.ClearScript();
    Click(Page::Login);
    ASSERT_TRUE(WaitForState(recorder, Connected));
    Settle();
    EXPECT_EQ(Text(Page::StateValue), "Connected");
}

// A status message over its limit makes the client end the connection and
// log in again, as often as the recorder sends one: a tip names the device
// and says why, once; the state shows the state, and the reason shows whole
// below the buttons while it stands, until the operator logs out.
TEST_F(DeviceInfoPageTest, AStatusMessageBeyondItsLimitSaysWhyOnce)
{
    Recorder& recorder = AddRecorder("A");
    dynamic_cast<WebDevice&>(*recorder.device)
        .SetPauses({std::chrono::milliseconds(100), std::chrono::milliseconds(100)});
    Settle();
    ASSERT_EQ(Text(Page::StateValue), "Connected");
    std::string message = R"({"ChannelList":[]})";
    message.resize(DeviceJson::MaxAnswerBytes + 1, ' ');
    const std::string reason = "The device's status message was larger than " +
                               std::to_string(DeviceJson::MaxAnswerBytes) +
                               " bytes and was refused; the device logs in again";
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const size_t sockets = recorder.server.CountRequests("StatusMonitor");
        ASSERT_TRUE(recorder.server.WaitForSockets("StatusMonitor", 1, std::chrono::seconds(60)));
        ASSERT_EQ(recorder.server.PushStatus(message), 1u);
        ASSERT_TRUE(PumpUntil([&] {
            return recorder.server.CountRequests("StatusMonitor") > sockets &&
                   recorder.device->ConnectState == Connected;
        }));
        if (round == 1) {
            std::string tip;
            EXPECT_TRUE(PumpUntil([&] { return !(tip = TakeTip()).empty(); }));
            EXPECT_EQ(tip, "The connection to \"Recorder A\" was renewed: " + reason);
        }
        Settle();
        EXPECT_EQ(TakeTip(), "");
        EXPECT_EQ(Text(Page::StateValue), "Connected");
        EXPECT_EQ(Color(Page::StateValue), Green);
        EXPECT_EQ(Text(Page::DropReasonValue), reason);
        EXPECT_EQ(Color(Page::DropReasonValue), Red);
        EXPECT_EQ(LoginWord(), "Log out");
    }
    Click(Page::Login);
    ASSERT_TRUE(WaitForState(recorder, Disconnected));
    Settle();
    EXPECT_EQ(Text(Page::StateValue), "Disconnected");
    EXPECT_EQ(Text(Page::DropReasonValue), "");
}

// A port outside 1 to 65535 is refused before anything is sent or saved;
// the entries stay.
TEST_F(DeviceInfoPageTest, APortOutsideItsRangeIsRefused)
{
    Recorder& recorder = Unreached("A");
    const nlohmann::json saved = InfoFile(recorder);
    for (const std::string port : {"", "0", "65536", "99999999999999999999999"}) {
        SCOPED_TRACE(port);
        TypeLogin(recorder, recorder.identity.Password);
        Type(Page::PortBox, port);
        for (int button : {Page::Login, Page::Save}) {
            Click(button);
            EXPECT_EQ(TakeTip(), "Check the value of \"Port\"");
            EXPECT_EQ(Text(Page::PortBox), port);
        }
    }
    Settle();
    EXPECT_EQ(recorder.device->ConnectState, Disconnected);
    EXPECT_TRUE(recorder.Operations().empty());
    EXPECT_EQ(InfoFile(recorder), saved);
}

// Either end of the port's range is taken as it stands.
TEST_F(DeviceInfoPageTest, APortAtEitherEndOfItsRangeIsSaved)
{
    Recorder& recorder = Unreached("A");
    for (const int port : {1, 65535}) {
        SCOPED_TRACE(port);
        Type(Page::PortBox, std::to_string(port));
        Click(Page::Save);
        EXPECT_EQ(TakeTip(), "Operation succeeded");
        EXPECT_EQ(InfoFile(recorder)["Port"], port);
        EXPECT_EQ(recorder.device->LoginSettingsCopy().Port, port);
    }
}

// Saving writes the name, the parameters and both choices; the password is
// kept, sealed, only when the operator asked for it.
// A save changes nothing on the screen: its tip says that it worked.
TEST_F(DeviceInfoPageTest, SaveWritesTheFileWithThePasswordOnlyWhenAskedTo)
{
    Recorder& recorder = Unreached("A");
    const std::string file = recorder.device->Folder.StdString() + "/info.json";
    TypeLogin(recorder, recorder.identity.Password);
    Type(Page::NameBox, "Reception");
    for (bool savePassword : {true, false}) {
        SCOPED_TRACE(savePassword);
        Info()->Check(Page::SavePasswordCheck)->SetChecked(savePassword);
        Click(Page::Save);
        EXPECT_EQ(TakeTip(), "Operation succeeded");
        const nlohmann::json stored = InfoFile(recorder);
        EXPECT_EQ(stored["Name"], "Reception");
        EXPECT_EQ(stored["Address"], "127.0.0.1");
        EXPECT_EQ(stored["Port"], recorder.server.Port());
        EXPECT_EQ(stored["UserName"], recorder.identity.UserName);
        EXPECT_EQ(stored["SavePassword"], savePassword ? 1 : 0);
        EXPECT_EQ(stored["AutoLogin"], 0);
        const std::string password = stored["Password"];
        EXPECT_EQ(password.find(recorder.identity.Password), std::string::npos);
        if (savePassword) {
            JString opened;
            ASSERT_TRUE(PasswordProtection::Unprotect(JString(password), opened));
            EXPECT_EQ(opened.StdString(), recorder.identity.Password);
        } else {
            EXPECT_EQ(password, "");
        }
        struct stat info = {};
        ASSERT_EQ(stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    {
        std::lock_guard lock(recorder.device->Status.Mutex);
        EXPECT_EQ(recorder.device->Status.DeviceName.StdString(), "Reception");
    }
    // Saving while online changes only the name and the choices.
    ASSERT_TRUE(LogIn(recorder));
    Settle();
    Type(Page::NameBox, "Front");
    Info()->Check(Page::AutoLoginCheck)->SetChecked(true);
    Click(Page::Save);
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    const nlohmann::json stored = InfoFile(recorder);
    EXPECT_EQ(stored["Name"], "Front");
    EXPECT_EQ(stored["AutoLogin"], 1);
    EXPECT_EQ(stored["SavePassword"], 1);
    EXPECT_EQ(stored["Port"], recorder.server.Port());
}

TEST_F(DeviceInfoPageTest, ASaveThatFailsSaysSo)
{
    Recorder& recorder = Unreached("A");
    TypeLogin(recorder, "x");
    // The device's folder cannot hold a file: a plain file stands in its place.
    const std::string folder = recorder.device->Folder.StdString();
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "in the way";
    Click(Page::Save);
    EXPECT_EQ(TakeTip(), "Unable to save the device information");
    std::filesystem::remove(folder);
    std::filesystem::create_directories(folder);
}

// What the device logs in with, as one comparable value.
std::tuple<std::string, std::string, int, std::string, std::string, bool, bool>
LoginFields(const Device::LoginSettings& settings)
{
    return {settings.Name.StdString(),     settings.Address.StdString(),  settings.Port,
            settings.UserName.StdString(), settings.Password.StdString(), settings.AutoLogin,
            settings.SavePassword};
}

// A save that cannot be written leaves the device as it was saved, in memory
// as on disk, so that its next login does not take what was refused; the
// entries stay for another try.
TEST_F(DeviceInfoPageTest, ASaveThatCannotBeWrittenLeavesTheDeviceAsSaved)
{
    Recorder& recorder = Unreached("A");
    TypeLogin(recorder, recorder.identity.Password);
    Type(Page::NameBox, "Reception");
    Click(Page::Save);
    ASSERT_EQ(TakeTip(), "Operation succeeded");
    const nlohmann::json saved = InfoFile(recorder);
    const auto before = LoginFields(recorder.device->LoginSettingsCopy());
    // A folder stands where the file's new copy is written.
    const std::string blocker = recorder.device->Folder.StdString() + "/info.json.tmp";
    std::filesystem::create_directories(blocker);
    Type(Page::NameBox, "Back office");
    Type(Page::AddressBox, "127.0.0.2");
    Type(Page::PortBox, "8081");
    Type(Page::UserNameBox, "clerk");
    Type(Page::PasswordBox, "another secret");
    Info()->Check(Page::AutoLoginCheck)->SetChecked(true);
    Click(Page::Save);
    EXPECT_EQ(TakeTip(), "Unable to save the device information");
    EXPECT_EQ(InfoFile(recorder), saved);
    EXPECT_EQ(LoginFields(recorder.device->LoginSettingsCopy()), before);
    {
        std::lock_guard lock(recorder.device->Status.Mutex);
        EXPECT_EQ(recorder.device->Status.DeviceName.StdString(), "Reception");
    }
    EXPECT_EQ(Text(Page::NameBox), "Back office");
    EXPECT_EQ(Text(Page::PortBox), "8081");
    std::filesystem::remove(blocker);
}

// Checking auto login checks and locks save password; unchecking frees it
// with its check kept.
TEST_F(DeviceInfoPageTest, AutoLoginHoldsSavePassword)
{
    AddRecorder("A", LoggedOut);
    Settle();
    JCheckBox* savePassword = Info()->Check(Page::SavePasswordCheck);
    JCheckBox* autoLogin = Info()->Check(Page::AutoLoginCheck);
    ASSERT_FALSE(autoLogin->Checked());
    EXPECT_TRUE(savePassword->Enabled());
    EXPECT_FALSE(savePassword->Checked());
    autoLogin->SetChecked(true);
    EXPECT_TRUE(savePassword->Checked());
    EXPECT_FALSE(savePassword->Enabled());
    autoLogin->SetChecked(false);
    EXPECT_TRUE(savePassword->Checked());
    EXPECT_TRUE(savePassword->Enabled());

    // A device stored with auto login shows save password locked.
    Type(Page::PortBox, "8080");
    Info()->Check(Page::AutoLoginCheck)->SetChecked(true);
    Click(Page::Save);
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    mPage->DeviceTabs()->SelectDevice(-1);
    EXPECT_FALSE(savePassword->Enabled());
    EXPECT_FALSE(autoLogin->Enabled());
    EXPECT_FALSE(autoLogin->Checked());
    mPage->DeviceTabs()->SelectDevice(0);
    EXPECT_TRUE(autoLogin->Checked());
    EXPECT_TRUE(savePassword->Checked());
    EXPECT_FALSE(savePassword->Enabled());
}

// Without a device every value is empty, the parameters locked, and the
// login button keeps its word.
TEST_F(DeviceInfoPageTest, NoDeviceShowsNothing)
{
    AddRecorder("A");
    Settle();
    ASSERT_EQ(LoginWord(), "Log out");
    mPage->DeviceTabs()->SelectDevice(-1);
    for (int slot : {Page::StateValue, Page::StorageValue, Page::ClockValue, Page::LineValue,
                     Page::ModelValue, Page::ChannelsValue, Page::VersionValue, Page::NameBox, Page::IdBox,
                     Page::AddressBox, Page::PortBox, Page::UserNameBox, Page::PasswordBox})
        EXPECT_EQ(Text(slot), "") << slot;
    EXPECT_EQ(Text(Page::LatestVersionValue), "-");
    for (int slot : {Page::AddressBox, Page::PortBox, Page::UserNameBox, Page::PasswordBox,
                     Page::SavePasswordCheck, Page::AutoLoginCheck, Page::OnlineUpgrade, Page::ManualUpgrade})
        EXPECT_FALSE(Enabled(slot)) << slot;
    EXPECT_EQ(LoginWord(), "Log out");
    Click(Page::Login);
    Click(Page::Save);
    EXPECT_EQ(TakeTip(), "");
}

// A lost line counts only when its warning is on; the status lines pushed
// by the recorder reach the page.
TEST_F(DeviceInfoPageTest, ALostLineIsAbnormalOnlyWithItsWarningOn)
{
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        ChangeSetting(fixture, RecorderFixture::ChannelSettingFile(4),
                      [](nlohmann::json& record) { record["EnableLostWarning"] = 1; });
    });
    Settle();
    ASSERT_EQ(Text(Page::LineValue), "Normal");
    struct Case
    {
        const char* status;
        const char* shown;
        JColor color;
    };
    const Case cases[] = {
        {R"({"ChannelList":[{"Channel":4,"State":0}]})", "Abnormal", Red},
        {R"({"ChannelList":[{"Channel":4,"State":1},{"Channel":3,"State":0}]})", "Normal", Green},
        {R"({"ChannelList":[{"Channel":3,"State":1}],"StorageStatus":0})", "Normal", Green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        recorder.server.PushStatus(c.status);
        ASSERT_TRUE(PumpUntil([&] { return Seen(Text(Page::LineValue), c.shown); }));
        EXPECT_EQ(Color(Page::LineValue), c.color);
    }
    ASSERT_TRUE(PumpUntil([&] { return Seen(Text(Page::StorageValue), "Abnormal"); }));
    EXPECT_EQ(Color(Page::StorageValue), Red);
}

// The firmware a loopback update server announces for the device's model.
class DeviceInfoFirmwareTest : public DeviceInfoPageTest
{
protected:
    Recorder& WithRelease(const std::string& version)
    {
        EXPECT_TRUE(mRelease.Start()) << "the HTTPS release server did not start";
        Recorder& recorder = AddRecorder("A", LoggedOut);
        const nlohmann::json release = {
            {"Version", version}, {"Updates-Chinese", {"修复"}}, {"Updates-English", {"Fixes", "Faster"}}};
        ReleaseServer::WriteText(mRelease.AppFolder() + "/../" + recorder.identity.Model + "/Version.json",
                                 release.dump());
        setenv("PARLON_UPDATE_SERVER_URL", mRelease.BaseUrl().c_str(), 1);
        setenv("PARLON_UPDATE_CA_BUNDLE", (ReleaseServer::TrustedAuthority() + "/ca.pem").c_str(), 1);
        {
            std::lock_guard lock(recorder.device->Mutex);
            recorder.device->Model = JString(recorder.identity.Model);
        }
        EXPECT_TRUE(LogIn(recorder));
        EXPECT_TRUE(PumpUntil([&] { return Seen(Text(Page::LatestVersionValue), version); }));
        recorder.server.ClearRequests();
        return recorder;
    }
    std::vector<std::string> Changes() const
    {
        std::vector<std::string> changes;
        for (const JString& item : Info()->ChangeList()->Items())
            changes.push_back(item.StdString());
        return changes;
    }

    ReleaseServer mRelease;
};

TEST_F(DeviceInfoFirmwareTest, ANewerReleaseOffersTheOnlineUpgradeWithItsChanges)
{
    Recorder& recorder = WithRelease("1.0.10");
    EXPECT_TRUE(Enabled(Page::OnlineUpgrade));
    EXPECT_TRUE(Enabled(Page::ManualUpgrade));
    EXPECT_EQ(Changes(), (std::vector<std::string>{"Fixes", "Faster"}));
    SwitchLanguage(Language::TraditionalChinese);
    EXPECT_EQ(Changes(), (std::vector<std::string>{"Fixes", "Faster"}));
    EXPECT_EQ(Text(Page::StateValue), "已連線");
    SwitchLanguage(Language::SimplifiedChinese);
    EXPECT_EQ(Changes(), std::vector<std::string>{"修复"});
    SwitchLanguage(Language::English);

    Click(Page::OnlineUpgrade);
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    EXPECT_EQ(recorder.Operations(), (std::vector<std::string>{"Upgrade", "Reboot"}));
    EXPECT_EQ(recorder.server.Requests()[0].Target.find("Online=1") != std::string::npos, true);
    // The recorder stays connected, at its old version: both may be asked again.
    EXPECT_TRUE(Enabled(Page::OnlineUpgrade));
    EXPECT_TRUE(Enabled(Page::ManualUpgrade));
}

TEST_F(DeviceInfoFirmwareTest, AReleaseNoNewerOffersNoOnlineUpgrade)
{
    // The recorder runs 1.0.0.
    WithRelease("1.0.0.0");
    EXPECT_FALSE(Enabled(Page::OnlineUpgrade));
    EXPECT_TRUE(Enabled(Page::ManualUpgrade));
}

// A page closed while the firmware file chooser is open is left alone once
// the chooser answers, and nothing is sent.
TEST_F(DeviceInfoPageTest, APageGoneWhileTheChooserIsOpenIsLeftAlone)
{
    Recorder& recorder = AddRecorder("A");
    Settle();
    Page* info = Info();
    ASSERT_TRUE(Enabled(Page::ManualUpgrade));
    ScriptedFileDialog dialogs;
    dialogs.Script({true, JString(recorder.folder + "/new.bin")}, [&] {
        delete mPage;
        mPage = nullptr;
    });
    recorder.server.ClearRequests();
    info->OnManualUpgradeButtonClicked(nullptr);
    EXPECT_EQ(mPage, nullptr);
    EXPECT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_TRUE(recorder.Operations().empty());
}

// A manual upgrade uploads the chosen file whole, then asks for the upgrade
// and the reboot; a refused upgrade sends no reboot and says why.
TEST_F(DeviceInfoPageTest, AManualUpgradeUploadsTheFileThenReboots)
{
    Recorder& recorder = AddRecorder("A");
    Settle();
    ASSERT_TRUE(Enabled(Page::ManualUpgrade));
    EXPECT_FALSE(Enabled(Page::OnlineUpgrade));
    const std::string firmware = recorder.folder + "/new.bin";
    {
        std::ofstream out(firmware, std::ios::binary);
        for (int index = 0; index < 65537; ++index)
            out.put(char(index * 7 + index / 256));
    }
    ScriptedFileDialog dialogs;

    // Cancelled: nothing is sent.
    dialogs.Script({false, JString()});
    Click(Page::ManualUpgrade);
    EXPECT_TRUE(recorder.Operations().empty());
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].Type, FileDialog::Kind::OpenFile);
    EXPECT_EQ(dialogs.Requests()[0].Title.StdString(), "Select a firmware file");
    ASSERT_EQ(dialogs.Requests()[0].Filters.Size(), 2);
    EXPECT_EQ(dialogs.Requests()[0].Filters[0].Patterns.StdString(), "*.bin");

    recorder.server.Refuse("Upgrade", {"Upgrade refused", "拒绝升级", "拒絕升級"}, 1);
    dialogs.Script({true, JString(firmware)});
    Click(Page::ManualUpgrade);
    EXPECT_EQ(TakeTip(), "Upgrade refused");
    EXPECT_EQ(Count(recorder, "Reboot"), 0u);
    EXPECT_EQ(Count(recorder, "Upgrade"), 1u);
    EXPECT_TRUE(Enabled(Page::ManualUpgrade));

    recorder.server.ClearRequests();
    dialogs.Script({true, JString(firmware)});
    Click(Page::ManualUpgrade);
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    const std::string compare = "cmp -s '" + firmware + "' '" + recorder.folder + "/Upload/firmware.bin'";
    EXPECT_EQ(std::system(compare.c_str()), 0);
    const std::vector<std::string> operations = recorder.Operations();
    ASSERT_GE(operations.size(), 3u);
    EXPECT_EQ(Count(recorder, "UploadFile"), 2u);
    EXPECT_EQ(std::vector<std::string>(operations.end() - 2, operations.end()),
              (std::vector<std::string>{"Upgrade", "Reboot"}));

    // The buttons follow the device's state, whatever refreshes the page: a
    // recorder that stays connected may be upgraded again (no newer release
    // is known: no online upgrade), one whose reboot ends the connection
    // may not.
    for (int language : {Language::English, Language::SimplifiedChinese, Language::English}) {
        SCOPED_TRACE(language);
        SwitchLanguage(language);
        EXPECT_TRUE(Enabled(Page::ManualUpgrade));
        EXPECT_FALSE(Enabled(Page::OnlineUpgrade));
    }
    recorder.server.GoOffline();
    ASSERT_TRUE(WaitForState(recorder, Connecting));
    Settle();
    EXPECT_FALSE(Enabled(Page::ManualUpgrade));
    EXPECT_FALSE(Enabled(Page::OnlineUpgrade));
}

} // namespace
