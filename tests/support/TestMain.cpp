#include "support/ProgramEnvironment.h"
#include "support/TestEnvironment.h"
#include "support/TestIsolation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// Wherever a test program is started (by ctest, or by hand from its build
// folder), it runs in the source folder: the tests name their data files from
// there, and the code under test reads Resources/ from its working folder, as
// the program does from its own; the application's images are read during
// static initialisation, so this comes before every other initialiser.
__attribute__((constructor(101))) static void EnterSourceFolder()
{
    std::filesystem::current_path(PARLON_SOURCE_DIR);
}

// With a display named and no session bus, SDL's video start has libdbus
// try to launch a bus for that display, and the failed attempt keeps an
// allocation: a test run by hand from a desktop's terminal, or after
// scripts/run in it, would otherwise end in a leak report of that library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetUpTestHome();
    // The firmware check of every device login, and any update check, stay on
    // loopback unless a test serves releases: a closed port answers at once.
    setenv("PARLON_UPDATE_SERVER_URL", ClosedUpdateServer, 0);
    // A registry's scan never leaves loopback nor reaches the discovery port.
    setenv("PARLON_SCAN_ADDRESSES", "127.0.0.1", 0);
    setenv("PARLON_SCAN_PORT", "16066", 0);
    testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation);
    int result = RUN_ALL_TESTS();
    TearDownTestHome();
    return result;
}
