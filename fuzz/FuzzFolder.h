#pragma once

// A folder of the fuzz target's own, for the files the code under test keeps:
// in memory where the system has such a folder, since every save is synced.
// It goes when the process ends, however it ends. libFuzzer leaves through
// _Exit on a crash, a time-out, an interrupt or a memory limit, past every exit
// handler: a helper process waits for this one's end on a pipe and then
// removes the folder. A normal exit waits for the helper.

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class FuzzFolder
{
public:
    // Makes the folder, named after the target; empty when it could not.
    static const std::string& Make(const std::string& name)
    {
        static FuzzFolder folder(name);
        return folder.mPath;
    }

private:
    explicit FuzzFolder(const std::string& name)
    {
        std::string path = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        path += "/fuzz-" + name + "-XXXXXX";
        int ends[2];
        if (mkdtemp(path.data()) == nullptr || pipe2(ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // A group of its own: an interrupt typed at the terminal stops the
        // target, not the helper that cleans up after it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        std::string shell = "/bin/sh", option = "-c", script = "cat >/dev/null; exec rm -rf -- \"$0\"";
        char* argv[] = {shell.data(), option.data(), script.data(), path.data(), nullptr};
        const bool spawned = posix_spawn(&mRemover, argv[0], &actions, &attributes, argv, environ) == 0;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[0]);
        if (!spawned) {
            close(ends[1]);
            rmdir(path.c_str());
            return;
        }
        mPipe = ends[1];
        mPath = path;
    }

    ~FuzzFolder()
    {
        if (mPipe < 0)
            return;
        close(mPipe);
        waitpid(mRemover, nullptr, 0);
    }

    std::string mPath;
    // Open while this process lives; the helper reads it to its end.
    int mPipe = -1;
    pid_t mRemover = -1;
};
