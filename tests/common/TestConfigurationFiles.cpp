#include <app/common/AutostartEntry.h>
#include <app/common/ContactManager.h>
#include <app/common/SoftwareSettings.h>

#include "support/ChildLimits.h"
#include "support/ChildTest.h"
#include "support/TestEnvironment.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Every file a change in the configuration folder rewrites, on a disk that
// loses the write: the change fails and says so, and the old file stays as
// it was, as do the values in force; so does a file whose copy is owed.
TEST(ConfigurationFiles, AFailedSyncLeavesEachAsItWas)
{
    if (RanInChild(FailingSyncs()))
        return;
    // The old files, written while the disk still keeps what it is given.
    ContactManager& book = *ContactManager::Instance();
    ContactItem old;
    old.Name = "Old";
    old.PhoneNumber = "5550001";
    ASSERT_TRUE(book.AddContact(old));
    SoftwareSettings settings;
    settings.BackupPath = "/srv/old";
    ASSERT_TRUE(settings.Save());
    const std::string program = MakeTestFolder("installed") + "/ParlonApp";
    WriteText(program, "#!/bin/sh\n");
    ASSERT_TRUE(AutostartEntry::Install(program.c_str()));

    struct Case
    {
        const char* Name;
        JString Path;
        // The change; false when it failed.
        std::function<bool()> Change;
        // What is in force afterwards is what was before.
        std::function<void()> Unchanged;
    };
    const Case cases[] = {
        {"contacts", book.FilePath(),
         [&] {
             ContactItem added;
             added.Name = "New";
             added.PhoneNumber = "5550002";
             return book.AddContact(added);
         },
         [&] { EXPECT_EQ(book.Count(), 1); }},
        {"settings", settings.SettingsFilePath(),
         [&] {
             SoftwareSettings proposed;
             proposed.BackupPath = "/srv/new";
             proposed.Language = 2;
             return settings.Save(proposed);
         },
         [&] {
             EXPECT_STREQ(settings.SaveFailure().Word, "SettingsFileNotWritten");
             EXPECT_EQ(settings.SaveFailure().Path, settings.SettingsFilePath());
             EXPECT_EQ(settings.BackupPath.Get(), "/srv/old");
             EXPECT_EQ(settings.Language, 0);
         }},
        {"autostart entry", AutostartEntry::FilePath(),
         [&] { return AutostartEntry::Install((program + "-moved").c_str()); }, [] {}},
    };
    std::vector<std::string> before;
    for (const Case& c : cases)
        before.push_back(ReadText(c.Path.StdString()));
    ASSERT_TRUE(FailSyncsOf(""));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(before[i].empty());
        EXPECT_FALSE(c.Change());
        EXPECT_EQ(ReadText(c.Path.StdString()), before[i]);
        EXPECT_FALSE(std::filesystem::exists(c.Path.StdString() + ".tmp"));
        c.Unchanged();
    }

    // A settings file read in part: the copy of it cannot be kept, neither
    // at once nor before the save, which fails and leaves it in its place.
    const std::string path = settings.SettingsFilePath().StdString();
    const std::string inPart = R"({"Language":2,"StatusPopupTime":"20"})";
    WriteText(path, inPart);
    SoftwareSettings partly;
    EXPECT_FALSE(partly.Load());
    EXPECT_EQ(partly.SetAsideFile(), JString());
    EXPECT_FALSE(partly.Save());
    EXPECT_STREQ(partly.SaveFailure().Word, "SettingsFileNotWritten");
    EXPECT_EQ(ReadText(path), inPart);
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

} // namespace
