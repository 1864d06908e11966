#pragma once

#include <corekit/JString.h>

#include <string>

// Reading and writing the registry's files as plain bytes, so that tests see
// exactly what reaches the disk.
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
bool FolderExists(const std::string& path);
// The permission bits of a file, or -1 when it is missing.
int FileMode(const std::string& path);
// A fresh registry folder inside the test home, ending with "/".
JString MakeRegistryFolder(const std::string& name);
