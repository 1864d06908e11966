/*
 * Tests SoftwareSettings against its settings file on disk. It covers the defaults when the file
 * is missing, the exact JSON a save writes, and how each key is read, clamped or rejected. It also
 * covers what becomes of a file that cannot be read, and how a save that fails leaves the values
 * in force, the file and the Changed signal. The fixture removes the settings file's whole folder
 * before each test, so every test starts with no file. Files are written and read as raw text
 * through shared helpers.
 */
#include <app/common/SoftwareSettings.h>

#include "support/ChildLimits.h"
#include "support/ChildTest.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// This is the exact text a save of untouched values writes: keys in alphabetical order with no
// spaces, BackupPath empty, StatusPopupLocation 1, each popup time 10, and every other number and
// switch 0 or false.
const std::string DefaultFile =
    R"({"AutoBackup":false,"AutoStartup":false,"AutoUpgrade":false,"BackupCycle":0,"BackupPath":"","Language":0,)"
    R"("NotesPopup":false,"NotesPopupLocation":0,"NotesPopupTime":10,"StatusPopup":false,)"
    R"("StatusPopupComingCall":false,"StatusPopupLocation":1,"StatusPopupOutgoingCall":false,)"
    R"("StatusPopupStrangeNumber":false,"StatusPopupTime":10,"WarningPopup":false,"WarningPopupTime":10})";

class SoftwareSettingsFile : public testing::Test
{
protected:
    void SetUp() override
    {
        // The path comes from a fresh default instance. Removing its parent folder, not just the
        // file, also clears the .bad and .bad.N copies left in that folder by earlier tests.
        mPath = SoftwareSettings().SettingsFilePath().StdString();
        std::filesystem::remove_all(std::filesystem::path(mPath).parent_path());
    }

    std::string mPath;
};

} // namespace

// With no file yet, Load reports false while every field keeps its default. Saving those defaults
// writes DefaultFile exactly and leaves no .tmp file, the temporary name a save writes through.
TEST_F(SoftwareSettingsFile, MissingFileKeepsDefaults)
{
    SoftwareSettings settings;
    EXPECT_FALSE(settings.Load());
    EXPECT_TRUE(settings.BackupPath.Get().IsEmpty());
    EXPECT_EQ(settings.Language, 0);
    EXPECT_EQ(settings.StatusPopupLocation, 1);
    EXPECT_EQ(settings.NotesPopupLocation, 0);
    EXPECT_EQ(settings.WarningPopupTime, 10);
    EXPECT_EQ(settings.StatusPopupTime, 10);
    EXPECT_EQ(settings.NotesPopupTime, 10);
    EXPECT_FALSE(settings.NotesPopup);
    EXPECT_FALSE(settings.AutoStartup);

    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(ReadText(mPath), DefaultFile);
    EXPECT_FALSE(std::filesystem::exists(mPath + ".tmp"));
}

TEST_F(SoftwareSettingsFile, SaveAndLoadRoundTrip)
{
    SoftwareSettings settings;
    int changes = 0;
    settings.Changed.Connect([&] { ++changes; }, DirectConnection);
    settings.BackupPath = "/home/operator/备份";
    settings.Language = 2;
    settings.AutoBackup = true;
    settings.BackupCycle = 1;
    settings.AutoUpgrade = true;
    settings.WarningPopupTime = 30;
    settings.StatusPopupLocation = 0;
    settings.StatusPopupComingCall = true;
    settings.StatusPopupStrangeNumber = true;
    settings.NotesPopup = true;
    settings.NotesPopupLocation = 1;
    settings.NotesPopupTime = 0;
    ASSERT_TRUE(settings.Save());
    // Twelve field assignments and one save leave the count at one: setting fields emits nothing,
    // and the save emits once.
    EXPECT_EQ(changes, 1);
    const std::string first = ReadText(mPath);
    // The non-ASCII folder name must appear as raw UTF-8 in the file, not as escaped code points.
    EXPECT_NE(first.find(R"("BackupPath":"/home/operator/备份")"), std::string::npos) << first;
    // A second save of the same values must give byte-identical text, so key order and formatting
    // do not drift between saves.
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(ReadText(mPath), first);

    SoftwareSettings loaded;
    EXPECT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.BackupPath.Get(), "/home/operator/备份");
    EXPECT_EQ(loaded.Language, 2);
    EXPECT_TRUE(loaded.AutoBackup);
    EXPECT_EQ(loaded.BackupCycle, 1);
    EXPECT_TRUE(loaded.AutoUpgrade);
    EXPECT_EQ(loaded.WarningPopupTime, 30);
    EXPECT_EQ(loaded.StatusPopupLocation, 0);
    EXPECT_TRUE(loaded.StatusPopupComingCall);
    EXPECT_FALSE(loaded.StatusPopupOutgoingCall);
    EXPECT_TRUE(loaded.StatusPopupStrangeNumber);
    EXPECT_TRUE(loaded.NotesPopup);
    EXPECT_EQ(loaded.NotesPopupLocation, 1);
    EXPECT_EQ(loaded.NotesPopupTime, 0);
}

TEST_F(SoftwareSettingsFile, ReadsValuesByTheirRules)
{
    // Each row gives a file's text, whether Load should report it complete, and the expected
    // Language, StatusPopupLocation, StatusPopupTime, NotesPopupTime and the two call switches.
    // The rows show the following. The older IncomingCallPopup key feeds StatusPopupComingCall
    // unless that key is present too, and OutgoingCallPopup feeds StatusPopupOutgoingCall.
    // Out-of-range numbers are held at the limits (Language 5 to 2, NotesPopupTime 1000 to 300,
    // StatusPopupTime -1e300 to 0). Language 1.9 reads as 1. A number given for a switch, a JSON
    // array, or a file cut off before its brace makes Load false.
    const struct
    {
        const char* file;
        bool complete;
        int language, statusLocation, statusTime, notesTime;
        bool comingCall, outgoingCall;
    } cases[] = {
        {R"({"IncomingCallPopup":true})", true, 0, 1, 10, 10, true, false},
        {R"({"IncomingCallPopup":true,"StatusPopupComingCall":false,"OutgoingCallPopup":true})", true, 0, 1,
         10, 10, false, true},
        {R"({"Language":5,"StatusPopupLocation":7,"NotesPopupTime":1000})", true, 2, 1, 10, 300, false,
         false},
        {R"({"Language":-1,"StatusPopupLocation":-3,"NotesPopupTime":-4})", true, 0, 0, 10, 0, false, false},
        {R"({"Language":1.9,"StatusPopupLocation":0.5,"StatusPopupTime":1e300})", true, 1, 1, 300, 10, false,
         false},
        {R"({"Language":18446744073709551615,"StatusPopupTime":-1e300})", true, 2, 1, 0, 10, false, false},
        {"\xEF\xBB\xBF{\"Language\":1}", true, 1, 1, 10, 10, false, false},
        // A key of the wrong type keeps its default; every other key counts.
        {R"({"Language":1,"StatusPopupTime":"20","NotesPopupTime":5,"StatusPopupLocation":0})", false, 1, 0,
         10, 5, false, false},
        {R"({"Language":1,"IncomingCallPopup":1})", false, 1, 1, 10, 10, false, false},
        {R"([1,2])", false, 0, 1, 10, 10, false, false},
        {R"({"Language":1)", false, 0, 1, 10, 10, false, false},
    };
    // Each row gets a fresh object, so no value carries over from the row before. The trace puts
    // the file's text in any failure message.
    for (auto& test : cases) {
        SCOPED_TRACE(test.file);
        WriteText(mPath, test.file);
        SoftwareSettings settings;
        EXPECT_EQ(settings.Load(), test.complete);
        EXPECT_EQ(settings.Language, test.language);
        EXPECT_EQ(settings.StatusPopupLocation, test.statusLocation);
        EXPECT_EQ(settings.StatusPopupTime, test.statusTime);
        EXPECT_EQ(settings.NotesPopupTime, test.notesTime);
        EXPECT_EQ(settings.StatusPopupComingCall, test.comingCall);
        EXPECT_EQ(settings.StatusPopupOutgoingCall, test.outgoingCall);
    }
}

// Each number is taken up to its limits and held there one past them.
TEST_F(SoftwareSettingsFile, NumbersAreTakenUpToTheirLimitsAndHeldThere)
{
    // The member pointer lets one loop write any key and read back the matching int field.
    const struct
    {
        const char* key;
        int SoftwareSettings::*field;
        int lowest, highest;
    } numbers[] = {
        {"Language", &SoftwareSettings::Language, 0, 2},
        {"BackupCycle", &SoftwareSettings::BackupCycle, 0, 2},
        {"WarningPopupTime", &SoftwareSettings::WarningPopupTime, 0, 300},
        {"StatusPopupTime", &SoftwareSettings::StatusPopupTime, 0, 300},
        {"NotesPopupTime", &SoftwareSettings::NotesPopupTime, 0, 300},
        {"StatusPopupLocation", &SoftwareSettings::StatusPopupLocation, 0, 1},
        {"NotesPopupLocation", &SoftwareSettings::NotesPopupLocation, 0, 1},
    };
    for (const auto& number : numbers) {
        // For Language, with lowest 0 and highest 2, the four cases write -1, 0, 2 and 3 and
        // expect 0, 0, 2 and 2.
        const std::pair<int, int> cases[] = {{number.lowest - 1, number.lowest},
                                             {number.lowest, number.lowest},
                                             {number.highest, number.highest},
                                             {number.highest + 1, number.highest}};
        for (auto [written, read] : cases) {
            const std::string file = "{\"" + std::string(number.key) + "\":" + std::to_string(written) + "}";
            SCOPED_TRACE(file);
            WriteText(mPath, file);
            SoftwareSettings settings;
            // Load stays true for out-of-range numbers: holding a value at its limit is not a read
            // failure.
            EXPECT_TRUE(settings.Load());
            EXPECT_EQ(settings.*number.field, read);
        }
    }
}

// Each switch is tried on alone: it is written under its own key and read
// back into its own field.
TEST_F(SoftwareSettingsFile, EachSwitchIsKeptUnderItsOwnKey)
{
    const std::pair<const char*, bool SoftwareSettings::*> switches[] = {
        {"AutoBackup", &SoftwareSettings::AutoBackup},
        {"AutoUpgrade", &SoftwareSettings::AutoUpgrade},
        {"AutoStartup", &SoftwareSettings::AutoStartup},
        {"WarningPopup", &SoftwareSettings::WarningPopup},
        {"StatusPopup", &SoftwareSettings::StatusPopup},
        {"StatusPopupComingCall", &SoftwareSettings::StatusPopupComingCall},
        {"StatusPopupOutgoingCall", &SoftwareSettings::StatusPopupOutgoingCall},
        {"StatusPopupStrangeNumber", &SoftwareSettings::StatusPopupStrangeNumber},
    };
    // The last round sets NotesPopup, an atomic of its own, alone.
    for (size_t on = 0; on <= std::size(switches); ++on) {
        // The trace names the one switch turned on in this round.
        SCOPED_TRACE(on < std::size(switches) ? switches[on].first : "NotesPopup");
        SoftwareSettings settings;
        if (on < std::size(switches))
            settings.*switches[on].second = true;
        else
            settings.NotesPopup = true;
        ASSERT_TRUE(settings.Save());
        const std::string file = ReadText(mPath);
        SoftwareSettings loaded;
        ASSERT_TRUE(loaded.Load());
        for (size_t each = 0; each < std::size(switches); ++each) {
            const std::string written = "\"" + std::string(switches[each].first) + "\":";
            // Searching for "Key":true or "Key":false checks the written value of every switch. A
            // switch saved under another switch's key fails here, as well as in the loaded field.
            EXPECT_NE(file.find(written + (each == on ? "true" : "false")), std::string::npos) << written;
            EXPECT_EQ(loaded.*switches[each].second, each == on) << switches[each].first;
        }
        // NotesPopup is checked on its own, since it is not in the member-pointer table.
        EXPECT_NE(file.find(on == std::size(switches) ? "\"NotesPopup\":true" : "\"NotesPopup\":false"),
                  std::string::npos);
        EXPECT_EQ(loaded.NotesPopup, on == std::size(switches));
    }
}

// A file with only the older IncomingCallPopup key, once loaded and saved, carries that value
// under StatusPopupComingCall and no longer holds the old key.
TEST_F(SoftwareSettingsFile, OlderKeysAreNotWritten)
{
    WriteText(mPath, R"({"IncomingCallPopup":true})");
    SoftwareSettings settings;
    ASSERT_TRUE(settings.Load());
    ASSERT_TRUE(settings.Save());
    const std::string text = ReadText(mPath);
    EXPECT_NE(text.find(R"("StatusPopupComingCall":true)"), std::string::npos);
    EXPECT_EQ(text.find("IncomingCallPopup"), std::string::npos);
}

// Two unreadable files in turn: one cut off, and one with a string where a number belongs. Each
// Load keeps its text under the next free name, .bad and then .bad.1. Later saves must not keep
// aside the program's own well-formed file, so no .bad.2 appears.
TEST_F(SoftwareSettingsFile, EveryUnreadableFileIsKeptAsideBeforeTheFirstSave)
{
    const std::vector<std::string> bad = {"{\"Language\":", R"({"StatusPopupTime":"20"})"};
    const std::vector<std::string> names = {mPath + ".bad", mPath + ".bad.1"};
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i]);
        WriteText(mPath, bad[i]);
        SoftwareSettings settings;
        EXPECT_FALSE(settings.Load());
        // SetAsideFile reports the name that Load chose for the kept text.
        EXPECT_EQ(settings.SetAsideFile(), JString(names[i].c_str()));
        ASSERT_TRUE(settings.Save());
        EXPECT_EQ(ReadText(mPath), DefaultFile);

        // Only the file that failed is kept aside, not the program's own.
        settings.Language = 1;
        ASSERT_TRUE(settings.Save());
        EXPECT_FALSE(std::filesystem::exists(mPath + ".bad.2"));
    }
    // Both kept files still hold the exact bytes of the files that failed.
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_EQ(ReadText(names[i]), bad[i]);
}

// An unreadable file that cannot be set aside, nor a copy of it kept, while
// its folder takes no new name stays where it is: a save then fails and
// leaves it whole, and once the folder takes names again the save sets it
// aside first. Unreadable, and unreadable in one value.
TEST_F(SoftwareSettingsFile, AFileThatCouldNotBeSetAsideIsNeverOverwritten)
{
    if (RanInChild())
        return;
    // Folder permissions are what stop the set-aside in this test, so it cannot go on unless
    // ObeyFilePermissions reports that they hold.
    ASSERT_TRUE(ObeyFilePermissions());
    const std::filesystem::path folder = std::filesystem::path(mPath).parent_path();
    for (const std::string text : {"{\"Language\":", R"({"Language":2,"StatusPopupTime":"20"})"}) {
        SCOPED_TRACE(text);
        WriteText(mPath, text);
        // Mode 0500 gives the owner read and search rights on the folder but no write right. No
        // new name can be made in it, neither a rename to .bad nor a new copy.
        std::filesystem::permissions(folder, std::filesystem::perms(0500));
        SoftwareSettings settings;
        EXPECT_FALSE(settings.Load());
        // An empty result means nothing was kept aside.
        EXPECT_EQ(settings.SetAsideFile(), JString());
        EXPECT_FALSE(settings.Save());
        // SaveFailure().Word names why the save was refused. Nothing is written over the file that
        // is still unkept.
        EXPECT_STREQ(settings.SaveFailure().Word, "SettingsFileNotWritten");
        EXPECT_EQ(ReadText(mPath), text);

        // Once write rights are back, the same object's Save first keeps the old text as .bad and
        // only then replaces the file.
        std::filesystem::permissions(folder, std::filesystem::perms(0700));
        ASSERT_TRUE(settings.Save());
        EXPECT_EQ(settings.SetAsideFile(), JString((mPath + ".bad").c_str()));
        EXPECT_EQ(ReadText(mPath + ".bad"), text);
        EXPECT_NE(ReadText(mPath), text);
        // Removing .bad lets the second text also land under .bad rather than .bad.1.
        std::filesystem::remove(mPath + ".bad");
    }
}

// One value of the wrong type costs that value alone: the program comes up
// with every other preference of the file, which stays in place (the operator
// may never save), and a copy of it is kept aside, once.
TEST_F(SoftwareSettingsFile, AWrongTypedKeyKeepsEveryOtherKeyAndACopyOfTheFile)
{
    // Two of the six keys have the wrong type: a string for a switch and an array for a time. The
    // other four keys must still be read.
    const std::string text = R"({"BackupPath":"/srv/备份","Language":2,"StatusPopup":"yes",)"
                             R"("StatusPopupTime":30,"NotesPopup":true,"NotesPopupTime":[5]})";
    WriteText(mPath, text);
    // Two starts in a row with the same file. The second must reuse the .bad copy from the first,
    // because its bytes match, rather than adding .bad.1.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        SoftwareSettings settings;
        EXPECT_FALSE(settings.Load());
        EXPECT_EQ(settings.BackupPath.Get(), "/srv/备份");
        EXPECT_EQ(settings.Language, 2);
        EXPECT_FALSE(settings.StatusPopup);
        EXPECT_EQ(settings.StatusPopupTime, 30);
        EXPECT_TRUE(settings.NotesPopup);
        EXPECT_EQ(settings.NotesPopupTime, 10);
        // The rejected keys are listed in file order, since StatusPopup comes before
        // NotesPopupTime even though alphabetical order would swap them.
        ASSERT_EQ(settings.UnreadKeys().Size(), 2);
        EXPECT_EQ(settings.UnreadKeys()[0], "StatusPopup");
        EXPECT_EQ(settings.UnreadKeys()[1], "NotesPopupTime");
        EXPECT_EQ(ReadText(mPath), text);
        // The same file at the next start: the copy kept then serves.
        EXPECT_EQ(settings.SetAsideFile(), JString((mPath + ".bad").c_str()));
        EXPECT_EQ(ReadText(mPath + ".bad"), text);
        EXPECT_FALSE(std::filesystem::exists(mPath + ".bad.1"));
    }
    SoftwareSettings settings;
    (void)settings.Load();
    // After one save the file holds only well-typed values, so the next Load is complete with no
    // unread keys. The .bad copy from before stays untouched.
    ASSERT_TRUE(settings.Save());
    SoftwareSettings saved;
    EXPECT_TRUE(saved.Load());
    EXPECT_TRUE(saved.UnreadKeys().IsEmpty());
    EXPECT_EQ(saved.BackupPath.Get(), "/srv/备份");
    EXPECT_EQ(ReadText(mPath + ".bad"), text);
}

// A save that fails leaves the values in force and the file as they were,
// emits nothing, and says why.
TEST_F(SoftwareSettingsFile, AFailedSaveChangesNothingAndSaysWhy)
{
    // Save(proposed) takes its values from another object. The asserts at the end show they are
    // applied, and Changed emitted, only when the save succeeds.
    SoftwareSettings settings;
    settings.BackupPath = "/srv/old";
    ASSERT_TRUE(settings.Save());
    int changes = 0;
    settings.Changed.Connect([&] { ++changes; }, DirectConnection);
    SoftwareSettings proposed;
    proposed.BackupPath = "/srv/new";
    proposed.Language = 2;
    proposed.NotesPopup = true;
    const std::string before = ReadText(mPath);
    const std::filesystem::path folder = std::filesystem::path(mPath).parent_path();

    // The settings file cannot be replaced: a folder stands where the
    // temporary file goes, which stops even root.
    std::filesystem::create_directory(mPath + ".tmp");
    EXPECT_FALSE(settings.Save(proposed));
    EXPECT_STREQ(settings.SaveFailure().Word, "SettingsFileNotWritten");
    // The failure names the settings file itself as the path that could not be written.
    EXPECT_EQ(settings.SaveFailure().Path, JString(mPath.c_str()));
    std::filesystem::remove(mPath + ".tmp");

    // The autostart entry cannot be written: the file is put back.
    const std::filesystem::path autostart = folder.parent_path() / "autostart";
    // A plain file named autostart beside the configuration folder leaves no place for the
    // autostart entry once AutoStartup is asked for.
    std::filesystem::remove_all(autostart);
    std::ofstream(autostart) << "not a folder";
    proposed.AutoStartup = true;
    EXPECT_FALSE(settings.Save(proposed));
    EXPECT_STREQ(settings.SaveFailure().Word, "AutostartEntryNotWritten");
    // The settings file must read exactly as before, even though writing it could succeed on its
    // own.
    EXPECT_EQ(ReadText(mPath), before);
    std::filesystem::remove(autostart);

    // No configuration folder can be made.
    std::filesystem::remove_all(folder);
    // A plain file where the configuration folder should be means the folder cannot be made, and
    // the failure names that folder.
    std::ofstream(folder) << "not a folder";
    EXPECT_FALSE(settings.Save(proposed));
    EXPECT_STREQ(settings.SaveFailure().Word, "ConfigurationFolderNotMade");
    EXPECT_EQ(settings.SaveFailure().Path, JString(folder.c_str()));
    std::filesystem::remove(folder);

    // After three failed saves the values in force are still those of the first save, and Changed
    // never fired.
    EXPECT_EQ(settings.BackupPath.Get(), "/srv/old");
    EXPECT_EQ(settings.Language, 0);
    EXPECT_FALSE(settings.NotesPopup);
    EXPECT_FALSE(settings.AutoStartup);
    EXPECT_EQ(changes, 0);

    // With AutoStartup off again, no autostart entry is needed and the removed folder is made
    // anew. This save succeeds and emits once.
    proposed.AutoStartup = false;
    ASSERT_TRUE(settings.Save(proposed));
    EXPECT_EQ(settings.BackupPath.Get(), "/srv/new");
    EXPECT_EQ(settings.Language, 2);
    EXPECT_TRUE(settings.NotesPopup);
    EXPECT_EQ(changes, 1);
}

// Written with U+FFFD in its place, the name would point elsewhere after the
// next start, so the save is refused and the preferences window stays open.
TEST_F(SoftwareSettingsFile, FolderNameThatIsNotUtf8IsRefused)
{
    // The bytes 0xFF and 0xFE can never appear in valid UTF-8. The save is refused: the file stays
    // as DefaultFile and Changed does not fire.
    SoftwareSettings settings;
    ASSERT_TRUE(settings.Save());
    int changes = 0;
    settings.Changed.Connect([&] { ++changes; }, DirectConnection);
    settings.BackupPath = JString("/backup/\xFF\xFE");
    settings.Language = 2;
    EXPECT_FALSE(settings.Save());
    EXPECT_EQ(ReadText(mPath), DefaultFile);
    EXPECT_EQ(changes, 0);
}
