/*
 * Checks JFileInfo against entries made on disk: a ten-byte file, an empty file, a folder, a link
 * to each, a dangling link and a name that does not exist. It then checks the path accessors on a
 * path that need not exist. Each row of the table gives the expected directory flag and size, and
 * folders and unreadable names report INVALID_FILESIZE.
 */
#include <corekit/JFileInfo.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(JFileInfo, SizeAndKind)
{
    auto folder = MakeTestFolder("info");
    std::ofstream(folder + "/ten", std::ios::binary) << "0123456789";
    std::ofstream(folder + "/empty", std::ios::binary);
    fs::create_directory(folder + "/sub");
    // Link targets are relative, so they resolve inside folder. The link to the folder counts as a
    // directory, and the link to ten reports ten's size.
    fs::create_directory_symlink("sub", folder + "/link-to-sub");
    fs::create_symlink("ten", folder + "/link-to-ten");
    fs::create_symlink("missing", folder + "/dangling");
    struct Case
    {
        const char* name;
        bool is_directory;
        uint64_t size;
    };
    const Case cases[] = {
        {"ten", false, 10},
        {"empty", false, 0},
        {"sub", true, INVALID_FILESIZE},
        {"link-to-sub", true, INVALID_FILESIZE},
        {"link-to-ten", false, 10},
        {"dangling", false, INVALID_FILESIZE},
        {"missing", false, INVALID_FILESIZE},
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        JFileInfo info((folder + "/" + test.name).c_str());
        EXPECT_EQ(info.IsDirectory(), test.is_directory);
        EXPECT_EQ(info.FileSize(), test.size);
    }
    EXPECT_EQ(INVALID_FILESIZE, UINT64_MAX);
}

TEST(JFileInfo, PathOperations)
{
    JFileInfo info(JFilePath("folder/file.json"));
    EXPECT_EQ(info.Path().ToString(), "folder/file.json");
    EXPECT_EQ(info.FileName().ToString(), "file.json");
    EXPECT_EQ(info.Directory().ToString(), "folder");
    EXPECT_EQ(info.Absolute().ToString(), JString((fs::current_path() / "folder/file.json").string()));
}
