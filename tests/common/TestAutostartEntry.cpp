/*
 * Tests that saving settings with start-up on writes the desktop autostart entry and that saving
 * with it off removes it, along with what the entry's Exec, Path and Icon lines hold for program
 * paths of several shapes. Value reads one key from the written text, and DesktopFileValid runs
 * desktop-file-validate over the file and demands that it print nothing. MakeFile creates the
 * program files under test folders so the paths handed to Target and Install exist. The last two
 * tests remove the entry at their end.
 */
#include <app/common/AutostartEntry.h>
#include <app/common/SoftwareSettings.h>

#include <corekit/JFilePath.h>

#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The line of the entry that starts with key and "=", without them.
std::string Value(const std::string& entry, const std::string& key)
{
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "<none>";
}

// desktop-file-validate exits with 0 also when it has warnings and hints to
// give: the entry is valid when it says nothing at all.
testing::AssertionResult DesktopFileValid(const std::string& path)
{
    // The path goes in as $0, not spliced into the command text, so its quotes, spaces and dollars
    // reach the tool unchanged; 2>&1 puts warnings into report.
    ChildProcess validator({"sh", "-c", "exec desktop-file-validate \"$0\" 2>&1", path});
    std::string report;
    const int status = validator.Wait(report);
    // Exit status 0 with any text, even a hint, is a failure.
    if (status == 0 && report.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "desktop-file-validate ended with " << status << ":\n" << report;
}

std::string MakeFile(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream writes and closes the file at the end of this statement.
    std::ofstream(path) << "#!/bin/sh\n";
    return path.string();
}

} // namespace

TEST(AutostartEntry, SettingsSaveWritesAndRemovesTheEntry)
{
    const std::string entryPath = AutostartEntry::FilePath().StdString();
    ASSERT_EQ(entryPath, TestHome() + "/.config/autostart/ParlonApp.desktop");
    const std::string program = JFilePath::ApplicationFilePath().StdString();

    SoftwareSettings settings;
    settings.AutoStartup = true;
    ASSERT_TRUE(settings.Save());
    const std::string entry = ReadText(entryPath);
    // Exec holds the running test program's own path in double quotes, Path its folder, and Icon a
    // file under that folder.
    EXPECT_EQ(Value(entry, "Exec"), "\"" + program + "\"");
    EXPECT_EQ(Value(entry, "Path"), std::filesystem::path(program).parent_path().string());
    EXPECT_EQ(Value(entry, "Icon"), Value(entry, "Path") + "/Resources/Images/AppIcon.png");
    EXPECT_TRUE(DesktopFileValid(entryPath)) << entry;

    settings.AutoStartup = false;
    ASSERT_TRUE(settings.Save());
    EXPECT_FALSE(std::filesystem::exists(entryPath));
    // Saving again with the entry already gone must still succeed.
    ASSERT_TRUE(settings.Save());
}

TEST(AutostartEntry, ProgramInLibFolderStartsThroughTheLauncher)
{
    // Only a program in a folder named exactly Lib, with a Launcher in the folder above, maps to
    // that Launcher; lower-case lib, bin, and a Lib folder with no Launcher beside it map to
    // themselves.
    const std::filesystem::path root = MakeTestFolder("install");
    const std::string launcher = MakeFile(root / "Launcher");
    const std::string program = MakeFile(root / "Lib" / "ParlonApp");
    const std::string lowerCase = MakeFile(root / "lib" / "ParlonApp");
    const std::string elsewhere = MakeFile(root / "bin" / "ParlonApp");
    const std::filesystem::path bare = MakeTestFolder("bare");
    const std::string alone = MakeFile(bare / "Lib" / "ParlonApp");

    EXPECT_EQ(AutostartEntry::Target(program.c_str()), launcher.c_str());
    EXPECT_EQ(AutostartEntry::Target(lowerCase.c_str()), lowerCase.c_str());
    EXPECT_EQ(AutostartEntry::Target(elsewhere.c_str()), elsewhere.c_str());
    EXPECT_EQ(AutostartEntry::Target(alone.c_str()), alone.c_str());

    ASSERT_TRUE(AutostartEntry::Install(program.c_str()));
    const std::string entry = ReadText(AutostartEntry::FilePath().StdString());
    EXPECT_EQ(Value(entry, "Exec"), "\"" + launcher + "\"");
    // Path and Icon follow the launcher's folder, root, not the Lib folder.
    EXPECT_EQ(Value(entry, "Path"), root.string());
    EXPECT_EQ(Value(entry, "Icon"), root.string() + "/Resources/Images/AppIcon.png");
    ASSERT_TRUE(AutostartEntry::Remove());
}

TEST(AutostartEntry, ExecLineQuotesEveryReservedCharacter)
{
    const std::string home = MakeTestFolder("quoting");
    // In Exec, a backslash precedes $, `, " and \, and then every backslash is doubled as a string
    // escape: dollar$and`tick becomes dollar\\$and\\`tick, and % becomes %%. Path only doubles
    // backslashes. Characters such as ; & | < > ( ) * ? # ~ and non-ASCII pass unchanged inside
    // the quotes.
    const struct
    {
        std::string folder;
        std::string exec;
        std::string path;
    } cases[] = {
        {"with space", R"("HOME/with space/ParlonApp")", "HOME/with space"},
        {"dollar$and`tick", R"("HOME/dollar\\$and\\`tick/ParlonApp")", "HOME/dollar$and`tick"},
        {R"(quote"and\backslash)", R"("HOME/quote\\"and\\\\backslash/ParlonApp")",
         R"(HOME/quote"and\\backslash)"},
        {"per%cent 'single'", R"("HOME/per%%cent 'single'/ParlonApp")", "HOME/per%cent 'single'"},
        {"中文;&|<>()*?#~", R"("HOME/中文;&|<>()*?#~/ParlonApp")", "HOME/中文;&|<>()*?#~"},
    };
    // Replaces the first HOME only; each expected string holds it once.
    auto withHome = [&](std::string text) { return text.replace(text.find("HOME"), 4, home); };
    for (auto& test : cases) {
        SCOPED_TRACE(test.folder);
        const std::string program = MakeFile(std::filesystem::path(home) / test.folder / "ParlonApp");
        // Each case overwrites the same entry file.
        ASSERT_TRUE(AutostartEntry::Install(program.c_str()));
        const std::string entryPath = AutostartEntry::FilePath().StdString();
        const std::string entry = ReadText(entryPath);
        EXPECT_EQ(Value(entry, "Exec"), withHome(test.exec));
        EXPECT_EQ(Value(entry, "Path"), withHome(test.path));
        EXPECT_EQ(Value(entry, "Icon"), withHome(test.path) + "/Resources/Images/AppIcon.png");
        EXPECT_TRUE(DesktopFileValid(entryPath)) << entry;
    }
    ASSERT_TRUE(AutostartEntry::Remove());
}
