/*
 * Replaces the launcher in the root with a staged copy, then starts it with the update plan. Swap
 * copies to the new-file name, moves the current launcher to the old-file name, renames the copy
 * into place and syncs the folder. mSwapped records the move aside, so Restore undoes only what
 * this object did. Start calls Restore on any failure, before or after the swap.
 */
#include <app/shell/LauncherHandOver.h>

#include <app/shell/UpdatePath.h>

#include <corekit/JDirectory.h>
#include <corekit/JFile.h>

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

bool LauncherHandOver::Start(const JString& stagedLauncher, const JString& planPath, pid_t processId)
{
    // An empty staged path skips the swap and starts the launcher already in place.
    if (!stagedLauncher.IsEmpty() && !Swap(stagedLauncher)) {
        Restore();
        return false;
    }
    if (!Spawn(planPath, processId)) {
        Restore();
        return false;
    }
    return true;
}

bool LauncherHandOver::Swap(const JString& stagedLauncher)
{
    const JString launcher = InRoot(UpdatePath::LauncherFile);
    const JString newLauncher = InRoot(UpdatePath::LauncherNewFile);
    (void)JFile::Remove(newLauncher);
    if (!CopyLauncher(stagedLauncher, newLauncher) ||
        !JFile::Rename(launcher, InRoot(UpdatePath::LauncherOldFile)))
        return false;
    // Set before the last rename, so a failed rename or sync still moves the launcher back.
    mSwapped = true;
    return JFile::Rename(newLauncher, launcher) && JDirectory::Sync(mRoot);
}

// The copy keeps the mode of the launcher it replaces, so it stays executable.
bool LauncherHandOver::CopyLauncher(const JString& stagedLauncher, const JString& target)
{
    struct stat installed
    {
    };
    const mode_t mode =
        stat(InRoot(UpdatePath::LauncherFile), &installed) == 0 ? installed.st_mode & 07777 : 0755;
    JFile source(stagedLauncher), copy(target);
    if (!source.Open(JFile::ReadOnly) || !copy.Open(JFile::WriteOnly | JFile::Truncate | JFile::Create))
        return false;
    std::vector<char> block(65536);
    for (;;) {
        int got = source.Read(block.data(), int(block.size()));
        // A read error or a short write fails the copy; 0 marks the end of the source.
        if (got < 0 || (got > 0 && copy.Write(block.data(), got) != got))
            return false;
        if (got == 0)
            break;
    }
    // The data is flushed before the rename makes the copy the launcher.
    return fchmod(copy.Handle(), mode) == 0 && fsync(copy.Handle()) == 0;
}

// Only a launcher that this hand-over moved aside is moved back: an older
// "Launcher.old" must never replace the one in place.
void LauncherHandOver::Restore()
{
    if (mSwapped) {
        (void)JFile::Rename(InRoot(UpdatePath::LauncherOldFile), InRoot(UpdatePath::LauncherFile));
        (void)JDirectory::Sync(mRoot);
        mSwapped = false;
    }
    (void)JFile::Remove(InRoot(UpdatePath::LauncherNewFile));
}

bool LauncherHandOver::Spawn(const JString& planPath, pid_t processId)
{
    const std::string program = InRoot(UpdatePath::LauncherFile).StdString();
    std::vector<std::string> arguments = {program, "--apply-update", planPath.StdString(), "--pid",
                                          std::to_string(processId)};
    std::vector<char*> argv;
    // The pointers refer into arguments, which must outlive posix_spawn.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, mRoot);
    // The launcher inherits only stdin, stdout and stderr.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number rather than setting errno; the child's pid is not kept.
    return result == 0;
}
