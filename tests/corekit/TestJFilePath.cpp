/*
 * Tests how JFilePath splits path text, resolves links and dots, and makes paths absolute. It also
 * tests the user and program folders built from HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and the
 * running program's file. ScopedEnvironment changes those variables for one case and puts them
 * back afterwards, so cases in a loop do not see each other's values. The last test runs in a
 * child process started from a copy of the test program, because it replaces that program's file.
 */
#include <corekit/JFilePath.h>

#include "support/ChildTest.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {
// The test program this file is linked into, as the build names it.
constexpr const char* ProgramName = PARLON_TEST_PROGRAM;

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class ScopedEnvironment
{
public:
    // The old value is saved before Apply changes it, so the destructor can restore it, or unset
    // the variable when it had none. mName is kept only as a pointer, so name must outlive the
    // object.
    ScopedEnvironment(const char* name, std::optional<std::string> value) : mName(name)
    {
        if (const char* old = getenv(name))
            mOld = old;
        Apply(value);
    }
    ~ScopedEnvironment() { Apply(mOld); }

private:
    void Apply(const std::optional<std::string>& value)
    {
        if (value)
            setenv(mName, value->c_str(), 1);
        else
            unsetenv(mName);
    }

    const char* mName;
    std::optional<std::string> mOld;
};
} // namespace

TEST(JFilePath, Components)
{
    struct Case
    {
        const char* path;
        const char* file_name;
        const char* extension;
        const char* directory;
    };
    // Extension starts at the last dot of the file name and keeps that dot, so a trailing dot
    // gives "." while a lone leading dot, as in .hidden, gives none. With no separator the
    // directory is empty.
    const Case cases[] = {
        {"a/b.tar.gz", "b.tar.gz", ".gz", "a"},   {"a/b", "b", "", "a"},
        {"/x/y/report.", "report.", ".", "/x/y"}, {"/x/.hidden", ".hidden", "", "/x"},
        {"name.txt", "name.txt", ".txt", ""},     {"", "", "", ""},
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.path);
        JFilePath path(test.path);
        EXPECT_EQ(path.IsEmpty(), test.path[0] == '\0');
        EXPECT_EQ(path.ToString(), test.path);
        EXPECT_EQ(path.FileName().ToString(), test.file_name);
        EXPECT_EQ(path.Extension().ToString(), test.extension);
        EXPECT_EQ(path.Directory().ToString(), test.directory);
    }
    EXPECT_TRUE(JFilePath(nullptr).IsEmpty());
}

TEST(JFilePath, CanonicalResolvesLinksDotsAndRelativePaths)
{
    // The folder is made canonical first, so the expected results carry no link that lies above
    // the test folder.
    auto folder = fs::canonical(MakeTestFolder("canonical")).string();
    fs::create_directories(folder + "/real/sub");
    fs::create_directory_symlink("real", folder + "/link");
    auto relative = fs::relative(folder, fs::current_path()).string();
    struct Case
    {
        std::string path;
        std::string canonical;
    };
    // The third case shows that components past the last existing one are kept, with their ..
    // still applied: link/missing/../other/file becomes real/other/file.
    const Case cases[] = {
        {folder + "/real/sub/../sub/./", folder + "/real/sub"},
        {folder + "/link/sub", folder + "/real/sub"},
        {folder + "/link/missing/../other/file", folder + "/real/other/file"},
        {relative + "/link", folder + "/real"},
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.path);
        JFilePath path(test.path.c_str());
        ASSERT_TRUE(path.Canonical());
        EXPECT_EQ(path.ToString(), JString(test.canonical));
    }
}

TEST(JFilePath, CanonicalFailureKeepsThePath)
{
    auto folder = MakeTestFolder("canonical-loop");
    // The link points at itself, so resolving folder/loop/file never reaches a real entry, and
    // Canonical must leave the text as given.
    fs::create_symlink("loop", folder + "/loop");
    auto text = folder + "/loop/file";
    JFilePath path(text.c_str());
    EXPECT_FALSE(path.Canonical());
    EXPECT_EQ(path.ToString(), JString(text));
}

TEST(JFilePath, Absolute)
{
    auto cwd = fs::current_path().string();
    EXPECT_EQ(JFilePath("x/y").Absolute().ToString(), JString(cwd + "/x/y"));
    // An absolute path comes back unchanged, with its .. left in place.
    EXPECT_EQ(JFilePath("/x/../y").Absolute().ToString(), "/x/../y");
}

TEST(JFilePath, AppLocationsAreTheXdgFoldersFollowedByTheProgramName)
{
    auto config = std::string(getenv("XDG_CONFIG_HOME"));
    auto data = std::string(getenv("XDG_DATA_HOME"));
    EXPECT_EQ(JFilePath::AppConfigLocation(), JString(config + "/" + ProgramName));
    EXPECT_EQ(JFilePath::AppDataLocation(), JString(data + "/" + ProgramName));
}

TEST(JFilePath, UserLocationsFollowTheEnvironment)
{
    using Value = std::optional<std::string>;
    struct Case
    {
        const char* name;
        Value home, config, data;
        std::string app_config, app_data, temp, desktop;
    };
    auto app = std::string("/") + ProgramName;
    // Trailing separators are trimmed without turning / into an empty folder. Unset, empty or
    // relative XDG values fall back to .config and .local/share under HOME. Temp sits under the
    // config folder, and Desktop needs a usable HOME.
    const Case cases[] = {
        {"all set", "/h", "/c", "/d", "/c" + app, "/d" + app, "/c/Temp", "/h/Desktop"},
        {"trailing separators", "/h/", "/c//", "/d/", "/c" + app, "/d" + app, "/c/Temp", "/h/Desktop"},
        {"root folders", "/", "/", "/", app, app, "/Temp", "/Desktop"},
        {"defaults under home", "/h", std::nullopt, std::nullopt, "/h/.config" + app, "/h/.local/share" + app,
         "/h/.config/Temp", "/h/Desktop"},
        {"empty values count as unset", "/h", "", "", "/h/.config" + app, "/h/.local/share" + app,
         "/h/.config/Temp", "/h/Desktop"},
        {"relative values are ignored", "/h", "c", "d", "/h/.config" + app, "/h/.local/share" + app,
         "/h/.config/Temp", "/h/Desktop"},
        {"no home, no defaults", std::nullopt, std::nullopt, std::nullopt, "", "", "", ""},
        {"empty home", "", std::nullopt, std::nullopt, "", "", "", ""},
        {"relative home", "h", std::nullopt, std::nullopt, "", "", "", ""},
        {"no home but XDG set", std::nullopt, "/c", "/d", "/c" + app, "/d" + app, "/c/Temp", ""},
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The three guards live for one iteration and restore the variables in reverse order when
        // it ends.
        ScopedEnvironment home("HOME", test.home);
        ScopedEnvironment config("XDG_CONFIG_HOME", test.config);
        ScopedEnvironment data("XDG_DATA_HOME", test.data);
        EXPECT_EQ(JFilePath::AppConfigLocation(), JString(test.app_config));
        EXPECT_EQ(JFilePath::AppDataLocation(), JString(test.app_data));
        EXPECT_EQ(JFilePath::TempLocation(), JString(test.temp));
        EXPECT_EQ(JFilePath::DesktopLocation(), JString(test.desktop));
    }
}

TEST(JFilePath, HomeDesktopAndDocuments)
{
    ScopedEnvironment home("HOME", "/home/user/");
    EXPECT_EQ(JFilePath::HomeLocation(), "/home/user");
    EXPECT_EQ(JFilePath::DesktopLocation(), "/home/user/Desktop");
    EXPECT_EQ(JFilePath::DocumentsLocation(), "/home/user/Documents");
}

TEST(JFilePath, ApplicationPathIsTheRunningProgram)
{
    JString path = JFilePath::ApplicationFilePath();
    EXPECT_TRUE(fs::is_regular_file(path.Data()));
    EXPECT_EQ(JFilePath(path).FileName().ToString(), ProgramName);
    EXPECT_EQ(JFilePath::ApplicationDirPath() + "/" + ProgramName, path);
}

// A reinstall or an update replaces the program's file while it runs; the
// settings and contacts must still go to the folder they came from.
TEST(JFilePath, FoldersStayWhenTheProgramFileIsReplaced)
{
    if (!InChildTest()) {
        // On a copy of this program, so the build's own file stays as it is.
        const std::string copy = MakeTestFolder("replaced") + "/" + ProgramName;
        // The copy is taken from /proc/self/exe, and RunThisTestInChild is given its path. The
        // child must exit with 0.
        fs::copy_file(fs::read_symlink("/proc/self/exe"), copy);
        EXPECT_EQ(RunThisTestInChild({}, copy), 0);
        return;
    }
    const JString config = JFilePath::AppConfigLocation();
    const JString data = JFilePath::AppDataLocation();
    const JString program = JFilePath::ApplicationFilePath();
    ASSERT_EQ(config, JString((std::string(getenv("XDG_CONFIG_HOME")) + "/" + ProgramName).c_str()));

    const std::string file = program.StdString();
    // Copying and then renaming over the file swaps in a new one while this process keeps the old,
    // now unlinked, file. The kernel then shows /proc/self/exe with a " (deleted)" suffix, which
    // the assertion confirms before the folders are asked for again.
    fs::copy_file(file, file + ".new");
    fs::rename(file + ".new", file);
    ASSERT_EQ(fs::read_symlink("/proc/self/exe").string(), file + " (deleted)");

    EXPECT_EQ(JFilePath::AppConfigLocation(), config);
    EXPECT_EQ(JFilePath::AppDataLocation(), data);
    EXPECT_EQ(JFilePath::ApplicationFilePath(), program);
}
