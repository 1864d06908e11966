#pragma once

#include <corekit/JString.h>

#include <sys/types.h>

// Starts the launcher in the installation root with a prepared plan:
// "Launcher --apply-update <plan> --pid <pid>", working folder the root. A
// newly staged launcher is put in place first; when it cannot be put in place
// or cannot be started, the launcher that was there before is restored.
class LauncherHandOver
{
public:
    explicit LauncherHandOver(const JString& installRoot) : mRoot(installRoot) {}

    // True when the launcher process was created.
    [[nodiscard]] bool Start(const JString& stagedLauncher, const JString& planPath, pid_t processId);

private:
    JString InRoot(const char* name) const { return mRoot + "/" + name; }
    bool Swap(const JString& stagedLauncher);
    bool CopyLauncher(const JString& stagedLauncher, const JString& target);
    void Restore();
    bool Spawn(const JString& planPath, pid_t processId);

    JString mRoot;
    bool mSwapped = false;
};
