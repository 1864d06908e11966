#include "support/TestEnvironment.h"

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
    std::filesystem::path home(pattern);
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "."},
        {"XDG_CONFIG_HOME", ".config"},
        {"XDG_DATA_HOME", ".local/share"},
        {"XDG_CACHE_HOME", ".cache"},
        {"XDG_STATE_HOME", ".local/state"},
        {"XDG_RUNTIME_DIR", "run"},
    };
    for (auto& [variable, relative] : folders) {
        auto folder = (home / relative).lexically_normal();
        std::filesystem::create_directories(folder);
        setenv(variable, folder.string().c_str(), 1);
    }
    std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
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
