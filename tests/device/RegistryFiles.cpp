#include "RegistryFiles.h"

#include "support/TestEnvironment.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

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
