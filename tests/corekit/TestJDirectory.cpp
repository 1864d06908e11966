/*
 * Tests the static JDirectory helpers on real folders made by MakeTestFolder: creating with or
 * without parents, checking existence, removing with and without force, listing, syncing and
 * renaming. The listing tests require absolute, canonical, sorted paths that keep symbolic links
 * as entries of their own. Forced removal must delete links rather than what they point to. An
 * empty path fails or gives an empty list in each helper that is tried with one.
 */
#include <corekit/JDirectory.h>

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
void Touch(const std::string& path)
{
    std::ofstream(path, std::ios::binary) << "x";
}

std::vector<std::string> Texts(const JVector<JFilePath>& list)
{
    std::vector<std::string> texts;
    for (auto& path : list)
        texts.push_back(path.ToString().StdString());
    return texts;
}
} // namespace

TEST(JDirectory, CreateWithAndWithoutParents)
{
    auto folder = MakeTestFolder("create");
    auto deep = folder + "/a/b/c";
    // Without parents, creating a/b/c fails and makes nothing. With parents the whole chain is
    // made, and then a/b/d needs no parents because a/b exists.
    EXPECT_FALSE(JDirectory::Create(deep.c_str(), false));
    EXPECT_FALSE(fs::exists(folder + "/a"));
    EXPECT_TRUE(JDirectory::Create(deep.c_str(), true));
    EXPECT_TRUE(JDirectory::Exists(deep.c_str()));
    EXPECT_TRUE(JDirectory::Create((folder + "/a/b/d").c_str(), false));
    EXPECT_TRUE(JDirectory::Exists((folder + "/a/b/d").c_str()));

    // An existing folder is no error; an existing file is.
    Touch(folder + "/file");
    // Both modes treat an existing folder as success, and an existing file or an empty path as
    // failure.
    for (bool parents : {false, true}) {
        SCOPED_TRACE(parents);
        EXPECT_TRUE(JDirectory::Create(deep.c_str(), parents));
        EXPECT_FALSE(JDirectory::Create((folder + "/file").c_str(), parents));
        EXPECT_FALSE(JDirectory::Create("", parents));
    }
}

TEST(JDirectory, Exists)
{
    auto folder = MakeTestFolder("exists");
    Touch(folder + "/file");
    EXPECT_TRUE(JDirectory::Exists(folder.c_str()));
    EXPECT_FALSE(JDirectory::Exists((folder + "/file").c_str()));
    EXPECT_FALSE(JDirectory::Exists((folder + "/missing").c_str()));
    EXPECT_FALSE(JDirectory::Exists(""));
}

TEST(JDirectory, Remove)
{
    struct Case
    {
        const char* name;
        bool force;
        bool removed;
    };
    // Removing a missing path counts as success. An empty folder goes without force, a folder with
    // content only with force, and a plain file goes either way.
    const Case cases[] = {
        {"missing", false, true}, {"missing", true, true}, {"empty", false, true}, {"empty", true, true},
        {"full", false, false},   {"full", true, true},    {"file", false, true},  {"file", true, true},
    };
    auto folder = MakeTestFolder("remove");
    for (auto& test : cases) {
        SCOPED_TRACE(std::string(test.name) + (test.force ? " forced" : ""));
        auto path = folder + "/" + test.name;
        if (std::string(test.name) == "file")
            Touch(path);
        else if (std::string(test.name) != "missing")
            fs::create_directories(path + "/sub");
        // "full" keeps a file inside sub, while "empty" has its sub removed again, so the folder
        // itself is left empty.
        if (std::string(test.name) == "full")
            Touch(path + "/sub/inside");
        else if (std::string(test.name) == "empty")
            fs::remove(path + "/sub");
        EXPECT_EQ(JDirectory::Remove(path.c_str(), test.force), test.removed);
        EXPECT_EQ(fs::exists(path), !test.removed);
        fs::remove_all(path);
    }
}

TEST(JDirectory, ForcedRemoveDoesNotFollowLinks)
{
    auto outside = MakeTestFolder("remove-links-outside");
    Touch(outside + "/keep");
    auto folder = MakeTestFolder("remove-links/device");
    fs::create_directories(folder + "/sub");
    fs::create_directory_symlink(outside, folder + "/folder-link");
    fs::create_directory_symlink(outside, folder + "/sub/nested-link");
    fs::create_symlink(outside + "/keep", folder + "/file-link");

    // A listed entry that is a link goes as a link.
    auto entries = JDirectory::FileList(folder.c_str());
    // The three entries sort as file-link, folder-link and sub, so index 1 is the folder link.
    ASSERT_EQ(entries.Size(), 3);
    EXPECT_EQ(entries[1].FileName().ToString(), "folder-link");
    EXPECT_TRUE(JDirectory::Remove(entries[1].ToString(), true));
    // symlink_status looks at the link itself, so this proves the link is gone while its target is
    // left in place.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/folder-link")));

    EXPECT_TRUE(JDirectory::Remove(folder.c_str(), true));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(outside + "/keep"));
}

TEST(JDirectory, FileListIsSortedCanonicalAndKeepsLinkNames)
{
    auto folder = MakeTestFolder("list");
    auto outside = MakeTestFolder("list-outside");
    for (auto name : {"c.json", "A", "b", "\xe4\xb8\xad"})
        Touch(folder + "/" + name);
    fs::create_directory(folder + "/sub");
    fs::create_directory_symlink(outside, folder + "/a-link");
    fs::create_symlink("missing", folder + "/dangling");

    // The expected order is by bytes: "A" (0x41) before "a-link" (0x61), and the name starting
    // with byte 0xE4 after "sub". The dangling link is still listed.
    auto canonical = fs::canonical(folder).string();
    std::vector<std::string> expected;
    for (auto name : {"A", "a-link", "b", "c.json", "dangling", "sub", "\xe4\xb8\xad"})
        expected.push_back(canonical + "/" + name);

    // Reached through a relative path and through a link, the entries are
    // still absolute and canonical.
    fs::create_directory_symlink(folder, MakeTestFolder("list-alias") + "/alias");
    auto relative = fs::relative(folder, fs::current_path()).string();
    // The same folder is reached four ways: absolute, relative to the current folder, through a
    // linked alias, and through sub/.. .
    for (auto& path : {folder, relative, TestHome() + "/list-alias/alias", folder + "/sub/.."}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Texts(JDirectory::FileList(path.c_str())), expected);
    }

    auto infos = JDirectory::FileInfoList(folder.c_str());
    ASSERT_EQ(infos.Size(), int(expected.size()));
    for (int i = 0; i < infos.Size(); ++i) {
        SCOPED_TRACE(expected[size_t(i)]);
        EXPECT_EQ(infos[i].Path().ToString(), JString(expected[size_t(i)]));
        auto name = infos[i].FileName().ToString();
        // The link to a folder reports IsDirectory as true, yet its path keeps the link's own
        // name.
        EXPECT_EQ(infos[i].IsDirectory(), name == "sub" || name == "a-link");
    }
}

TEST(JDirectory, FileListOfWhatIsNoReadableFolderIsEmpty)
{
    auto folder = MakeTestFolder("list-empty");
    Touch(folder + "/file");
    fs::create_directory(folder + "/empty");
    fs::create_symlink("loop", folder + "/loop");
    // A missing path, a plain file, an empty folder and a link to itself all list nothing, from
    // either list call.
    for (auto name : {"missing", "file", "empty", "loop"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(JDirectory::FileList((folder + "/" + name).c_str()).IsEmpty());
        EXPECT_TRUE(JDirectory::FileInfoList((folder + "/" + name).c_str()).IsEmpty());
    }
    EXPECT_TRUE(JDirectory::FileList("").IsEmpty());
}

TEST(JDirectory, SyncNeedsAnExistingFolder)
{
    auto folder = MakeTestFolder("sync");
    Touch(folder + "/file");
    // Sync succeeds only on an existing folder. A file, a missing path and an empty path all fail.
    EXPECT_TRUE(JDirectory::Sync(folder.c_str()));
    EXPECT_FALSE(JDirectory::Sync((folder + "/file").c_str()));
    EXPECT_FALSE(JDirectory::Sync((folder + "/missing").c_str()));
    EXPECT_FALSE(JDirectory::Sync(""));
}

TEST(JDirectory, Rename)
{
    auto folder = MakeTestFolder("rename");
    fs::create_directories(folder + "/old/sub");
    Touch(folder + "/old/sub/file");
    fs::create_directories(folder + "/occupied/sub");
    Touch(folder + "/occupied/sub/file");

    EXPECT_TRUE(JDirectory::Rename((folder + "/old").c_str(), (folder + "/new").c_str()));
    EXPECT_FALSE(fs::exists(folder + "/old"));
    EXPECT_TRUE(fs::exists(folder + "/new/sub/file"));
    // Renaming onto a folder that already has content fails, and so does renaming a missing
    // source.
    EXPECT_FALSE(JDirectory::Rename((folder + "/new").c_str(), (folder + "/occupied").c_str()));
    EXPECT_FALSE(JDirectory::Rename((folder + "/missing").c_str(), (folder + "/other").c_str()));
}
