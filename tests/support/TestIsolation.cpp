/*
 * Push records the environment and every path under the test home. Pop takes the latest record,
 * sets the environment back to it and deletes paths that were not in it. Records nest as a stack,
 * so a suite's record lies beneath each of its tests'.
 */
#include "support/TestIsolation.h"
#include "support/ProgramEnvironment.h"
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> CurrentEnvironment()
{
    std::map<std::string, std::string> variables;
    // environ lists NAME=VALUE strings; an entry without '=' is skipped, and a repeated name keeps
    // its first value.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos)
            variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return variables;
}

void RestoreEnvironment(const std::map<std::string, std::string>& before)
{
    // Variables that did not exist before are removed first; then each earlier one is set again
    // only where it is gone or its value differs.
    for (const auto& [name, value] : CurrentEnvironment()) {
        if (!before.count(name))
            unsetenv(name.c_str());
    }
    for (const auto& [name, value] : before) {
        const char* now = getenv(name.c_str());
        if (!now || value != now)
            setenv(name.c_str(), value.c_str(), 1);
    }
}

std::set<std::string> HomeEntries()
{
    std::set<std::string> entries;
    std::error_code error;
    fs::recursive_directory_iterator it(TestHome(), fs::directory_options::skip_permission_denied, error);
    // Iteration stops at the first error, so a home that cannot be read gives the entries seen so
    // far, or none.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
        entries.insert(it->path().string());
    return entries;
}

// Removes what appeared since; the deepest first, so that a folder that was
// there keeps what was in it.
void RemoveNewEntries(const std::set<std::string>& before)
{
    const std::set<std::string> now = HomeEntries();
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        if (before.count(*it))
            continue;
        std::error_code ignored;
        // Errors, such as a path already gone with a removed folder, are swallowed rather than
        // thrown.
        fs::remove_all(*it, ignored);
    }
}

} // namespace

void TestIsolation::Push()
{
    mSnapshots.push_back({CurrentEnvironment(), HomeEntries()});
}

void TestIsolation::Pop()
{
    // A Pop without a matching Push does nothing.
    if (mSnapshots.empty())
        return;
    const Snapshot snapshot = std::move(mSnapshots.back());
    mSnapshots.pop_back();
    RestoreEnvironment(snapshot.Environment);
    RemoveNewEntries(snapshot.HomeEntries);
    // A test may have removed one of the home's own folders.
    HomeVariables(TestHome());
}
