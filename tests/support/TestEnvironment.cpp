#include "support/TestEnvironment.h"
#include "support/ProgramEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {
std::string& HomeStorage()
{
    static std::string home;
    return home;
}
}

void SetUpTestHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "parlon-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary home");
    HomeStorage() = pattern;
    SetEnvironment(HomeVariables(pattern));
}

void TearDownTestHome()
{
    std::error_code ignored;
    if (!HomeStorage().empty())
        std::filesystem::remove_all(HomeStorage(), ignored);
}

const std::string& TestHome() { return HomeStorage(); }

std::string MakeTestFolder(const std::string& name)
{
    auto folder = std::filesystem::path(TestHome()) / name;
    std::filesystem::create_directories(folder);
    return folder.string();
}
