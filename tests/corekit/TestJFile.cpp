/*
 * Tests JFile's handle-based access and its static path helpers on real files. It covers open
 * modes, reads, writes, seeking and sizes, and the return values when no file is open. It also
 * covers whole-file reads, replacing a file by rename, setting aside and copying under .bad names,
 * and the flags and rights new files get. Failed opens leave Handle at -1, and calls on an
 * unopened file return -1 or false. The last test does its file work only when InChildTest() is
 * true. Otherwise it checks through SyscallTrace that the child passed and that both copy names
 * were synced.
 */
#include <corekit/JFile.h>

#include "support/ChildTest.h"
#include "support/SyscallTrace.h"
#include "support/TestEnvironment.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

int OpenDescriptorCount()
{
    // Counts the entries of /proc/self/fd. The iterator's own descriptor is counted each time, so
    // two counts stay comparable.
    return int(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}
} // namespace

TEST(JFile, EmptyNameDoesNotOpen)
{
    // A default JFile has no name, so Open fails and no handle is kept.
    JFile file;
    EXPECT_FALSE(file.Open(JFile::ReadOnly));
    EXPECT_EQ(file.Handle(), -1);
    EXPECT_FALSE(file.IsOpen());
}

TEST(JFile, OpenModes)
{
    struct Case
    {
        const char* name;
        bool exists;
        int mode;
        bool opens;
        const char* content_after_open;
    };
    // Modes 26 and 27 are used as plain numbers. The cases show that 26 creates a missing file or
    // empties an existing one, and 27 empties an existing one while opening it for reading and
    // writing. Every successful open starts at position 0, and a failed open creates no file.
    const Case cases[] = {
        {"read existing", true, JFile::ReadOnly, true, "hello"},
        {"read missing", false, JFile::ReadOnly, false, nullptr},
        {"write missing without create", false, JFile::WriteOnly, false, nullptr},
        {"write new on existing empties it", true, 26, true, ""},
        {"write new on missing creates it", false, 26, true, ""},
        {"read-write new on existing empties it", true, 27, true, ""},
        {"change in place keeps content", true, JFile::ReadWrite, true, "hello"},
    };
    auto folder = MakeTestFolder("open-modes");
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto path = folder + "/" + test.name;
        if (test.exists)
            WriteText(path, "hello");
        JFile file(path.c_str());
        EXPECT_EQ(file.Open(test.mode), test.opens);
        EXPECT_EQ(file.IsOpen(), test.opens);
        if (test.opens) {
            EXPECT_EQ(file.Pos(), 0);
            EXPECT_EQ(ReadText(path), test.content_after_open);
        } else {
            EXPECT_FALSE(fs::exists(path));
        }
    }
}

TEST(JFile, ReadOnlyRefusesWrites)
{
    auto path = MakeTestFolder("read-only") + "/file";
    WriteText(path, "hello");
    JFile file(path.c_str());
    ASSERT_TRUE(file.Open(JFile::ReadOnly));
    // A write through a read-only handle returns -1, and the file's text is unchanged.
    EXPECT_EQ(file.Write("x", 1), -1);
    EXPECT_EQ(ReadText(path), "hello");
}

TEST(JFile, AppendKeepsEveryWriteInOrder)
{
    auto path = MakeTestFolder("append") + "/log";
    // Two separate opens in append mode must leave both texts in write order.
    for (const char* text : {"first;", "second;"}) {
        JFile file(path.c_str());
        ASSERT_TRUE(file.Open(JFile::WriteOnly | JFile::Append | JFile::Create));
        EXPECT_EQ(file.Write(text, int(strlen(text))), int(strlen(text)));
    }
    EXPECT_EQ(ReadText(path), "first;second;");
}

TEST(JFile, ReadWriteSeekAndSize)
{
    auto path = MakeTestFolder("read-write") + "/data";
    JFile file(path.c_str());
    ASSERT_TRUE(file.Open(JFile::ReadWrite | JFile::Create));
    EXPECT_EQ(file.Write("0123456789", 10), 10);
    EXPECT_EQ(file.Size(), 10);
    EXPECT_EQ(file.Pos(), 10);
    // After writing ten bytes the position is 10. Seeking to 4 and reading 3 gives "456" and
    // position 7. A read of 16 then gets only the last 3 bytes, and one more read gets 0 at the
    // end.
    ASSERT_TRUE(file.Seek(4));
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3);
    EXPECT_STREQ(buffer, "456");
    EXPECT_EQ(file.Size(), 10);
    EXPECT_EQ(file.Pos(), 7);
    EXPECT_EQ(file.Read(buffer, 16), 3);
    EXPECT_EQ(file.Read(buffer, 16), 0);
}

TEST(JFile, SeekBeyondTheEndIsAllowed)
{
    auto path = MakeTestFolder("seek") + "/ten";
    WriteText(path, "0123456789");
    JFile file(path.c_str());
    ASSERT_TRUE(file.Open(JFile::WriteOnly));
    // Seeking past the end of a ten-byte file succeeds, and Pos reports 100.
    EXPECT_TRUE(file.Seek(100));
    EXPECT_EQ(file.Pos(), 100);
}

TEST(JFile, NegativeOffsetsAndLengthsFail)
{
    auto path = MakeTestFolder("negative") + "/ten";
    WriteText(path, "0123456789");
    JFile file(path.c_str());
    ASSERT_TRUE(file.Open(JFile::ReadWrite));
    ASSERT_TRUE(file.Seek(3));
    // A failed seek leaves the position at 3, and negative lengths give -1 without touching the
    // buffer.
    EXPECT_FALSE(file.Seek(-1));
    EXPECT_EQ(file.Pos(), 3);
    char buffer[4];
    EXPECT_EQ(file.Read(buffer, -1), -1);
    EXPECT_EQ(file.Write(buffer, -1), -1);
}

TEST(JFile, ClosedFileReportsFailure)
{
    JFile file("never-opened");
    char buffer[4] = {};
    JVector<unsigned char> data;
    EXPECT_EQ(file.Read(buffer, 4), -1);
    EXPECT_EQ(file.Write(buffer, 4), -1);
    EXPECT_EQ(file.Size(), -1);
    EXPECT_EQ(file.Pos(), -1);
    EXPECT_FALSE(file.Seek(0));
    EXPECT_FALSE(file.ReadAll(data));
    EXPECT_FALSE(file.Sync());
    file.Close();
    EXPECT_EQ(file.Handle(), -1);
}

TEST(JFile, ReadAll)
{
    struct Case
    {
        const char* name;
        std::string content;
        JVector<unsigned char> expected;
    };
    // An empty file reads as success and leaves the vector {7} as it was. A non-empty file
    // replaces the contents outright: ten bytes come back, not eleven.
    const Case cases[] = {
        {"empty file leaves the vector as it was", "", {7}},
        {"ten bytes", "0123456789", {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}},
        {"binary bytes", std::string("\0\xff\n", 3), {0, 0xff, '\n'}},
    };
    auto folder = MakeTestFolder("read-all");
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto path = folder + "/" + test.name;
        WriteText(path, test.content);
        JFile file(path.c_str());
        ASSERT_TRUE(file.Open(JFile::ReadOnly));
        JVector<unsigned char> data{7};
        EXPECT_TRUE(file.ReadAll(data));
        EXPECT_EQ(data, test.expected);
    }
}

TEST(JFile, ReadAllOfAFileTooLargeForAVectorFails)
{
    // Sparse files: nothing is written to the disk.
    auto folder = MakeTestFolder("read-all-large");
    // INT_MAX + 1 bytes and 5 GiB are both more than an int count can hold. ReadAll must fail and
    // leave the vector as {7}.
    for (uint64_t size : {uint64_t(INT_MAX) + 1, uint64_t(5) << 30}) {
        auto path = folder + "/large";
        WriteText(path, "");
        fs::resize_file(path, size);
        JFile file(path.c_str());
        ASSERT_TRUE(file.Open(JFile::ReadOnly));
        JVector<unsigned char> data{7};
        EXPECT_FALSE(file.ReadAll(data)) << size;
        EXPECT_EQ(data, JVector<unsigned char>{7});
    }
}

TEST(JFile, RenameReplacesTheOldFile)
{
    auto folder = MakeTestFolder("rename");
    auto target = folder + "/x";
    auto temporary = target + ".tmp";
    // The old text is longer than "new", so reading back exactly three bytes shows the file was
    // replaced, not written over in place.
    WriteText(target, "old content that is longer");
    {
        JFile file(temporary.c_str());
        ASSERT_TRUE(file.Open(26));
        ASSERT_EQ(file.Write("new", 3), 3);
        EXPECT_TRUE(file.Sync());
    }
    ASSERT_TRUE(JFile::Rename(temporary.c_str(), target.c_str()));
    EXPECT_FALSE(JFile::Exists(temporary.c_str()));
    JFile file(target.c_str());
    ASSERT_TRUE(file.Open(JFile::ReadOnly));
    JVector<unsigned char> data;
    ASSERT_TRUE(file.ReadAll(data));
    EXPECT_EQ(data, (JVector<unsigned char>{'n', 'e', 'w'}));
    EXPECT_FALSE(JFile::Rename((folder + "/missing").c_str(), target.c_str()));
}

TEST(JFile, SetAsideKeepsEveryEarlierCopy)
{
    auto folder = MakeTestFolder("set-aside");
    auto path = folder + "/Contacts.json";
    // Each set-aside moves the file to the next free name, .bad, then .bad.1, then .bad.2, and no
    // file is left at the original path.
    const std::vector<std::string> names = {".bad", ".bad.1", ".bad.2"};
    for (size_t i = 0; i < names.size(); ++i) {
        WriteText(path, "version " + std::to_string(i));
        EXPECT_EQ(JFile::SetAside(path.c_str()), JString((path + names[i]).c_str()));
        EXPECT_FALSE(fs::exists(path));
    }
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(ReadText(path + names[i]), "version " + std::to_string(i)) << names[i];

    // A gap is filled, a file that is not there is not set aside.
    fs::remove(path + ".bad.1");
    WriteText(path, "version 3");
    EXPECT_EQ(JFile::SetAside(path.c_str()), JString((path + ".bad.1").c_str()));
    EXPECT_EQ(ReadText(path + ".bad.1"), "version 3");
    EXPECT_EQ(JFile::SetAside(path.c_str()), JString());
    EXPECT_EQ(JFile::SetAside(""), JString());
}

TEST(JFile, ExistsAndRemove)
{
    auto folder = MakeTestFolder("remove");
    WriteText(folder + "/file", "x");
    fs::create_directories(folder + "/empty");
    fs::create_directories(folder + "/full");
    WriteText(folder + "/full/inside", "x");
    struct Case
    {
        const char* name;
        bool exists;
        bool removed;
    };
    // A file and an empty folder are removed, and a folder with content is not. Unlike
    // JDirectory::Remove, a missing path reports false here.
    const Case cases[] = {
        {"file", true, true},
        {"empty", true, true},
        {"full", true, false},
        {"missing", false, false},
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto path = folder + "/" + test.name;
        EXPECT_EQ(JFile::Exists(path.c_str()), test.exists);
        EXPECT_EQ(JFile::Remove(path.c_str()), test.removed);
        EXPECT_EQ(JFile::Exists(path.c_str()), test.exists && !test.removed);
    }
    EXPECT_FALSE(JFile::Exists(""));
    EXPECT_FALSE(JFile::Remove(""));
}

TEST(JFile, FilesAreCloseOnExecAndPrivate)
{
    auto path = MakeTestFolder("flags") + "/private";
    JFile file(path.c_str());
    ASSERT_TRUE(file.Open(26));
    // The handle must be marked close-on-exec, and the new file must have mode 0600, readable and
    // writable by its owner alone.
    EXPECT_TRUE(fcntl(file.Handle(), F_GETFD) & FD_CLOEXEC);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST(JFile, AFolderDoesNotOpenAsAFile)
{
    // A folder's path does not open, and no handle is kept.
    JFile file(MakeTestFolder("folder-as-file").c_str());
    EXPECT_FALSE(file.Open(JFile::ReadOnly));
    EXPECT_EQ(file.Handle(), -1);
}

TEST(JFile, OpeningAgainReleasesTheFirstHandle)
{
    auto path = MakeTestFolder("reopen") + "/file";
    WriteText(path, "x");
    JFile file(path.c_str());
    ASSERT_TRUE(file.Open(JFile::ReadOnly));
    // The count is taken with one handle already open. Two more opens of the same object must not
    // raise it.
    int count = OpenDescriptorCount();
    ASSERT_TRUE(file.Open(JFile::ReadOnly));
    ASSERT_TRUE(file.Open(JFile::ReadOnly));
    EXPECT_EQ(OpenDescriptorCount(), count);
}

TEST(JFile, PathsAreResolvedAndNeedNotBeUtf8)
{
    auto folder = MakeTestFolder("names");
    fs::create_directories(folder + "/sub");
    // The names go through a .. step, a ./ step, bytes that are not valid UTF-8, and a multi-byte
    // UTF-8 name.
    const std::string names[] = {"sub/../dotted", "./plain", "\xff\xfe-not-utf8", "\xe4\xb8\xad\xe6\x96\x87"};
    for (auto& name : names) {
        SCOPED_TRACE(name);
        auto path = folder + "/" + name;
        {
            JFile file(path.c_str());
            ASSERT_TRUE(file.Open(26));
            EXPECT_EQ(file.Write("abc", 3), 3);
        }
        EXPECT_EQ(ReadText(path), "abc");
    }
}

TEST(JFile, PathsThatCannotBeResolvedDoNotOpen)
{
    auto folder = MakeTestFolder("loop");
    // A link to itself makes the path impossible to resolve, so Open fails with no handle.
    fs::create_symlink("loop", folder + "/loop");
    JFile file((folder + "/loop/file").c_str());
    EXPECT_FALSE(file.Open(26));
    EXPECT_EQ(file.Handle(), -1);
}

// A copy kept aside reaches the disk before it counts as kept, and never
// takes the place of an earlier copy: one of other bytes is kept beside it,
// one of the same bytes serves again. The file itself stays as it is.
TEST(JFile, KeepCopyIsSyncedAndKeepsEveryEarlierCopy)
{
    if (!InChildTest()) {
        SyscallTrace trace = SyscallTrace::OfThisTest();
        ASSERT_TRUE(trace.ChildPassed());
        EXPECT_TRUE(trace.Synced("/settings.bad"));
        EXPECT_TRUE(trace.Synced("/settings.bad.1"));
        return;
    }
    const std::string path = MakeTestFolder("keep-copy") + "/settings";
    WriteText(path, "in place");
    auto bytes = [](const std::string& text) {
        return JVector<unsigned char>(std::vector<unsigned char>(text.begin(), text.end()));
    };
    // The first copy takes .bad. The same bytes again return that same name, while other bytes get
    // .bad.1. The original file keeps its text, and no .bad.2 is made.
    EXPECT_EQ(JFile::KeepCopy(path.c_str(), bytes("first")), JString((path + ".bad").c_str()));
    EXPECT_EQ(JFile::KeepCopy(path.c_str(), bytes("first")), JString((path + ".bad").c_str()));
    EXPECT_EQ(JFile::KeepCopy(path.c_str(), bytes("second")), JString((path + ".bad.1").c_str()));
    EXPECT_EQ(ReadText(path + ".bad"), "first");
    EXPECT_EQ(ReadText(path + ".bad.1"), "second");
    EXPECT_EQ(ReadText(path), "in place");
    EXPECT_FALSE(fs::exists(path + ".bad.2"));
}
