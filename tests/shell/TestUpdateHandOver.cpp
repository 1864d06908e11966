#include <app/shell/SoftwareUpdateManager.h>

#include "ReleaseServer.h"
#include "UpdateTestTree.h"
#include "support/ChildLimits.h"
#include "support/ChildTest.h"
#include "support/SyscallTrace.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using json = nlohmann::json;

namespace {

const std::string LauncherProgram = PARLON_LAUNCHER_PATH;

pid_t Spawn(std::vector<std::string> arguments, const std::string& folder = {})
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int ExitCode(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The launcher by itself, as the program hands over to it once it has
// exited: writes the plan into the staging folder and applies it in the
// root; the launcher's exit code.
int ApplyPlan(const std::string& root, const std::string& staging, const std::string& plan)
{
    const pid_t gone = Spawn({"true"});
    ExitCode(gone);
    ReleaseServer::WriteText(staging + "/UpdatePlan.txt", plan);
    return ExitCode(Spawn(
        {LauncherProgram, "--apply-update", staging + "/UpdatePlan.txt", "--pid", std::to_string(gone)}, root));
}

mode_t Mode(const std::string& path)
{
    struct stat info
    {
    };
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Waits up to a minute for the file to hold the text.
bool WaitForText(const std::string& path, const std::string& text)
{
    for (int i = 0; i < 600; ++i) {
        if (ReleaseServer::ReadText(path) == text)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

void WriteFile(const std::string& path, const std::string& content, mode_t mode)
{
    ReleaseServer::WriteText(path, content);
    chmod(path.c_str(), mode);
}

class UpdateHandOverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRelease.Start()) << "the HTTPS release server did not start";
        WriteFile(mRoot + "/ParlonApp", "#!/bin/sh\necho old > restarted\n", 0755);
        WriteFile(mRoot + "/Launcher", mLauncher, 0755);
        WriteFile(mRoot + "/data.txt", "old data", 0644);
        WriteFile(mRoot + "/tool.sh", "#!/bin/sh\necho old\n", 0750);
        WriteFile(mRoot + "/obsolete.txt", "obsolete", 0644);
    }

    void TearDown() override
    {
        if (mStandIn > 0 && kill(mStandIn, SIGKILL) == 0)
            ExitCode(mStandIn);
    }

    bool Prepare(const std::vector<ReleaseServer::File>& files)
    {
        mRelease.Publish("1.0.0.2", {{"Schema", 1},
                                     {"Version", "1.0.0.2"},
                                     {"Files", mRelease.Package(files, "")},
                                     {"Delete", {"obsolete.txt"}}});
        return mWaiter.Check() && mManager.PrepareUpdate();
    }

    const std::string mLauncher = ReleaseServer::ReadText(LauncherProgram);
    ReleaseServer mRelease;
    std::string mRoot = MakeTestFolder(std::string("install root with spaces/") +
                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    pid_t mStandIn = Spawn({"sleep", "600"});
    SoftwareUpdateManager mManager{mRoot.c_str(), mStandIn};
    CheckWaiter mWaiter{mManager};
};

TEST_F(UpdateHandOverTest, TheLauncherInstallsTheReleaseAfterTheProgramExits)
{
    ASSERT_GT(mStandIn, 0);
    const std::vector<ReleaseServer::File> release = {
        {"ParlonApp", "#!/bin/sh\necho new > restarted\n"},
        {"Launcher", mLauncher + "\n"},
        {"data.txt", "new data"},
        {"tool.sh", "#!/bin/sh\necho new\n"},
        {"bin/newtool", "#!/bin/sh\necho tool\n"},
        {"bin/elf", "\x7F"
                    "ELF and the rest"},
        {"share/readme.txt", "plain text"},
    };
    ASSERT_TRUE(Prepare(release));
    EXPECT_EQ(ReleaseServer::ReadText(mManager.PlanPath().Data()),
              "PARLON_UPDATE_V1\nF\tParlonApp\nF\tdata.txt\nF\ttool.sh\nF\tbin/newtool\nF\tbin/elf\n"
              "F\tshare/readme.txt\nD\tobsolete.txt\n");
    const auto before = TreeDigests(mRoot);

    ASSERT_TRUE(mManager.LaunchUpdater());
    // The new launcher is in place before it starts; the old one is kept.
    EXPECT_EQ(ReleaseServer::ReadText(mRoot + "/Launcher"), mLauncher + "\n");
    EXPECT_EQ(ReleaseServer::ReadText(mRoot + "/Launcher.old"), mLauncher);
    EXPECT_EQ(Mode(mRoot + "/Launcher"), 0755u);

    // Nothing changes while the program runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(ReleaseServer::ReadText(mRoot + "/data.txt"), "old data");
    EXPECT_FALSE(std::filesystem::exists(mRoot + "/restarted"));

    // Killed but not yet reaped: a zombie that must not look alive.
    kill(mStandIn, SIGKILL);
    ASSERT_TRUE(WaitForText(mRoot + "/restarted", "new\n"));
    ExitCode(mStandIn);

    std::map<std::string, std::string> expected = before;
    expected.erase("obsolete.txt");
    expected.erase("restarted");
    const std::string sources = TestHome() + "/release-sources/";
    for (const ReleaseServer::File& file : release)
        expected[file.Path] = ReleaseServer::Sha256Sum(sources + file.Path);
    expected["Launcher.old"] = before.at("Launcher");
    auto after = TreeDigests(mRoot);
    after.erase("restarted");
    EXPECT_EQ(after, expected);

    EXPECT_EQ(Mode(mRoot + "/tool.sh"), 0750u);
    EXPECT_EQ(Mode(mRoot + "/ParlonApp"), 0755u);
    EXPECT_EQ(Mode(mRoot + "/bin/newtool"), 0755u);
    EXPECT_EQ(Mode(mRoot + "/bin/elf"), 0755u);
    EXPECT_EQ(Mode(mRoot + "/share/readme.txt"), 0644u);
}

// A launcher that cannot be moved aside, or whose copy cannot be made, is
// not swapped, and one that cannot start is swapped back: the installed
// launcher stays. Folders in the way stop root as well.
TEST_F(UpdateHandOverTest, ALauncherThatCannotStartIsReplacedByTheOldOne)
{
    ASSERT_TRUE(Prepare({{"Launcher", "not a program\n"}, {"data.txt", "new data"}}));
    for (const char* blocked : {"Launcher.old", "Launcher.new"}) {
        SCOPED_TRACE(blocked);
        std::filesystem::create_directories(mRoot + "/" + blocked + "/inside");
        const auto blockedBefore = TreeDigests(mRoot);
        EXPECT_FALSE(mManager.LaunchUpdater());
        EXPECT_EQ(mManager.LastErrorWord(), "SoftwareUpdateStartFailed");
        EXPECT_EQ(TreeDigests(mRoot), blockedBefore);
        EXPECT_TRUE(std::filesystem::is_directory(mRoot + "/" + blocked + "/inside"));
        std::filesystem::remove_all(mRoot + "/" + blocked);
    }
    const auto before = TreeDigests(mRoot);
    EXPECT_FALSE(mManager.LaunchUpdater());
    EXPECT_EQ(mManager.LastErrorWord(), "SoftwareUpdateStartFailed");
    EXPECT_EQ(TreeDigests(mRoot), before);
    EXPECT_EQ(ReleaseServer::ReadText(mRoot + "/Launcher"), mLauncher);
    EXPECT_FALSE(std::filesystem::exists(mRoot + "/Launcher.new"));
    EXPECT_FALSE(std::filesystem::exists(mRoot + "/Launcher.old"));
}

// A power cut after the plan is written or the launcher has installed a file
// must find the staged files, the plan and the installed files on the disk.
TEST_F(UpdateHandOverTest, EveryStagedAndInstalledFileIsSyncedBeforeItsRename)
{
    if (!InChildTest()) {
        SyscallTrace trace = SyscallTrace::OfThisTest();
        ASSERT_TRUE(trace.ChildPassed());
        // The manifest, the package, its unpacked file and the plan, then the
        // file that the launcher installs in the root (named after the test).
        const std::string installed =
            std::string("/") + testing::UnitTest::GetInstance()->current_test_info()->name() + "/data.txt";
        const std::pair<std::string, std::string> files[] = {{"/List.json", ""},
                                                             {"", "/packages/"},
                                                             {"/files/data.txt", ""},
                                                             {"/UpdatePlan.txt", ""},
                                                             {installed, ""}};
        for (auto& [end, within] : files)
            EXPECT_TRUE(trace.ReplacedDurably(end, within)) << end << within;
        return;
    }
    ASSERT_TRUE(Prepare({{"data.txt", "new data"}}));
    ASSERT_TRUE(mManager.LaunchUpdater());
    kill(mStandIn, SIGKILL);
    ASSERT_TRUE(WaitForText(mRoot + "/data.txt", "new data"));
    ExitCode(mStandIn);
}

// On a disk that loses the write the new launcher is not put in place for
// the hand-over, and the update does not start; a launcher given a plan on
// such a disk installs no file and starts the program as it was. Either way
// the installation stays as it was.
TEST_F(UpdateHandOverTest, ADiskThatLosesTheWriteInstallsNothing)
{
    if (RanInChild(FailingSyncs()))
        return;
    // A launcher that starts, should the hand-over come so far.
    ASSERT_TRUE(Prepare({{"Launcher", "#!/bin/sh\n"}, {"data.txt", "new data"}})) << mManager.LastErrorWord();
    const auto before = TreeDigests(mRoot);
    ASSERT_TRUE(FailSyncsOf("/Launcher.new"));
    EXPECT_FALSE(mManager.LaunchUpdater());
    EXPECT_EQ(mManager.LastErrorWord(), "SoftwareUpdateStartFailed");
    EXPECT_EQ(TreeDigests(mRoot), before);

    ASSERT_TRUE(FailSyncsOf(""));
    const std::string plan = ReleaseServer::ReadText(mManager.PlanPath().StdString());
    const std::string staging = std::filesystem::path(mManager.PlanPath().StdString()).parent_path().string();
    EXPECT_EQ(ApplyPlan(mRoot, staging, plan), 1);
    ASSERT_TRUE(WaitForText(mRoot + "/restarted", "old\n"));
    auto after = TreeDigests(mRoot);
    after.erase("restarted");
    EXPECT_EQ(after, before);
}

// The launcher by itself: a plan it cannot apply whole is not applied at all.
TEST(Launcher, RefusesBadPlansBeforeChangingAnything)
{
    const std::string root = MakeTestFolder("launcher-root");
    const std::string staging = root + "/.update/staging/2";
    ReleaseServer::WriteText(root + "/a.txt", "installed a");
    ReleaseServer::WriteText(root + "/b.txt", "installed b");
    ReleaseServer::WriteText(staging + "/files/a.txt", "staged a");
    std::filesystem::create_directories(staging + "/files/folder");
    const auto before = TreeDigests(root);

    const char* plans[] = {
        "",
        "PARLON_UPDATE_V2\nF\ta.txt\n",
        "PARLON_UPDATE_V1\nF\ta.txt",
        "PARLON_UPDATE_V1\r\nF\ta.txt\r\n",
        "PARLON_UPDATE_V1\nF\ta.txt\nD\t../b.txt\n",
        "PARLON_UPDATE_V1\nF\ta.txt\nD\t/tmp/b.txt\n",
        "PARLON_UPDATE_V1\nD\tb.txt\nF\tmissing.txt\n",
        "PARLON_UPDATE_V1\nF\ta.txt\nF\tfolder\n",
        "PARLON_UPDATE_V1\nD\tb.txt\nX\ta.txt\n",
        "PARLON_UPDATE_V1\nF\ta.txt\nD\tLauncher/\n",
        "PARLON_UPDATE_V1\nF\ta.txt\nD\t.update/staging/2/files/a.txt\n",
    };
    for (const char* plan : plans) {
        EXPECT_EQ(ApplyPlan(root, staging, plan), 1) << plan;
        EXPECT_EQ(TreeDigests(root), before) << plan;
    }

    const std::vector<std::vector<std::string>> usages = {
        {LauncherProgram},
        {LauncherProgram, "--apply-update", staging + "/UpdatePlan.txt"},
        {LauncherProgram, "--apply-update", staging + "/UpdatePlan.txt", "--pid", "12x"},
        {LauncherProgram, "--apply-update", staging + "/UpdatePlan.txt", "--pid", "-1"},
    };
    for (const auto& usage : usages)
        EXPECT_EQ(ExitCode(Spawn(usage, root)), 2) << usage.size();
    EXPECT_EQ(TreeDigests(root), before);
}

// A line that cannot be applied ends the launcher with a failure after the
// lines before it; what stands in its way stays. A folder where a file goes
// stops root as well.
TEST(Launcher, ALineThatCannotBeAppliedFails)
{
    const std::string root = MakeTestFolder("blocked-root");
    const std::string staging = root + "/.update/staging/2";
    ReleaseServer::WriteText(root + "/a.txt", "installed a");
    ReleaseServer::WriteText(root + "/folder/inside", "kept");
    ReleaseServer::WriteText(staging + "/files/a.txt", "staged a");
    ReleaseServer::WriteText(staging + "/files/folder", "staged folder");
    for (const char* plan : {"PARLON_UPDATE_V1\nF\ta.txt\nF\tfolder\n", "PARLON_UPDATE_V1\nD\tfolder\n"}) {
        EXPECT_EQ(ApplyPlan(root, staging, plan), 1) << plan;
        EXPECT_EQ(ReleaseServer::ReadText(root + "/folder/inside"), "kept") << plan;
        EXPECT_FALSE(std::filesystem::exists(root + "/folder.tmp")) << plan;
    }
    EXPECT_EQ(ReleaseServer::ReadText(root + "/a.txt"), "staged a");
}

// A symbolic link inside the root leads nowhere: a line whose path passes
// through one is refused before anything changes, and a link that a line
// names itself is removed or replaced, never what it points to.
TEST(Launcher, NeverFollowsASymbolicLinkOutOfTheRoot)
{
    namespace fs = std::filesystem;
    const std::string root = MakeTestFolder("linked-root");
    const std::string outside = MakeTestFolder("outside");
    const std::string staging = root + "/.update/staging/2";
    ReleaseServer::WriteText(outside + "/victim", "outside the root");
    ReleaseServer::WriteText(root + "/a.txt", "installed a");
    fs::create_symlink("../outside", root + "/linked");
    fs::create_symlink(outside + "/victim", root + "/victim-link");
    for (const char* staged : {"a.txt", "linked/victim", "linked/new.txt", "victim-link"})
        ReleaseServer::WriteText(staging + "/files/" + staged, std::string("staged ") + staged);
    const auto before = TreeDigests(root);
    const auto outsideBefore = TreeDigests(outside);
    auto apply = [&](const std::string& plan) { return ApplyPlan(root, staging, plan); };

    for (const char* plan :
         {"PARLON_UPDATE_V1\nF\ta.txt\nD\tlinked/victim\n", "PARLON_UPDATE_V1\nF\ta.txt\nF\tlinked/victim\n",
          "PARLON_UPDATE_V1\nF\ta.txt\nF\tlinked/new.txt\n"}) {
        EXPECT_EQ(apply(plan), 1) << plan;
        EXPECT_EQ(TreeDigests(root), before) << plan;
        EXPECT_EQ(TreeDigests(outside), outsideBefore) << plan;
    }

    EXPECT_EQ(apply("PARLON_UPDATE_V1\nD\tvictim-link\n"), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/victim-link")));
    ASSERT_EQ(apply("PARLON_UPDATE_V1\nD\tlinked\n"), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/linked")));
    EXPECT_EQ(TreeDigests(outside), outsideBefore);
    fs::create_symlink(outside + "/victim", root + "/victim-link");
    ASSERT_EQ(apply("PARLON_UPDATE_V1\nF\tvictim-link\n"), 0);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root + "/victim-link")));
    EXPECT_EQ(ReleaseServer::ReadText(root + "/victim-link"), "staged victim-link");
    EXPECT_EQ(TreeDigests(outside), outsideBefore);
}

// A staged file, or a staged folder, that is a symbolic link is refused
// before anything changes: the launcher never installs what a link points to.
TEST(Launcher, RefusesAStagedFileReachedThroughASymbolicLink)
{
    namespace fs = std::filesystem;
    const std::string root = MakeTestFolder("staged-link-root");
    const std::string outside = MakeTestFolder("staged-link-outside");
    const std::string staging = root + "/.update/staging/2";
    ReleaseServer::WriteText(outside + "/secret", "outside the staging");
    ReleaseServer::WriteText(root + "/a.txt", "installed a");
    ReleaseServer::WriteText(root + "/b.txt", "installed b");
    ReleaseServer::WriteText(staging + "/files/a.txt", "staged a");
    fs::create_symlink(outside + "/secret", staging + "/files/b.txt");
    fs::create_symlink(outside, staging + "/files/sub");
    const auto before = TreeDigests(root);
    for (const char* plan :
         {"PARLON_UPDATE_V1\nF\ta.txt\nF\tb.txt\n", "PARLON_UPDATE_V1\nF\ta.txt\nF\tsub/secret\n"}) {
        EXPECT_EQ(ApplyPlan(root, staging, plan), 1) << plan;
        EXPECT_EQ(TreeDigests(root), before) << plan;
        EXPECT_EQ(ReleaseServer::ReadText(root + "/a.txt"), "installed a") << plan;
    }
}

} // namespace
