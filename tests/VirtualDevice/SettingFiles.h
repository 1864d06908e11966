/*
 * Gives each test a folder of its own, named after its suite and test, and reads or writes a
 * file's bytes unchanged in binary mode.
 */
#pragma once

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A fresh folder named after the running test.
inline std::string TestFolder()
{
    // This works only while a test runs, since current_test_info is null outside one.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    return MakeTestFolder(std::string("vd-") + test->test_suite_name() + "-" + test->name());
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}
