/*
 * Tests the two functions of UpdatePath: Normalize, which turns a relative path into slash form or
 * refuses it, and ParsePlan, which reads the launcher's plan text into entries or refuses the
 * whole text. Each plan line's path goes through the same rules as Normalize, so backslashes come
 * out as slashes and one bad line refuses the plan. Plan lines also may not name the launcher's
 * own files or the staging folder.
 */
#include <app/shell/UpdatePath.h>

#include <gtest/gtest.h>

TEST(UpdatePath, SafeRelativePathsAreStoredWithSlashes)
{
    struct Case
    {
        const char* path;
        // A null value means that Normalize must return no value for the path.
        const char* normalized; // null: refused
    } cases[] = {
        {"a.dll", "a.dll"},     {"Lib/a.dll", "Lib/a.dll"}, {"Lib\\sub\\a.dll", "Lib/sub/a.dll"},
        {"Lib/", "Lib"},        {"a..b/.c", "a..b/.c"},     {"", nullptr},
        {"..\\x.dll", nullptr}, {"C:\\x.dll", nullptr},     {"c:x.dll", nullptr},
        {"\\x.dll", nullptr},   {"/etc/passwd", nullptr},   {"\\\\server\\share\\x", nullptr},
        {"a/../../x", nullptr}, {"a/./x", nullptr},         {".", nullptr},
        {"a\tb", nullptr},      {"a\nF\tb", nullptr},       {"a\x7F", nullptr},
        {"/", nullptr},
    };
    for (const Case& test : cases) {
        std::optional<std::string> normalized = UpdatePath::Normalize(test.path);
        // value_or turns a refusal into the text "(refused)", so a wrongly refused path shows up
        // as a mismatch instead of throwing.
        if (test.normalized)
            EXPECT_EQ(normalized.value_or("(refused)"), test.normalized) << test.path;
        else
            EXPECT_FALSE(normalized) << test.path;
    }
}

TEST(UpdatePath, PlansAreReadWholeOrRefused)
{
    auto plan = UpdatePath::ParsePlan("PARLON_UPDATE_V1\nF\tLib/a.so\nD\told\\b.txt\n");
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 2u);
    EXPECT_EQ((*plan)[0].Action, UpdatePath::PlanEntry::Kind::File);
    EXPECT_EQ((*plan)[0].Path, "Lib/a.so");
    EXPECT_EQ((*plan)[1].Action, UpdatePath::PlanEntry::Kind::Delete);
    EXPECT_EQ((*plan)[1].Path, "old/b.txt");
    // A header with its newline and no lines is a valid, empty plan; the header without the
    // newline is refused below.
    EXPECT_TRUE(UpdatePath::ParsePlan("PARLON_UPDATE_V1\n").value().empty());

    // Each text is refused for one reason: no text, no newline after the header, another version,
    // a byte order mark, CR LF endings, a last line without a newline, an unknown action, a space
    // for the tab, an empty path, a path out of the root on a later line, an absolute path, or an
    // empty line.
    const char* refused[] = {
        "",
        "PARLON_UPDATE_V1",
        "PARLON_UPDATE_V2\n",
        "\xEF\xBB\xBFPARLON_UPDATE_V1\n",
        "PARLON_UPDATE_V1\r\nF\ta\r\n",
        "PARLON_UPDATE_V1\nF\ta",
        "PARLON_UPDATE_V1\nX\ta\n",
        "PARLON_UPDATE_V1\nF a\n",
        "PARLON_UPDATE_V1\nF\t\n",
        "PARLON_UPDATE_V1\nF\ta\nF\t../b\n",
        "PARLON_UPDATE_V1\nD\t/etc/passwd\n",
        "PARLON_UPDATE_V1\n\n",
    };
    for (const char* text : refused)
        EXPECT_FALSE(UpdatePath::ParsePlan(text)) << text;
}

// The launcher's own files and the staging folder are no plan's business,
// however a line spells them.
TEST(UpdatePath, PlansNeverNameTheLauncherOrTheStagingFolder)
{
    struct Case
    {
        const char* line;
        bool accepted;
    } cases[] = {
        {"D\tLauncher", false},
        {"D\tLauncher/", false},
        {"D\tLauncher\\", false},
        {"F\tLauncher", false},
        {"D\tLauncher.new", false},
        {"D\tLauncher.old/", false},
        {"D\t.update", false},
        {"F\t.update/staging/1/x", false},
        {"D\t.update\\UpdatePlan.txt", false},
        {"F\tLib/Launcher", true},
        {"D\tlauncher", true},
        {"D\tLauncher.older", true},
        {"F\t.updates/x", true},
        {"F\tx/.update/y", true},
    };
    // Only a top-level Launcher, Launcher.new, Launcher.old or .update is refused, matched exactly
    // and by case: "launcher", "Launcher.older" and deeper paths pass.
    for (const Case& test : cases) {
        const std::string plan = std::string("PARLON_UPDATE_V1\n") + test.line + "\n";
        EXPECT_EQ(UpdatePath::ParsePlan(plan).has_value(), test.accepted) << test.line;
    }
}
