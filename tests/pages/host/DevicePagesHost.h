#pragma once

#include <string>

// The backups page ("BackupsPage") or the online users page ("UserPage") in
// a window of their own over test recorders started in this process, for
// tests that drive them with real input. Each reports where its control is
// ("at NAME X Y") and "ready", then what follows the operator's action (see
// the source). Runs until killed; 2 for an unknown page, 1 when the set-up
// fails.
int RunDevicePageHost(const std::string& page);
