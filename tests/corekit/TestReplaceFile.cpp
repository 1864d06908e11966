#include <corekit/ReplaceFile.h>

#include "support/ChildLimits.h"
#include "support/ChildTest.h"
#include "support/SyscallTrace.h"
#include "support/TestEnvironment.h"
#include "support/TextFiles.h"

#include <corekit/JFile.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

TEST(ReplaceFile, ReplacesTheWholeFileAndLeavesNoTemporaryFile)
{
    const std::string path = MakeTestFolder("replace") + "/file";
    WriteText(path, "an old content that is longer");
    ASSERT_TRUE(ReplaceFile(path.c_str(), "new"));
    EXPECT_EQ(ReadText(path), "new");
    ASSERT_TRUE(ReplaceFile(path.c_str(), ""));
    EXPECT_EQ(ReadText(path), "");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST(ReplaceFile, AFailedReplaceLeavesTheOldFile)
{
    const std::string folder = MakeTestFolder("replace-fails");
    // A folder in the temporary file's place, and one in the file's place.
    const std::string blocked = folder + "/blocked", occupied = folder + "/occupied";
    WriteText(blocked, "old");
    fs::create_directories(blocked + ".tmp/inside");
    fs::create_directories(occupied + "/inside");
    EXPECT_FALSE(ReplaceFile(blocked.c_str(), "new"));
    EXPECT_EQ(ReadText(blocked), "old");
    EXPECT_FALSE(ReplaceFile(occupied.c_str(), "new"));
    EXPECT_TRUE(fs::is_directory(occupied + "/inside"));
    EXPECT_FALSE(fs::exists(occupied + ".tmp"));
}

// On a disk that fills up the new content is cut short: the replace fails,
// the old file stays whole and no part of the new one is left beside it;
// a copy kept aside is not kept in part either.
TEST(ReplaceFile, ADiskThatFillsUpLeavesTheOldFile)
{
    if (RanInChild())
        return;
    const std::string path = MakeTestFolder("full-disk") + "/file";
    const std::string old(3000, 'o');
    WriteText(path, old);
    constexpr int Room = 4096;
    ASSERT_TRUE(LimitFileSizes(Room));

    {
        JFile file((path + ".part").c_str());
        ASSERT_TRUE(file.Open(JFile::WriteOnly | JFile::Create));
        const std::string more(Room + 1, 'n');
        EXPECT_EQ(file.Write(more.data(), int(more.size())), Room) << "a short write counts what it wrote";
        EXPECT_EQ(file.Write("n", 1), -1);
    }
    for (size_t size : {size_t(Room) + 1, size_t(100000)}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(ReplaceFile(path.c_str(), std::string(size, 'n')));
        EXPECT_EQ(ReadText(path), old);
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
    const JVector<unsigned char> content(std::vector<unsigned char>(Room + 1, 'c'));
    EXPECT_EQ(JFile::KeepCopy(path.c_str(), content), JString());
    EXPECT_FALSE(fs::exists(path + ".bad"));

    // What fits is written whole.
    ASSERT_TRUE(ReplaceFile(path.c_str(), std::string(Room, 'n')));
    EXPECT_EQ(ReadText(path), std::string(Room, 'n'));
}

TEST(MoveFileOver, MovesTheFileOrRemovesIt)
{
    const std::string folder = MakeTestFolder("move-over");
    const std::string path = folder + "/file", temporary = folder + "/file.part";
    WriteText(path, "old");
    WriteText(temporary, "new");
    ASSERT_TRUE(MoveFileOver(temporary.c_str(), path.c_str()));
    EXPECT_EQ(ReadText(path), "new");
    EXPECT_FALSE(fs::exists(temporary));

    EXPECT_FALSE(MoveFileOver((folder + "/missing").c_str(), path.c_str()));
    EXPECT_EQ(ReadText(path), "new");
    fs::create_directories(folder + "/occupied/inside");
    WriteText(temporary, "newer");
    EXPECT_FALSE(MoveFileOver(temporary.c_str(), (folder + "/occupied").c_str()));
    EXPECT_FALSE(fs::exists(temporary));
}

// A file renamed over another before its data reaches the disk can be empty
// after a power cut; a rename whose folder entry is not synced can be undone.
TEST(ReplaceFile, SyncsTheFileBeforeItsRenameAndTheFolderAfter)
{
    if (!InChildTest()) {
        SyscallTrace trace = SyscallTrace::OfThisTest();
        ASSERT_TRUE(trace.ChildPassed());
        EXPECT_TRUE(trace.ReplacedDurably("/replaced"));
        EXPECT_TRUE(trace.ReplacedDurably("/moved"));
        return;
    }
    const std::string folder = MakeTestFolder("durable");
    ASSERT_TRUE(ReplaceFile((folder + "/replaced").c_str(), "content"));
    WriteText(folder + "/moved.part", "content");
    ASSERT_TRUE(MoveFileOver((folder + "/moved.part").c_str(), (folder + "/moved").c_str()));
}

// A disk that loses a write says so when the file is synced: the new content
// never takes the old one's place, whatever way it was written, and the
// failure is told. Nothing of it is left beside the file.
TEST(ReplaceFile, AFailedSyncLeavesTheOldFileAndIsTold)
{
    if (RanInChild(FailingSyncs()))
        return;
    const std::string folder = MakeTestFolder("failed-sync");
    struct Case
    {
        const char* Name;
        std::function<bool(const std::string& path)> Write;
        // What it may leave beside the file: nothing.
        const char* Beside;
    };
    const Case cases[] = {
        {"replaced", [](const std::string& path) { return ReplaceFile(path.c_str(), "new"); }, ".tmp"},
        {"moved",
         [](const std::string& path) {
             WriteText(path + ".part", "new");
             return MoveFileOver((path + ".part").c_str(), path.c_str());
         },
         ".part"},
        {"a copy kept aside",
         [](const std::string& path) {
             const std::string copy = "new";
             const JVector<unsigned char> bytes(std::vector<unsigned char>(copy.begin(), copy.end()));
             return !JFile::KeepCopy(path.c_str(), bytes).IsEmpty();
         },
         ".bad"},
    };
    for (const Case& c : cases)
        WriteText(folder + "/" + c.Name, "old");
    ASSERT_TRUE(FailSyncsOf(""));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = folder + "/" + c.Name;
        EXPECT_FALSE(c.Write(path));
        EXPECT_EQ(ReadText(path), "old");
        EXPECT_FALSE(fs::exists(path + c.Beside));
    }
}
