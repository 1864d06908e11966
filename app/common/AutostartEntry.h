#pragma once

#include <corekit/JString.h>

// The per-user autostart entry: the XDG desktop entry "ParlonApp.desktop" in
// the autostart folder of the user's configuration folder, which the desktop
// session starts at logon. Its working folder is the folder of the program it
// starts, because the program reads its resources relative to it; its icon
// is the program's own, among those resources.
class AutostartEntry
{
public:
    // Empty when the configuration folder is unknown.
    static JString FilePath();
    // The program that the entry starts for the program at programPath: the
    // launcher of the installation when the program runs from its "Lib"
    // folder and the launcher is there, else the program itself.
    static JString Target(const JString& programPath);

    [[nodiscard]] static bool Install(const JString& programPath);
    // Succeeds also when there is no entry.
    [[nodiscard]] static bool Remove();
};
