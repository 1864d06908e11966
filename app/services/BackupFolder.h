#pragma once

#include <corekit/JString.h>

// The folder of one device inside the backup folder: base + "/" + the ID,
// with the base's trailing "/" removed. Empty, meaning no folder at all, when
// the base is empty (no backup folder is set) or the ID is not safe as a
// folder name. The backup manager and the local repository both build the
// folder through this one function.
JString MakeDeviceBackupPath(JString base, const JString& deviceID);
