/*
 * Reruns the current gtest test alone in a child process and marks that child with an environment
 * variable. InChildTest reads the variable, so the rerun goes on with the test instead of starting
 * another child.
 */
#include "support/ChildTest.h"

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {
constexpr const char* ChildVariable = "PARLON_CHILD_TEST";
}

bool InChildTest()
{
    return std::getenv(ChildVariable) != nullptr;
}

int RunThisTestInChild(const std::vector<std::string>& wrapper, std::string program)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (program.empty())
        program = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> arguments = wrapper;
    // Example: with the wrapper {"env", "LD_PRELOAD=lib"}, the child runs env LD_PRELOAD=lib env
    // PARLON_CHILD_TEST=1 <program> --gtest_filter=Suite.Test; the marker is set through env, so
    // it reaches the test program past any wrapper.
    arguments.insert(arguments.end(),
                     {"env", std::string(ChildVariable) + "=1", program,
                      std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name()});
    ChildProcess child(arguments);
    std::string output;
    const int status = child.Wait(output);
    if (status != 0)
        std::cout << "The child run of the test ended with " << status << ":\n" << output << std::endl;
    return status;
}

bool RanInChild(const std::vector<std::string>& wrapper)
{
    if (InChildTest())
        return false;
    EXPECT_EQ(RunThisTestInChild(wrapper), 0);
    return true;
}
