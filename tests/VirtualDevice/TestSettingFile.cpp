#include "SettingFiles.h"

#include <app/VirtualDevice/SettingFile.h>

#include "support/ChildLimits.h"
#include "support/ChildTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using VirtualDevice::SettingFile;
using json = nlohmann::json;

TEST(SettingFile, LoadAcceptsOnlyOneStrictValue)
{
    struct Case
    {
        const char* content;
        bool loads;
    };
    const Case cases[] = {
        {"{\"a\":1}", true},
        {" \n\t[1,2] \r\n", true},
        {"\"text\"", true},
        {"7", true},
        {"", false},
        {"{\"a\":1} {\"b\":2}", false},
        {"{\"a\":1} x", false},
        {"// note\n{\"a\":1}", false},
        {"{\"a\":1,}", false},
        {"{\"a\":\"\xff\"}", false},
        {"{\"a\":", false},
    };
    const std::string path = TestFolder() + "/File";
    for (const Case& item : cases) {
        WriteBytes(path, item.content);
        json value = "unchanged";
        EXPECT_EQ(SettingFile(path.c_str()).Load(value), item.loads) << item.content;
        if (!item.loads) {
            EXPECT_EQ(value, "unchanged") << item.content;
        }
    }
}

TEST(SettingFile, LoadOfMissingFileFails)
{
    json value;
    EXPECT_FALSE(SettingFile((TestFolder() + "/Missing").c_str()).Load(value));
    EXPECT_TRUE(value.is_null());
}

TEST(SettingFile, SaveWritesCompactSortedRawUtf8)
{
    const std::string path = TestFolder() + "/File";
    const json value = {{"b", 1}, {"a", {true, 1.5}}, {"c", "通话"}};
    ASSERT_TRUE(SettingFile(path.c_str()).Save(value));
    EXPECT_EQ(ReadBytes(path), "{\"a\":[true,1.5],\"b\":1,\"c\":\"通话\"}");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    json loaded;
    ASSERT_TRUE(SettingFile(path.c_str()).Load(loaded));
    EXPECT_EQ(loaded, value);
}

TEST(SettingFile, InvalidUtf8FailsAndKeepsTheFile)
{
    const std::string path = TestFolder() + "/File";
    WriteBytes(path, "{\"old\":1}");
    EXPECT_FALSE(SettingFile(path.c_str()).Save(json{{"name", "a\xff"}}));
    EXPECT_FALSE(SettingFile(path.c_str()).Save(json{{"na\xc3", 1}}));
    EXPECT_EQ(ReadBytes(path), "{\"old\":1}");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// On a disk that fills up the new text is cut short: the save fails and
// the old file stays whole, with no part of the new one beside it.
TEST(SettingFile, ADiskThatFillsUpLeavesTheOldFile)
{
    if (RanInChild())
        return;
    const std::string path = TestFolder() + "/File";
    WriteBytes(path, "{\"old\":1}");
    const std::string text(1000, 'n');
    // One byte short of the new file's {"a":"..."}.
    ASSERT_TRUE(LimitFileSizes(text.size() + 8 - 1));
    EXPECT_FALSE(SettingFile(path.c_str()).Save(json{{"a", text}}));
    EXPECT_EQ(ReadBytes(path), "{\"old\":1}");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    // What fits is written whole.
    ASSERT_TRUE(SettingFile(path.c_str()).Save(json{{"a", text.substr(1)}}));
    EXPECT_EQ(ReadBytes(path), "{\"a\":\"" + text.substr(1) + "\"}");
}

TEST(SettingFile, SaveReplacesTheFileByRename)
{
    const std::string path = TestFolder() + "/File";
    WriteBytes(path, "{\"old\":1,\"padding\":\"a long old content\"}");
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_TRUE(SettingFile(path.c_str()).Save(json{{"new", 2}}));
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // A new file took the name: the old one was not truncated in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(ReadBytes(path), "{\"new\":2}");
}

TEST(SettingFile, WrittenFilesAreOwnerOnly)
{
    const std::string path = TestFolder() + "/Account";
    // Also when a temporary file was left behind readable by everyone.
    WriteBytes(path + ".tmp", "left over");
    ASSERT_EQ(::chmod((path + ".tmp").c_str(), 0644), 0);
    ASSERT_TRUE(SettingFile(path.c_str()).Save(json{{"Password", "0123456789ABCDEF0123456789ABCDEF"}}));
    struct stat status;
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(SettingFile, SaveIntoMissingFolderFails)
{
    const std::string path = TestFolder() + "/missing/File";
    EXPECT_FALSE(SettingFile(path.c_str()).Save(json::object()));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SettingFile, SetAsideKeepsTheOldBytes)
{
    const std::string path = TestFolder() + "/File";
    EXPECT_TRUE(SettingFile(path.c_str()).SetAside());
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
    WriteBytes(path, "{broken");
    EXPECT_TRUE(SettingFile(path.c_str()).SetAside());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ReadBytes(path + ".bad"), "{broken");
    // A second one does not overwrite the first.
    WriteBytes(path, "{broken again");
    EXPECT_TRUE(SettingFile(path.c_str()).SetAside());
    EXPECT_EQ(ReadBytes(path + ".bad"), "{broken");
    EXPECT_EQ(ReadBytes(path + ".bad.1"), "{broken again");
}

// An unusable file that could not be set aside, while its folder took no new
// name, is not written over: a save fails while it is in the way, and once
// the folder takes names again the save sets it aside first.
TEST(SettingFile, AFileThatCouldNotBeSetAsideIsNeverOverwritten)
{
    if (RanInChild())
        return;
    ASSERT_TRUE(ObeyFilePermissions());
    const std::string folder = TestFolder();
    const std::string path = folder + "/File";
    WriteBytes(path, "{broken");
    std::filesystem::permissions(folder, std::filesystem::perms(0500));
    const SettingFile file(path.c_str());
    EXPECT_FALSE(file.SetAside());
    EXPECT_FALSE(file.Save(json{{"a", 1}}));
    EXPECT_EQ(ReadBytes(path), "{broken");

    std::filesystem::permissions(folder, std::filesystem::perms(0700));
    ASSERT_TRUE(file.Save(json{{"a", 1}}));
    EXPECT_EQ(ReadBytes(path + ".bad"), "{broken");
    EXPECT_EQ(ReadBytes(path), "{\"a\":1}");
}
