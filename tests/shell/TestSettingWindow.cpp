#include <app/common/AutostartEntry.h>
#include <app/common/Language.h>
#include <app/common/SoftwareSettings.h>
#include <app/shell/SettingWindow.h>
#include <app/shell/SoftwareUpdateManager.h>
#include <app/shell/TipWindow.h>
#include <app/shell/UI.h>
#include <app/shell/WaitWindow.h>

#include "support/LanguageGuard.h"
#include "support/OffscreenApplication.h"
#include "ReleaseServer.h"
#include "ScriptedFileDialog.h"
#include "ShownWindows.h"
#include "support/UiLoop.h"
#include "UpdateTestTree.h"
#include "WaitWindowHand.h"
#include "support/TestEnvironment.h"
#include "support/TextFiles.h"

#include <corekit/JFilePath.h>
#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JComboBox.h>
#include <viewkit/JItemList.h>
#include <viewkit/JLabel.h>
#include <viewkit/JTextBox.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <SDL.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <utility>

extern char** environ;

using json = nlohmann::json;

namespace {

// Every field at its default, as a first start has them.
void ResetSettings()
{
    SoftwareSettings* settings = SoftwareSettings::Instance();
    settings->BackupPath = JString();
    settings->Language = 0;
    settings->AutoBackup = false;
    settings->BackupCycle = 0;
    settings->AutoUpgrade = false;
    settings->AutoStartup = false;
    settings->WarningPopup = false;
    settings->WarningPopupTime = 10;
    settings->StatusPopup = false;
    settings->StatusPopupLocation = 1;
    settings->StatusPopupTime = 10;
    settings->StatusPopupComingCall = false;
    settings->StatusPopupOutgoingCall = false;
    settings->StatusPopupStrangeNumber = false;
    settings->NotesPopup = false;
    settings->NotesPopupLocation = 0;
    settings->NotesPopupTime = 10;
}

class SettingWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetSettings();
        std::filesystem::remove_all(JFilePath::AppConfigLocation().StdString());
        mWindow = new SettingWindow(mMain, &mUpdates);
        mWindow->mName = "SettingWindow";
        // As at start-up: the language arrives once every window exists.
        UI::Init();
        mWindow->OnLanguageChanged();
    }

    void TearDown() override
    {
        if (!mMainAlive.expired())
            delete mMain;
    }

    template <typename Widget> Widget* Child(const char* name) const
    {
        return dynamic_cast<Widget*>(mWindow->FindChild(name));
    }
    void Click(const char* name) const
    {
        auto* button = Child<JButton>(name);
        ASSERT_NE(button, nullptr) << name;
        button->mClicked(button);
    }
    void Check(const char* name, bool checked) const { Child<JCheckBox>(name)->SetChecked(checked); }

    // Shows the window; the action runs on the UI thread while it is open.
    void ExecWith(const std::function<void()>& action)
    {
        std::thread actor([&] { ASSERT_TRUE(UiLoop::RunOnUiThread(action)); });
        mWindow->Exec();
        actor.join();
    }

    std::string SettingsFile() const { return SoftwareSettings::Instance()->SettingsFilePath().StdString(); }
    // The text of the newest tip over the window or its owner; empty when
    // none is open.
    std::string NewestTip() const
    {
        std::string text;
        for (JWidget* owner : {static_cast<JWidget*>(mMain), static_cast<JWidget*>(mWindow)})
            for (TipWindow* shown : Shown<TipWindow>(owner))
                text = shown->TextLabel()->Text().StdString();
        return text;
    }

    LanguageGuard mLanguage;
    OffscreenApplication mApplication;
    // No release server: every check fails at once on a closed port.
    SoftwareUpdateManager mUpdates{MakeTestFolder("install root").c_str(), getpid()};
    // Stands in for the main window, which the toolkit deletes when it closes.
    JWindow* mMain = new JWindow();
    std::weak_ptr<const void> mMainAlive = mMain->SlotToken();
    SettingWindow* mWindow = nullptr;
};

TEST_F(SettingWindowTest, ControlsFollowTheSettingsAndApplyWritesThemBack)
{
    SoftwareSettings* settings = SoftwareSettings::Instance();
    settings->Language = 1;
    settings->BackupPath = "/srv/备份";
    settings->AutoBackup = true;
    settings->BackupCycle = 2;
    settings->WarningPopup = true;
    settings->WarningPopupTime = 30;
    settings->StatusPopup = true;
    settings->StatusPopupLocation = 0;
    settings->StatusPopupTime = 120;
    settings->StatusPopupComingCall = true;
    settings->StatusPopupStrangeNumber = true;
    settings->NotesPopup = true;
    settings->NotesPopupLocation = 1;
    settings->NotesPopupTime = 300;
    mWindow->LoadSettings();

    EXPECT_EQ(mWindow->LanguageComboBox()->SelectedIndex(), 1);
    EXPECT_EQ(mWindow->BackupPathTextBox()->Text(), "/srv/备份");
    EXPECT_TRUE(Child<JCheckBox>("AutoBackupCheckBox")->Checked());
    EXPECT_EQ(Child<JComboBox>("BackupCycleComboBox")->SelectedIndex(), 2);
    EXPECT_FALSE(Child<JCheckBox>("AutoUpgradeCheckBox")->Checked());
    EXPECT_FALSE(Child<JCheckBox>("AutoStartupCheckBox")->Checked());
    EXPECT_TRUE(Child<JCheckBox>("WarningPopupCheckBox")->Checked());
    EXPECT_EQ(mWindow->WarningPopupTimeTextBox()->Text(), "30");
    EXPECT_TRUE(Child<JCheckBox>("StatusPopupCheckBox")->Checked());
    EXPECT_EQ(Child<JComboBox>("StatusPopupLocationComboBox")->SelectedIndex(), 0);
    EXPECT_EQ(mWindow->StatusPopupTimeTextBox()->Text(), "120");
    EXPECT_TRUE(Child<JCheckBox>("IncomingCallPopupCheckBox")->Checked());
    EXPECT_FALSE(Child<JCheckBox>("OutgoingCallPopupCheckBox")->Checked());
    EXPECT_TRUE(Child<JCheckBox>("UnknownNumberPopupCheckBox")->Checked());
    EXPECT_TRUE(Child<JCheckBox>("NotesPopupCheckBox")->Checked());
    EXPECT_EQ(Child<JComboBox>("NotesPopupLocationComboBox")->SelectedIndex(), 1);
    EXPECT_EQ(mWindow->NotesPopupTimeTextBox()->Text(), "300");
    EXPECT_EQ(mWindow->CurrentVersionLabel()->Text(), "1.0.0.1");
    EXPECT_EQ(mWindow->LatestVersionLabel()->Text(), "-");

    mWindow->LanguageComboBox()->SetSelectedIndex(0);
    Child<JComboBox>("BackupCycleComboBox")->SetSelectedIndex(1);
    Check("AutoBackupCheckBox", false);
    Check("OutgoingCallPopupCheckBox", true);
    Check("UnknownNumberPopupCheckBox", false);
    Child<JComboBox>("StatusPopupLocationComboBox")->SetSelectedIndex(1);
    Child<JComboBox>("NotesPopupLocationComboBox")->SetSelectedIndex(0);
    mWindow->StatusPopupTimeTextBox()->SetText("45");
    Click("ApplyButton");

    const json file = json::parse(ReadText(SettingsFile()));
    const json expected = {{"AutoBackup", false},
                           {"AutoStartup", false},
                           {"AutoUpgrade", false},
                           {"BackupCycle", 1},
                           {"BackupPath", "/srv/备份"},
                           {"Language", 0},
                           {"NotesPopup", true},
                           {"NotesPopupLocation", 0},
                           {"NotesPopupTime", 300},
                           {"StatusPopup", true},
                           {"StatusPopupComingCall", true},
                           {"StatusPopupLocation", 1},
                           {"StatusPopupOutgoingCall", true},
                           {"StatusPopupStrangeNumber", false},
                           {"StatusPopupTime", 45},
                           {"WarningPopup", true},
                           {"WarningPopupTime", 30}};
    EXPECT_EQ(file, expected);
}

// At start-up the saved language is taken when it is one of the three; a
// value past either end gives Simplified Chinese.
TEST_F(SettingWindowTest, TheSavedLanguageIsTakenWhenItIsOneOfTheThree)
{
    for (auto [saved, taken] : {std::pair{2, 2}, {3, 0}, {1, 1}, {-1, 0}, {0, 0}}) {
        SoftwareSettings::Instance()->Language = saved;
        UI::Init();
        EXPECT_EQ(Language::Instance()->CurrentLanguage, taken) << saved;
    }
}

TEST_F(SettingWindowTest, TimesAreReadSaturatingThenClamped)
{
    // A conversion that wraps at 32 bits would make 2^31 negative and 2^32
    // zero, both then clamped to 0.
    const std::pair<const char*, int> cases[] = {
        {"999", 300},
        {"", 0},
        {"0", 0},
        {"300", 300},
        {"301", 300},
        {"1", 1},
        {"17", 17},
        {"99999999999", 300},
        {"2147483648", 300},
        {"4294967296", 300},
    };
    for (auto [text, seconds] : cases) {
        for (JTextBox* box : {mWindow->WarningPopupTimeTextBox(), mWindow->StatusPopupTimeTextBox(),
                              mWindow->NotesPopupTimeTextBox()})
            box->SetText(text);
        Click("ApplyButton");
        const SoftwareSettings* settings = SoftwareSettings::Instance();
        EXPECT_EQ(settings->WarningPopupTime, seconds) << text;
        EXPECT_EQ(settings->StatusPopupTime, seconds) << text;
        EXPECT_EQ(settings->NotesPopupTime, seconds) << text;
        EXPECT_EQ(json::parse(ReadText(SettingsFile()))["StatusPopupTime"], seconds) << text;
    }
}

// The settings file with these keys only, read as at start-up.
void LoadSettingsFile(const json& keys)
{
    const std::string file = SoftwareSettings::Instance()->SettingsFilePath().StdString();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << keys.dump();
    ASSERT_TRUE(SoftwareSettings::Instance()->Load());
}

// Each check box stands for its own setting, both ways: with one switch on at
// a time, opening shows that box alone checked, and Apply with that box alone
// checked saves that key alone true.
TEST_F(SettingWindowTest, EachCheckBoxIsItsOwnSettingBothWays)
{
    const std::pair<const char*, const char*> switches[] = {
        {"AutoBackupCheckBox", "AutoBackup"},
        {"AutoUpgradeCheckBox", "AutoUpgrade"},
        {"AutoStartupCheckBox", "AutoStartup"},
        {"WarningPopupCheckBox", "WarningPopup"},
        {"StatusPopupCheckBox", "StatusPopup"},
        {"IncomingCallPopupCheckBox", "StatusPopupComingCall"},
        {"OutgoingCallPopupCheckBox", "StatusPopupOutgoingCall"},
        {"UnknownNumberPopupCheckBox", "StatusPopupStrangeNumber"},
        {"NotesPopupCheckBox", "NotesPopup"},
    };
    for (const auto& [onBox, onKey] : switches) {
        SCOPED_TRACE(onKey);
        json file = json::object();
        for (const auto& [box, key] : switches)
            file[key] = key == onKey;
        LoadSettingsFile(file);
        mWindow->LoadSettings();
        for (const auto& [box, key] : switches)
            EXPECT_EQ(Child<JCheckBox>(box)->Checked(), key == onKey) << box;

        for (const auto& [box, key] : switches)
            Check(box, box == onBox);
        Click("ApplyButton");
        const json saved = json::parse(ReadText(SettingsFile()));
        for (const auto& [box, key] : switches)
            EXPECT_EQ(saved[key], key == onKey) << key;
    }
}

// Each choice stands for its own setting, both ways: two rounds in which
// every two of them differ once.
TEST_F(SettingWindowTest, EachChoiceIsItsOwnSettingBothWays)
{
    const char* const keys[] = {"Language", "BackupCycle", "StatusPopupLocation", "NotesPopupLocation"};
    JComboBox* const boxes[] = {mWindow->LanguageComboBox(), Child<JComboBox>("BackupCycleComboBox"),
                                Child<JComboBox>("StatusPopupLocationComboBox"),
                                Child<JComboBox>("NotesPopupLocationComboBox")};
    const int rounds[2][4] = {{2, 1, 0, 1}, {0, 2, 1, 0}};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        json file = json::object();
        for (int field = 0; field < 4; ++field)
            file[keys[field]] = rounds[round][field];
        LoadSettingsFile(file);
        mWindow->LoadSettings();
        for (int field = 0; field < 4; ++field)
            EXPECT_EQ(boxes[field]->SelectedIndex(), rounds[round][field]) << keys[field];

        const int* chosen = rounds[1 - round];
        for (int field = 0; field < 4; ++field)
            boxes[field]->SetSelectedIndex(chosen[field]);
        Click("ApplyButton");
        const json saved = json::parse(ReadText(SettingsFile()));
        for (int field = 0; field < 4; ++field)
            EXPECT_EQ(saved[keys[field]], chosen[field]) << keys[field];
    }
}

TEST_F(SettingWindowTest, EachSwitchEnablesWhatDependsOnIt)
{
    struct Case
    {
        const char* box;
        std::vector<JWidget*> dependents;
    };
    const Case cases[] = {
        {"AutoBackupCheckBox", {Child<JComboBox>("BackupCycleComboBox")}},
        {"WarningPopupCheckBox", {mWindow->WarningPopupTimeTextBox()}},
        {"StatusPopupCheckBox",
         {Child<JComboBox>("StatusPopupLocationComboBox"), mWindow->StatusPopupTimeTextBox(),
          Child<JCheckBox>("IncomingCallPopupCheckBox"), Child<JCheckBox>("OutgoingCallPopupCheckBox"),
          Child<JCheckBox>("UnknownNumberPopupCheckBox")}},
        {"NotesPopupCheckBox",
         {Child<JComboBox>("NotesPopupLocationComboBox"), mWindow->NotesPopupTimeTextBox()}},
    };
    for (const Case& c : cases) {
        for (bool on : {true, false, true}) {
            Check(c.box, on);
            for (JWidget* dependent : c.dependents)
                EXPECT_EQ(dependent->Enabled(), on) << c.box;
        }
    }
    // A disabled control is still saved as it shows.
    Check("StatusPopupCheckBox", true);
    Check("IncomingCallPopupCheckBox", true);
    Check("StatusPopupCheckBox", false);
    Click("ApplyButton");
    EXPECT_TRUE(SoftwareSettings::Instance()->StatusPopupComingCall);
}

TEST_F(SettingWindowTest, CancelSavesNothingAndTheNextOpeningShowsTheSavedValues)
{
    ExecWith([&] {
        mWindow->LanguageComboBox()->SetSelectedIndex(2);
        Check("AutoBackupCheckBox", true);
        Check("AutoUpgradeCheckBox", true);
        Check("NotesPopupCheckBox", true);
        mWindow->NotesPopupTimeTextBox()->SetText("77");
        Click("CancelButton");
    });
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
    EXPECT_EQ(SoftwareSettings::Instance()->Language, 0);
    EXPECT_FALSE(SoftwareSettings::Instance()->NotesPopup);
    EXPECT_EQ(Language::Instance()->CurrentLanguage, 0);
    ExecWith([&] {
        EXPECT_EQ(mWindow->LanguageComboBox()->SelectedIndex(), 0);
        EXPECT_FALSE(Child<JCheckBox>("AutoBackupCheckBox")->Checked());
        EXPECT_FALSE(Child<JCheckBox>("AutoUpgradeCheckBox")->Checked());
        EXPECT_FALSE(Child<JCheckBox>("NotesPopupCheckBox")->Checked());
        EXPECT_EQ(mWindow->NotesPopupTimeTextBox()->Text(), "10");
        Click("CancelButton");
    });
}

TEST_F(SettingWindowTest, AnUnwritableConfigurationFolderKeepsTheWindowOpen)
{
    // A file where the folder belongs stops even root from writing there.
    const std::string folder = JFilePath::AppConfigLocation().StdString();
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
    std::ofstream(folder) << "not a folder";
    bool stillOpen = false;
    ExecWith([&] {
        mWindow->LanguageComboBox()->SetSelectedIndex(2);
        Click("ApplyButton");
        stillOpen = mWindow->Visible(false);
        Click("CancelButton");
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Language::Instance()->CurrentLanguage, 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder));
}

// A failed Apply says so and why, and takes no effect: the backup folder and
// every other value in force stay as they were, also after Cancel, and the
// next opening shows them.
TEST_F(SettingWindowTest, AFailedApplySaysWhyAndLeavesTheSettingsInForce)
{
    SoftwareSettings* settings = SoftwareSettings::Instance();
    settings->BackupPath = "/srv/old";
    int changes = 0;
    auto counter = settings->Changed.Connect([&] { ++changes; }, DirectConnection);
    const std::string folder = JFilePath::AppConfigLocation().StdString();
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path());
    std::ofstream(folder) << "not a folder";
    std::string tip;
    ExecWith([&] {
        mWindow->BackupPathTextBox()->SetText("/srv/new");
        mWindow->LanguageComboBox()->SetSelectedIndex(2);
        Check("NotesPopupCheckBox", true);
        Click("ApplyButton");
        EXPECT_TRUE(mWindow->Visible(false));
        tip = NewestTip();
        EXPECT_EQ(settings->BackupPath.Get(), "/srv/old");
        EXPECT_FALSE(settings->NotesPopup);
        Click("CancelButton");
    });
    settings->Changed.Disconnect(counter);
    EXPECT_EQ(tip, "无法保存软件设置：无法创建配置目录 " + folder);
    EXPECT_EQ(settings->BackupPath.Get(), "/srv/old");
    EXPECT_EQ(settings->Language, 0);
    EXPECT_FALSE(settings->NotesPopup);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Language::Instance()->CurrentLanguage, 0);
    ExecWith([&] {
        EXPECT_EQ(mWindow->BackupPathTextBox()->Text(), "/srv/old");
        EXPECT_EQ(mWindow->LanguageComboBox()->SelectedIndex(), 0);
        EXPECT_FALSE(Child<JCheckBox>("NotesPopupCheckBox")->Checked());
        Click("CancelButton");
    });
}

// Each way a save can fail after the folder is there says which, and takes
// no effect: the settings file holds what it held, the values in force stay,
// and no change is announced.
TEST_F(SettingWindowTest, EachWayASaveFailsLeavesTheFileAndTheSettingsAsTheyWere)
{
    SoftwareSettings* settings = SoftwareSettings::Instance();
    settings->BackupPath = "/srv/old";
    ASSERT_TRUE(settings->Save());
    const std::string saved = ReadText(SettingsFile());
    const std::string entry = AutostartEntry::FilePath().StdString();
    int changes = 0;
    auto counter = settings->Changed.Connect([&] { ++changes; }, DirectConnection);
    // A folder stands where the new copy of the file is written.
    const struct
    {
        std::string blocked;
        bool startAtLogon;
        std::string tip;
    } cases[] = {
        {SettingsFile() + ".tmp", false, "无法保存软件设置：无法写入设置文件 " + SettingsFile()},
        {entry + ".tmp", true, "无法保存软件设置：无法写入开机启动项 " + entry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.blocked);
        std::filesystem::create_directories(c.blocked);
        std::string tip;
        ExecWith([&] {
            mWindow->BackupPathTextBox()->SetText("/srv/new");
            Check("AutoStartupCheckBox", c.startAtLogon);
            Check("NotesPopupCheckBox", true);
            Click("ApplyButton");
            EXPECT_TRUE(mWindow->Visible(false));
            tip = NewestTip();
            Click("CancelButton");
        });
        EXPECT_EQ(tip, c.tip);
        EXPECT_EQ(ReadText(SettingsFile()), saved);
        EXPECT_EQ(settings->BackupPath.Get(), "/srv/old");
        EXPECT_FALSE(settings->AutoStartup);
        EXPECT_FALSE(settings->NotesPopup);
        EXPECT_FALSE(std::filesystem::is_regular_file(entry));
        std::filesystem::remove_all(c.blocked);
    }
    settings->Changed.Disconnect(counter);
    EXPECT_EQ(changes, 0);
}

// The English text of a Simplified Chinese text, from the English file's
// whole-text translations.
std::string English(const std::string& window, const std::string& name)
{
    const json base = json::parse(ReadText("Resources/Language/简体中文.json"));
    const json english = json::parse(ReadText("Resources/Language/English.json"));
    const json& text = name.empty() ? base.at(window).at("Text") : base.at(window).at(name);
    return english.at("Translations").at(text.get<std::string>()).get<std::string>();
}

TEST_F(SettingWindowTest, EnglishAppliedTurnsTheWindowEnglishAndTheCombosComeBackOnOpening)
{
    SoftwareSettings* settings = SoftwareSettings::Instance();
    settings->BackupCycle = 2;
    settings->StatusPopupLocation = 0;
    settings->NotesPopupLocation = 1;
    ExecWith([&] {
        mWindow->LanguageComboBox()->SetSelectedIndex(2);
        Click("ApplyButton");
    });
    EXPECT_EQ(json::parse(ReadText(SettingsFile()))["Language"], 2);
    EXPECT_EQ(Language::Instance()->CurrentLanguage, 2);
    EXPECT_EQ(mWindow->Title().StdString(), English("SettingWindow", ""));
    EXPECT_EQ(Child<JButton>("ApplyButton")->Text().StdString(), English("SettingWindow", "ApplyButton"));
    // The new texts reset the named combo boxes; opening shows the settings.
    EXPECT_EQ(Child<JComboBox>("BackupCycleComboBox")->SelectedIndex(), 0);
    ExecWith([&] {
        EXPECT_EQ(Child<JComboBox>("BackupCycleComboBox")->SelectedIndex(), 2);
        EXPECT_EQ(Child<JComboBox>("StatusPopupLocationComboBox")->SelectedIndex(), 0);
        EXPECT_EQ(Child<JComboBox>("NotesPopupLocationComboBox")->SelectedIndex(), 1);
        EXPECT_EQ(mWindow->LanguageComboBox()->SelectedIndex(), 2);
        Click("CancelButton");
    });
}

class FolderChooserTest : public SettingWindowTest
{
protected:
    ScriptedFileDialog mDialogs;
};

TEST_F(FolderChooserTest, TheChosenFolderWaitsForApply)
{
    mDialogs.Script({true, "/srv/new folder"});
    ExecWith([&] {
        Click("SelectPathButton");
        EXPECT_EQ(mWindow->BackupPathTextBox()->Text(), "/srv/new folder");
        EXPECT_TRUE(SoftwareSettings::Instance()->BackupPath.Get().IsEmpty());
        Click("ApplyButton");
    });
    EXPECT_EQ(SoftwareSettings::Instance()->BackupPath.Get(), "/srv/new folder");
    ASSERT_EQ(mDialogs.Requests().size(), 1u);
    // An empty folder box starts the chooser in the home folder.
    EXPECT_EQ(mDialogs.Requests()[0].Type, FileDialog::Kind::SelectFolder);
    EXPECT_EQ(mDialogs.Requests()[0].Path, std::getenv("HOME"));
    EXPECT_EQ(mDialogs.Requests()[0].Title, Language::Instance()->TranslateWord("SelectBackupDirectory"));
}

TEST_F(FolderChooserTest, ACancelledChooserChangesNothing)
{
    SoftwareSettings::Instance()->BackupPath = "/srv/old";
    mDialogs.Script({false, {}});
    ExecWith([&] {
        Click("SelectPathButton");
        EXPECT_EQ(mWindow->BackupPathTextBox()->Text(), "/srv/old");
        Click("CancelButton");
    });
    ASSERT_EQ(mDialogs.Requests().size(), 1u);
    EXPECT_EQ(mDialogs.Requests()[0].Path, "/srv/old");
}

TEST_F(FolderChooserTest, AnOpenChooserIgnoresTheButtonAndItsAnswerForAClosedWindowIsDropped)
{
    mDialogs.Script({true, "/srv/too late"}, [&] {
        // A second click while the chooser is open opens no second one.
        Click("SelectPathButton");
        Click("CancelButton");
    });
    ExecWith([&] { Click("SelectPathButton"); });
    EXPECT_EQ(mDialogs.Requests().size(), 1u);
    EXPECT_TRUE(mWindow->BackupPathTextBox()->Text().IsEmpty());
    EXPECT_FALSE(mWindow->Visible(false));
}

} // namespace

namespace {

// A release on the loopback update server, an installation with the real
// launcher, and a process standing in for this program, whose exit the
// launcher waits for. Automatic upgrade is on.
class AutoUpdateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetSettings();
        SoftwareSettings::Instance()->AutoUpgrade = true;
        std::filesystem::remove_all(JFilePath::AppConfigLocation().StdString());
        ASSERT_TRUE(mRelease.Start()) << "the HTTPS release server did not start";
        ReleaseServer::WriteText(mRoot + "/ParlonApp", "#!/bin/sh\necho old > restarted\n");
        ReleaseServer::WriteText(mRoot + "/Launcher", ReleaseServer::ReadText(PARLON_LAUNCHER_PATH));
        std::filesystem::permissions(mRoot + "/ParlonApp", std::filesystem::perms(0755));
        std::filesystem::permissions(mRoot + "/Launcher", std::filesystem::perms(0755));
    }

    void TearDown() override
    {
        if (!mMainAlive.expired())
            delete mMain;
        if (mStandIn > 0) {
            kill(mStandIn, SIGKILL);
            waitpid(mStandIn, nullptr, 0);
        }
    }

    void Publish(const std::vector<ReleaseServer::File>& files, nlohmann::json info = {},
                 const std::string& packagePrefix = "")
    {
        nlohmann::json elements = mRelease.Package(files, "");
        for (auto& element : elements)
            element["Package"] = packagePrefix + element["Package"].get<std::string>();
        mRelease.Publish("1.0.0.2", {{"Schema", 1}, {"Version", "1.0.0.2"}, {"Files", elements}}, "List.json",
                         std::move(info));
    }

    // Built as at start-up: its first check begins at once.
    void OpenWindow()
    {
        mWindow = new SettingWindow(mMain, &mUpdates);
        mWindow->mName = "SettingWindow";
        UI::Init();
        mWindow->OnLanguageChanged();
    }

    static pid_t StandIn()
    {
        pid_t pid = -1;
        char sleep[] = "sleep";
        char seconds[] = "600";
        char* argv[] = {sleep, seconds, nullptr};
        return posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ) == 0 ? pid : -1;
    }

    LanguageGuard mLanguage;
    OffscreenApplication mApplication;
    ReleaseServer mRelease;
    std::string mRoot = MakeTestFolder(std::string("installation/") +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    pid_t mStandIn = StandIn();
    SoftwareUpdateManager mUpdates{mRoot.c_str(), mStandIn};
    JWindow* mMain = new JWindow();
    std::weak_ptr<const void> mMainAlive = mMain->SlotToken();
    SettingWindow* mWindow = nullptr;
};

TEST_F(AutoUpdateTest, AFailedAttemptShowsWhyAndTheNextCheckStartsItAgain)
{
    Publish({{"data.txt", "new data"}}, {{"ListSHA256", std::string(64, 'A')}});
    OpenWindow();
    const JString reason = Language::Instance()->TranslateWord("SoftwareUpdateVerifyFailed");
    auto failureTip = [&] {
        std::vector<TipWindow*> tips = Shown<TipWindow>(mMain);
        return tips.size() == 1 && tips[0]->TextLabel()->Text() == reason;
    };
    ASSERT_TRUE(UiLoop::RunUntil(failureTip));
    EXPECT_FALSE(mWindow->AutoUpdateStarted);
    EXPECT_TRUE(mWindow->FindChild("UpdateButton") &&
                static_cast<JWidget*>(mWindow->FindChild("UpdateButton"))->Enabled());
    EXPECT_EQ(mWindow->LatestVersionLabel()->Text(), "1.0.0.2");
    // The tip goes by itself; the next check tries again.
    ASSERT_TRUE(UiLoop::RunUntil([&] { return Shown<TipWindow>(mMain).empty(); }));
    mUpdates.CheckForUpdates();
    EXPECT_TRUE(UiLoop::RunUntil(failureTip));
}

// A check that ends while the preferences are open holds the automatic
// update until they close: a wait window over the main window would run
// inside their modal loop. The update then stalls until a system quit.
TEST_F(AutoUpdateTest, TheUpdateWaitsWhileAModalWindowIsOpen)
{
    OpenWindow();
    size_t waitWindowsWhileOpen = 1;
    bool startedAfterClosing = false;
    std::thread operatorSide([&] {
        // The release appears, and its check ends, only once the preferences
        // are modal: the first check, begun as the window was built, finds
        // nothing to update.
        bool modal = false;
        for (int i = 0; i < 600 && !modal; ++i) {
            ASSERT_TRUE(UiLoop::RunOnUiThread([&] { modal = mWindow->Visible(false); }));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(modal) << "the preferences never opened";
        Publish({{"data.txt", "new data"}}, {}, "stall/");
        CheckWaiter waiter(mUpdates);
        ASSERT_TRUE(waiter.Check());
        bool found = false;
        for (int i = 0; i < 600 && !found; ++i) {
            ASSERT_TRUE(
                UiLoop::RunOnUiThread([&] { found = mWindow->LatestVersionLabel()->Text() == "1.0.0.2"; }));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(found) << "the check found no release";
        for (int tick = 0; tick < 10; ++tick)
            ASSERT_TRUE(UiLoop::RunOnUiThread([] {}));
        ASSERT_TRUE(UiLoop::RunOnUiThread([&] {
            waitWindowsWhileOpen = Shown<WaitWindow>(mMain).size();
            auto* cancel = static_cast<JButton*>(mWindow->FindChild("CancelButton"));
            cancel->mClicked(cancel);
        }));
        for (int i = 0; i < 600 && !startedAfterClosing; ++i) {
            ASSERT_TRUE(UiLoop::RunOnUiThread([&] {
                startedAfterClosing = !mWindow->Visible(false) && Shown<WaitWindow>(mMain).size() == 1;
            }));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    // Opened from the program's own loop, as the settings button does.
    JSignalSlot::Push([this] { mWindow->Exec(); });
    (void)UiLoop::RunUntil([] { return false; });
    operatorSide.join();
    EXPECT_EQ(waitWindowsWhileOpen, 0u);
    EXPECT_TRUE(startedAfterClosing);
}

// The notes of the latest release show in the window's language: the
// Chinese notes in Simplified Chinese, the English ones in English and in
// Traditional Chinese, which has none of its own; they follow each change
// of language.
TEST_F(AutoUpdateTest, TheReleaseNotesShowInTheWindowsLanguage)
{
    SoftwareSettings::Instance()->AutoUpgrade = false;
    const std::vector<std::string> chinese = {"修复了通话记录", "更快"};
    const std::vector<std::string> english = {"Call records mended", "Faster", "Smaller"};
    Publish({{"data.txt", "new data"}}, {{"Updates-Chinese", chinese}, {"Updates-English", english}});
    OpenWindow();
    ASSERT_TRUE(UiLoop::RunUntil([&] { return mWindow->LatestVersionLabel()->Text() == "1.0.0.2"; }));
    auto notes = [&] {
        std::vector<std::string> shown;
        for (const JString& item : mWindow->UpdatesList()->Items())
            shown.push_back(item.StdString());
        return shown;
    };
    EXPECT_EQ(notes(), chinese);
    const std::pair<int, const std::vector<std::string>*> languages[] = {
        {Language::English, &english},
        {Language::TraditionalChinese, &english},
        {Language::SimplifiedChinese, &chinese}};
    for (auto [language, expected] : languages) {
        SCOPED_TRACE(language);
        Language::Instance()->SetLanguage(language);
        EXPECT_EQ(notes(), *expected);
    }
}

// An update whose download stalls: its wait window offers no Cancel, which
// the preparation cannot take, a second check starts no second update, and
// a system quit aborts it.
TEST_F(AutoUpdateTest, AStalledUpdateStartsOnceAndASystemQuitAbortsIt)
{
    // The package's download never ends by itself.
    Publish({{"data.txt", "new data"}}, {}, "stall/");
    OpenWindow();
    std::atomic<bool> quitSent = false;
    std::chrono::steady_clock::time_point quitAt;
    size_t waitWindowsAfterSecondCheck = 0;
    bool cancelOffered = true;
    std::thread operatorSide([&] {
        bool shown = false;
        for (int i = 0; i < 600 && !shown; ++i) {
            ASSERT_TRUE(UiLoop::RunOnUiThread([&] { shown = Shown<WaitWindow>(mMain).size() == 1; }));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(shown);
        // The preparation cannot be cancelled: its window never offers it.
        ASSERT_TRUE(WaitPastCancelDelay(mMain));
        ASSERT_TRUE(UiLoop::RunOnUiThread(
            [&] { cancelOffered = Shown<WaitWindow>(mMain).front()->CancelOffered(); }));
        // A second finished check while the update runs starts no second one.
        CheckWaiter waiter(mUpdates);
        ASSERT_TRUE(waiter.Check());
        ASSERT_TRUE(
            UiLoop::RunOnUiThread([&] { waitWindowsAfterSecondCheck = Shown<WaitWindow>(mMain).size(); }));
        quitAt = std::chrono::steady_clock::now();
        quitSent = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    // Without the abort the wait window would wait for the download's own
    // time-out of an hour: after 30 s the test ends the transfer itself, and
    // fails.
    std::atomic<bool> returned = false;
    std::thread watchdog([&] {
        while (!returned &&
               (!quitSent || std::chrono::steady_clock::now() - quitAt < std::chrono::seconds(30)))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!returned)
            mUpdates.Shutdown();
    });
    (void)UiLoop::RunUntil([] { return false; });
    const auto end = std::chrono::steady_clock::now();
    returned = true;
    operatorSide.join();
    watchdog.join();
    ASSERT_TRUE(quitSent);
    EXPECT_FALSE(cancelOffered);
    EXPECT_EQ(waitWindowsAfterSecondCheck, 1u);
    EXPECT_LT(end - quitAt, std::chrono::seconds(30));
}

TEST_F(AutoUpdateTest, ASuccessfulUpdateHandsOverAndClosesTheMainWindow)
{
    ASSERT_GT(mStandIn, 0);
    Publish({{"ParlonApp", "#!/bin/sh\necho new > restarted\n"}, {"data.txt", "new data"}});
    OpenWindow();
    (void)UiLoop::RunUntil([&] { return mMainAlive.expired(); });
    ASSERT_TRUE(mMainAlive.expired()) << "the main window was not asked to close";
    // The launcher applies the release once this program's stand-in exits.
    EXPECT_EQ(ReleaseServer::ReadText(mRoot + "/data.txt"), "");
    kill(mStandIn, SIGKILL);
    waitpid(mStandIn, nullptr, 0);
    mStandIn = -1;
    bool restarted = false;
    for (int i = 0; i < 600 && !restarted; ++i) {
        restarted = ReleaseServer::ReadText(mRoot + "/restarted") == "new\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(restarted);
    EXPECT_EQ(ReleaseServer::ReadText(mRoot + "/data.txt"), "new data");
}

} // namespace
