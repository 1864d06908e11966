/*
 * Creates a fresh folder under the system's temporary folder once per process and points HOME and
 * the XDG variables at its home subfolder. Hands out subfolders inside that home, or beside it
 * under lasting; TearDownTestHome removes the whole root.
 */
#include "support/TestEnvironment.h"
#include "support/ProgramEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {
// The process's temporary folder, which holds the home and the lasting folders.
std::string& RootStorage()
{
    static std::string root;
    return root;
}
std::string& HomeStorage()
{
    static std::string home;
    return home;
}
}

void SetUpTestHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "parlon-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place with a unique name, so pattern then holds the created
    // folder's path.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary home");
    RootStorage() = pattern;
    HomeStorage() = (std::filesystem::path(pattern) / "home").string();
    SetEnvironment(HomeVariables(HomeStorage()));
}

void TearDownTestHome()
{
    std::error_code ignored;
    // Empty when SetUpTestHome never ran, so nothing is removed; removal errors are ignored.
    if (!RootStorage().empty())
        std::filesystem::remove_all(RootStorage(), ignored);
}

const std::string& TestHome() { return HomeStorage(); }

std::string MakeTestFolder(const std::string& name)
{
    auto folder = std::filesystem::path(TestHome()) / name;
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string MakeLastingFolder(const std::string& name)
{
    auto folder = std::filesystem::path(RootStorage()) / "lasting" / name;
    std::filesystem::create_directories(folder);
    return folder.string();
}
