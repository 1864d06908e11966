#pragma once

#include "support/TextFiles.h"

#include <corekit/JString.h>

#include <string>

// The registry's files are read and written with ReadText and WriteText, as
// plain bytes, so that tests see exactly what reaches the disk.
bool FolderExists(const std::string& path);
// The permission bits of a file, or -1 when it is missing.
int FileMode(const std::string& path);
// A fresh registry folder inside the test home, ending with "/".
JString MakeRegistryFolder(const std::string& name);
