/*
 * Helpers for the registry tests. FileMode keeps only the permission, setuid, setgid and sticky
 * bits; for example, 0100644 gives 0644.
 */
#include "RegistryFiles.h"

#include "support/TestEnvironment.h"

#include <sys/stat.h>

#include <filesystem>

bool FolderExists(const std::string& path)
{
    return std::filesystem::is_directory(path);
}

int FileMode(const std::string& path)
{
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

JString MakeRegistryFolder(const std::string& name)
{
    return JString(MakeTestFolder(name) + "/Devices/");
}
