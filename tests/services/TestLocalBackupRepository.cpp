/*
 * Tests LocalBackupRepository against a backup copy built on disk in a new folder for each test.
 * The fixture points the global SoftwareSettings backup path at that folder. WriteDay lays out a
 * device folder "ABC" with index files made by RecorderIndexFile and one small audio file per used
 * slot. Each test then lists devices, builds audio paths, queries, edits notes or deletes records,
 * and checks the bytes left behind. The offsets in the checks follow a 512-byte header followed by
 * 128-byte slots, in which the note field starts at byte 42.
 */
#include <tests/recorder/RecorderIndexFile.h>

#include <app/common/SoftwareSettings.h>
#include <app/device/DeviceManager.h>
#include <app/services/LocalBackupRepository.h>

#include "support/ChildLimits.h"
#include "support/ChildTest.h"
#include "support/TestEnvironment.h"
#include "support/TextFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* DeviceID = "ABC";

// Builds a tm the way the C library counts: years since 1900 and months from 0, so Time(2024, 5,
// 3) holds tm_year 124 and tm_mon 4. Every other field stays zero.
tm Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

// A used slot in May 2024 on the given day, at second 0, with a known note so that an edit can be
// told from the original.
RecorderSlot Slot(int day, int hour, int minute, int type = 1)
{
    RecorderSlot slot{2024, 5, day, hour, minute, 0, type, 0, 42};
    slot.PhoneNumber = "5550100";
    slot.Notes = "old note";
    return slot;
}

class LocalBackupRepositoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        auto* test = testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named after the running test, which keeps one test's files apart from the
        // next test's files.
        mBackup = MakeTestFolder(std::string("Repository.") + test->name());
        mDevice = mBackup + "/" + DeviceID;
        // The repository finds the backup only through this global setting, so the tests that
        // clear or change it below see the effect at once.
        SoftwareSettings::Instance()->BackupPath = JString(mBackup);
    }

    // Writes the index file and an audio file per slot into the device folder.
    void WriteDay(int day, int channel, const RecorderIndexFile::Slots& slots)
    {
        ASSERT_TRUE(RecorderIndexFile::WriteDay(mDevice, 2024, 5, day, channel, slots));
        for (auto& [number, slot] : slots) {
            fs::path audio = fs::path(mDevice) / RecorderIndexFile::AudioPath(slot, channel);
            fs::create_directories(audio.parent_path());
            std::ofstream(audio) << "audio";
        }
    }

    std::string IndexFile(int day, int channel) const
    {
        return mDevice + "/" + RecorderIndexFile::IndexPath(2024, 5, day, channel);
    }

    std::string AudioFile(const RecorderSlot& slot, int channel) const
    {
        return mDevice + "/" + RecorderIndexFile::AudioPath(slot, channel);
    }

    std::string mBackup;
    std::string mDevice;
};

TEST_F(LocalBackupRepositoryTest, ListsFoldersHoldingRecordFiles)
{
    // Only a folder holding a RecordFiles subfolder counts as a device, so Plain and the loose
    // Notes.txt are skipped.
    fs::create_directories(mBackup + "/ABC/RecordFiles");
    fs::create_directories(mBackup + "/E7/RecordFiles");
    fs::create_directories(mBackup + "/Plain/Other");
    std::ofstream(mBackup + "/Notes.txt") << "x";
    ASSERT_TRUE(DeviceManager::Instance().RegisterDevice("Front desk", "E7"));

    std::vector<std::tuple<std::string, std::string, int>> found;
    for (auto& device : LocalBackupRepository::Devices())
        found.emplace_back(device.ID.StdString(), device.Name.StdString(), device.Channels);
    auto registered = DeviceManager::Instance().FindDevice("E7");
    // An unregistered folder is listed with its ID as its name and with 64 channels, while E7
    // takes its name and channel count from its DeviceManager registration.
    EXPECT_EQ(found, (std::vector<std::tuple<std::string, std::string, int>>{
                         {"ABC", "ABC", 64}, {"E7", "Front desk", registered->Channels}}));
    // Drops the registration again so that the shared DeviceManager does not carry E7 into later
    // tests.
    DeviceManager::Instance().RemoveDevice(0);

    SoftwareSettings::Instance()->BackupPath = JString();
    EXPECT_TRUE(LocalBackupRepository::Devices().IsEmpty());
}

TEST_F(LocalBackupRepositoryTest, AudioPathOfARecording)
{
    auto path = LocalBackupRepository::RecordAudioFilePath(DeviceID, Time(2024, 5, 3, 10, 15, 2), 0);
    // Channel argument 0 names line CH01. The file sits under RecordFiles/YYMM/DD/CHnn and is
    // named by the full start time, here 240503101502.
    EXPECT_EQ(path.StdString(), mBackup + "/ABC/RecordFiles/2405/03/CH01/240503101502-CH01.wav");
    // A backup path ending in slashes gives the same path, so separators are not doubled.
    SoftwareSettings::Instance()->BackupPath = JString(mBackup + "//");
    EXPECT_EQ(LocalBackupRepository::RecordAudioFilePath(DeviceID, Time(2024, 5, 3, 10, 15, 2), 0), path);
    // No backup folder set: no path, rather than one under the root.
    SoftwareSettings::Instance()->BackupPath = JString();
    EXPECT_TRUE(LocalBackupRepository::RecordAudioFilePath(DeviceID, Time(2024, 5, 3), 0).IsEmpty());
}

TEST_F(LocalBackupRepositoryTest, QueriesByWindowAndChannelsNewestFirst)
{
    // Index files count channels from 1, but ChannelFlags below counts them from 0: flag 2 selects
    // channel 3 and flag 63 selects channel 64.
    WriteDay(2, 1, {{0, Slot(2, 9, 0)}});
    WriteDay(3, 1, {{0, Slot(3, 10, 0)}, {1, Slot(3, 10, 20, 2)}});
    WriteDay(3, 3, {{4, Slot(3, 10, 40, 8)}});
    // The last of 64 lines.
    WriteDay(3, 64, {{0, Slot(3, 11, 0)}});
    // Folders whose names are no month or day are not looked at.
    for (const char* folder : {"/RecordFiles/24a5/03", "/RecordFiles/240/03", "/RecordFiles/2405/3"}) {
        fs::create_directories(mDevice + folder);
        // Each of these holds a file named like an index file but with junk content, so reading
        // one would show up as a failed or changed result.
        std::ofstream(mDevice + folder + "/CH01.Index") << "not an index file";
    }

    struct Case
    {
        const char* Begin;
        const char* End;
        std::vector<int> Channels;
        bool Result;
        std::vector<std::string> StartTimes;
    };
    // The first case's texts give no window, yet the query still succeeds with the four day-3
    // records. The second case takes in day 2 and stops before 10:40. A window with no record on
    // the chosen channel is an empty success. An end before the begin, or a begin or end missing
    // its date or its time, makes the query fail.
    const Case cases[] = {
        {"",
         "not a time",
         {},
         true,
         {"2024-05-03 11:00:00", "2024-05-03 10:40:00", "2024-05-03 10:20:00", "2024-05-03 10:00:00"}},
        {"2024-05-02 00:00",
         "2024-05-03 10:30",
         {},
         true,
         {"2024-05-03 10:20:00", "2024-05-03 10:00:00", "2024-05-02 09:00:00"}},
        {"2024-05-03 10:00", "2024-05-03 10:30", {2}, true, {}},
        {"2024-05-01 00:00:00", "2024-05-31 23:59:59", {2}, true, {"2024-05-03 10:40:00"}},
        {"2024-05-01 00:00:00", "2024-05-31 23:59:59", {63}, true, {"2024-05-03 11:00:00"}},
        {"2024-05-03 10:30", "2024-05-03 10:00", {}, false, {}},
        {"2024-05-03", "2024-05-03 10:00", {}, false, {}},
        {"2024-05-03 10:00", "10:00", {}, false, {}},
    };
    for (auto& c : cases) {
        QueryParam param;
        param.BeginTime = c.Begin;
        param.EndTime = c.End;
        // With no channels listed, the flags keep QueryParam's defaults, which take in channels 1,
        // 3 and 64 in the cases above.
        if (!c.Channels.empty()) {
            std::fill(std::begin(param.ChannelFlags), std::end(param.ChannelFlags), 0);
            for (int channel : c.Channels)
                param.ChannelFlags[channel] = 1;
        }
        RecordData data;
        EXPECT_EQ(LocalBackupRepository::QueryRecord(DeviceID, data, param), c.Result) << c.Begin;
        std::vector<std::string> times;
        for (auto& item : data.Items)
            times.push_back(item.StartTime.StdString());
        // Items are only compared when the query succeeds, so what a failing query leaves in data
        // is not checked.
        if (c.Result) {
            EXPECT_EQ(times, c.StartTimes) << c.Begin;
        }
    }
}

TEST_F(LocalBackupRepositoryTest, CopyWithoutIndexFilesAnswersNothingWhateverTheTexts)
{
    fs::create_directories(mDevice + "/RecordFiles/2405/03/CH01");
    QueryParam param;
    param.BeginTime = "not a date";
    param.EndTime = "either";
    RecordData data;
    // Two stale items show that the query empties the result even when it finds no index file, and
    // the bad texts do not make it fail on such a copy.
    data.Items.resize(2);
    EXPECT_TRUE(LocalBackupRepository::QueryRecord(DeviceID, data, param));
    EXPECT_TRUE(data.Items.empty());
}

TEST_F(LocalBackupRepositoryTest, EditsTheNoteBytesOfAUsedSlotOnly)
{
    // Channel argument 1 addresses this CH02 index file, and slot index 2 is the 11:00 recording.
    WriteDay(3, 2, {{0, Slot(3, 10, 0)}, {2, Slot(3, 11, 0)}});
    const std::string path = IndexFile(3, 2);
    const std::string before = ReadText(path);
    // 100 ASCII bytes are cut to 85, the most the 86-byte field takes while keeping a NUL after
    // the text.
    const std::string ascii(100, 'n');
    // "é" is two bytes: 85 bytes would split the 43rd one.
    std::string accented;
    for (int i = 0; i < 50; ++i)
        accented += "\xC3\xA9";
    struct Case
    {
        std::string Note;
        std::string Stored;
    };
    const Case cases[] = {
        {ascii, ascii.substr(0, 85)},
        {"", ""},
        {accented, accented.substr(0, 84)},
        {"call back", "call back"},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(
            LocalBackupRepository::EditRecordNotes(DeviceID, Time(2024, 5, 3, 11), 1, 2, JString(c.Note)));
        std::string after = ReadText(path);
        std::string field = c.Stored;
        // The field is 86 bytes, padded with NULs after the stored text, so a note of at most 85
        // bytes always ends in a NUL.
        field.resize(86, '\0');
        // Slot 2's note starts after the 512-byte header and two 128-byte slots: 512 + 256 + 42 =
        // 810.
        const size_t at = 512 + 2 * 128 + 42;
        EXPECT_EQ(after.substr(at, 86), field);
        // Everything before the note, the header included, stays as it was, and the size check
        // shows that nothing was appended.
        EXPECT_EQ(after.substr(0, at), before.substr(0, at));
        EXPECT_EQ(after.size(), before.size());
    }

    const std::string edited = ReadText(path);
    // -1 and 4080 lie out of range, and slots 1 and 3 are unused, so each of these edits fails.
    for (int index : {-1, 1, 3, 4080})
        EXPECT_FALSE(LocalBackupRepository::EditRecordNotes(DeviceID, Time(2024, 5, 3), 1, index, "x"))
            << index;
    // Day 4 has no index file, so there is nothing to edit.
    EXPECT_FALSE(LocalBackupRepository::EditRecordNotes(DeviceID, Time(2024, 5, 4), 1, 0, "x"));
    EXPECT_EQ(ReadText(path), edited);
    // The file still matches the last successful edit, and the failures leave no temporary file
    // behind.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// The bitmap's last slot is 4079: a file that holds one slot more still has
// no slot 4080 to edit or delete, and its record count is never taken for a bit.
TEST_F(LocalBackupRepositoryTest, TheLastSlotIs4079WhateverTheFileHolds)
{
    const RecorderSlot last = Slot(3, 23, 59);
    WriteDay(3, 1, {{4079, last}});
    const std::string path = IndexFile(3, 1);
    // One zero slot appended makes the file 512 + 4081 × 128 bytes. Slot 4080 then exists in the
    // file, but not in the bitmap, whose 4080 bits fill bytes 0 to 509 just before the count at
    // byte 510.
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(128, '\0');
    const std::string before = ReadText(path);
    ASSERT_EQ(before.size(), 512u + 4081u * 128u);
    const tm start = Time(2024, 5, 3, 23, 59);

    EXPECT_FALSE(LocalBackupRepository::EditRecordNotes(DeviceID, start, 0, 4080, "beyond"));
    JVector<RecordDeleteItem> beyond;
    beyond.Append({start, 0, 4080});
    EXPECT_FALSE(LocalBackupRepository::DeleteRecords(DeviceID, beyond));
    EXPECT_EQ(ReadText(path), before);

    ASSERT_TRUE(LocalBackupRepository::EditRecordNotes(DeviceID, start, 0, 4079, "last"));
    // Slot 4079's note begins at 512 + 4079 × 128 + 42, and "last" is followed by the field's NUL
    // padding.
    EXPECT_EQ(ReadText(path).substr(512 + 4079 * 128 + 42, 5), std::string("last\0", 5));
    JVector<RecordDeleteItem> lastItem;
    lastItem.Append({start, 0, 4079});
    // Slot 4079 was the file's only record, so deleting it removes both the index file and its
    // audio.
    ASSERT_TRUE(LocalBackupRepository::DeleteRecords(DeviceID, lastItem));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(AudioFile(last, 1)));
}

TEST_F(LocalBackupRepositoryTest, DeletingEveryRecordRemovesTheIndexFileAndTheAudio)
{
    const RecorderSlot first = Slot(3, 10, 0);
    const RecorderSlot second = Slot(3, 11, 0);
    WriteDay(3, 1, {{0, first}, {1, second}});
    JVector<RecordDeleteItem> items;
    // Each RecordDeleteItem takes a start time, a channel counted from 0 and a slot index; these
    // two name both slots of CH01.
    items.Append({Time(2024, 5, 3, 10), 0, 0});
    items.Append({Time(2024, 5, 3, 11), 0, 1});
    ASSERT_TRUE(LocalBackupRepository::DeleteRecords(DeviceID, items));
    EXPECT_FALSE(fs::exists(IndexFile(3, 1)));
    EXPECT_FALSE(fs::exists(AudioFile(first, 1)));
    EXPECT_FALSE(fs::exists(AudioFile(second, 1)));
}

TEST_F(LocalBackupRepositoryTest, DeletingOneRecordClearsItsBitAndCount)
{
    const RecorderSlot first = Slot(3, 10, 0);
    const RecorderSlot second = Slot(3, 11, 0);
    WriteDay(3, 1, {{0, first}, {1, second}});
    const std::string before = ReadText(IndexFile(3, 1));
    JVector<RecordDeleteItem> items;
    items.Append({Time(2024, 5, 3, 11), 0, 1});
    ASSERT_TRUE(LocalBackupRepository::DeleteRecords(DeviceID, items));
    std::string after = ReadText(IndexFile(3, 1));
    std::string expected = before;
    // Byte 0 of the bitmap held bits for slots 0 and 1 and now keeps only slot 0's bit. Byte 510,
    // the record count, drops to 1.
    expected[0] = '\x01';
    expected[510] = '\x01';
    EXPECT_EQ(after, expected);
    // Only the deleted slot's audio is removed, and the other recording keeps its file.
    EXPECT_TRUE(fs::exists(AudioFile(first, 1)));
    EXPECT_FALSE(fs::exists(AudioFile(second, 1)));

    // A slot already free changes nothing; a slot out of range fails before anything is written.
    ASSERT_TRUE(LocalBackupRepository::DeleteRecords(DeviceID, items));
    EXPECT_EQ(ReadText(IndexFile(3, 1)), expected);
    // Each batch pairs the valid slot 0 with a bad item. Slot 0 keeps its bit and its audio, which
    // shows that every item is checked before anything is written.
    for (int slot : {5000, -1, 7}) {
        JVector<RecordDeleteItem> bad;
        bad.Append({Time(2024, 5, 3, 10), 0, 0});
        bad.Append({Time(2024, 5, 3, 10), 0, slot});
        EXPECT_FALSE(LocalBackupRepository::DeleteRecords(DeviceID, bad)) << slot;
        EXPECT_EQ(ReadText(IndexFile(3, 1)), expected) << slot;
        EXPECT_TRUE(fs::exists(AudioFile(first, 1)));
    }
    // An empty batch counts as a success.
    EXPECT_TRUE(LocalBackupRepository::DeleteRecords(DeviceID, {}));
}

// A disk that loses the write says so when the index file is synced: a note
// edit or a deletion fails, the index file stays as it was, and a deleted
// recording keeps its audio.
TEST_F(LocalBackupRepositoryTest, AFailedSyncLeavesTheIndexFileAndItsRecordings)
{
    if (RanInChild(FailingSyncs()))
        return;
    const RecorderSlot first = Slot(3, 10, 0);
    const RecorderSlot second = Slot(3, 11, 0);
    WriteDay(3, 1, {{0, first}, {1, second}});
    const std::string before = ReadText(IndexFile(3, 1));
    // From here on syncs fail, so both calls below fail at their sync step.
    ASSERT_TRUE(FailSyncsOf(""));
    EXPECT_FALSE(LocalBackupRepository::EditRecordNotes(DeviceID, Time(2024, 5, 3, 10), 0, 0, "new note"));
    EXPECT_EQ(ReadText(IndexFile(3, 1)), before);
    JVector<RecordDeleteItem> items;
    items.Append({Time(2024, 5, 3, 11), 0, 1});
    EXPECT_FALSE(LocalBackupRepository::DeleteRecords(DeviceID, items));
    EXPECT_EQ(ReadText(IndexFile(3, 1)), before);
    // The failed deletion keeps the recording's audio as well as the index bytes, and neither call
    // leaves a temporary file.
    EXPECT_TRUE(fs::exists(AudioFile(second, 1)));
    EXPECT_FALSE(fs::exists(IndexFile(3, 1) + ".tmp"));
}

} // namespace
