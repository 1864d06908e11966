/*
 * Tests RecordModel, the grid model of queried records, inside an offscreen application. Record
 * builds items whose fields are fixed apart from index, start time, channel, type and phone, and
 * rows are told apart by Index through GetRowIndex. SetRecords replaces all rows and clears checks
 * and the playing row. The tests cover cells and widths, checking through MouseClickEvent and
 * ToggleAllRowsSelected, how EraseRows moves the playing row, row colours, start-time parsing, and
 * how DownloadFileName cleans file names.
 */
#include <app/common/Language.h>
#include <app/pages/RecordModel.h>
#include <app/shell/Skin.h>

#include "support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

RecordItem Record(int index, const char* start, int channel, int type, const char* phone = "")
{
    RecordItem item;
    item.Index = index;
    item.Channel = channel;
    item.Flag = 7;
    item.Type = type;
    item.StartTime = start;
    item.Duration = "01:05";
    item.PhoneNumber = phone;
    item.ContactName = "Alice";
    item.SecondText = "extra";
    item.Notes = "note";
    return item;
}

std::vector<RecordItem> Records(int count, int type = 0)
{
    std::vector<RecordItem> records;
    for (int i = 0; i < count; ++i)
        records.push_back(Record(i, "2024-03-01 08:05:09", 3, type));
    return records;
}

class RecordModelTest : public ::testing::Test
{
protected:
    // Members are built in declaration order and destroyed in reverse, so the application exists
    // before the model and outlives it.
    OffscreenApplication mApplication;
    RecordModel mModel;
};

TEST_F(RecordModelTest, CellsFollowTheColumnTable)
{
    std::vector<RecordItem> records = {Record(4, "2024-03-01 08:05:09", 3, 1, "123*45")};
    // The record is marked selected before SetRecords, yet the check cell below reads false:
    // SetRecords clears the mark.
    records[0].Selected = true;
    mModel.SetRecords(std::move(records));
    EXPECT_EQ(mModel.ColumnCount(), 11);
    // Expected widths of the 11 columns, in column order.
    const int widths[] = {40, 130, 60, 100, 70, 70, 50, 110, 100, 70, 100};
    for (int column = 0; column < 11; ++column)
        EXPECT_EQ(mModel.ColumnWidth(column), widths[column]) << column;
    // A query's records come in unchecked.
    EXPECT_FALSE(mModel.RowData(0, RecordModel::Check).GetBool());
    EXPECT_TRUE(mModel.RowData(0, RecordModel::Check).IsBool());
    EXPECT_STREQ(mModel.RowData(0, RecordModel::StartTime).GetString(), "2024-03-01 08:05:09");
    EXPECT_EQ(mModel.RowData(0, RecordModel::Channel).GetInt(), 3);
    EXPECT_STREQ(mModel.RowData(0, RecordModel::Blank).GetString(), "");
    // The type is named in the language of the moment.
    Language::Instance()->SetLanguage(Language::English);
    EXPECT_STREQ(mModel.RowData(0, RecordModel::RecordType).GetString(), "Outgoing call");
    Language::Instance()->SetLanguage(Language::SimplifiedChinese);
    EXPECT_STREQ(mModel.RowData(0, RecordModel::RecordType).GetString(), "去电录音");
    EXPECT_STREQ(mModel.RowData(0, RecordModel::Duration).GetString(), "01:05");
    EXPECT_EQ(mModel.RowData(0, RecordModel::Flag).GetInt(), 7);
    EXPECT_STREQ(mModel.RowData(0, RecordModel::PhoneNumber).GetString(), "123*45");
    EXPECT_STREQ(mModel.RowData(0, RecordModel::ContactName).GetString(), "Alice");
    EXPECT_STREQ(mModel.RowData(0, RecordModel::SecondText).GetString(), "extra");
    EXPECT_STREQ(mModel.RowData(0, RecordModel::Notes).GetString(), "note");
    // Row 1 lies past the only record and column 11 past the last column; both give null.
    EXPECT_TRUE(mModel.RowData(1, RecordModel::Notes).IsNull());
    EXPECT_TRUE(mModel.RowData(0, 11).IsNull());
    // The Channel cell shows 3, but GetRowChannel gives 2, one less than the shown number.
    EXPECT_EQ(mModel.GetRowChannel(0), 2);
    EXPECT_EQ(mModel.GetRowIndex(0), 4);
}

TEST_F(RecordModelTest, OnlyTheCheckColumnFlipsARow)
{
    mModel.SetRecords(Records(3));
    // Clicks outside the check column return false and check nothing.
    for (int column = 1; column < 11; ++column)
        EXPECT_FALSE(mModel.MouseClickEvent(1, column));
    EXPECT_TRUE(mModel.SelectedRows().empty());
    EXPECT_TRUE(mModel.MouseClickEvent(1, RecordModel::Check));
    EXPECT_EQ(mModel.SelectedRows(), std::vector<int>{1});
    // Row 3 is past the three records, so the click is refused.
    EXPECT_FALSE(mModel.MouseClickEvent(3, RecordModel::Check));
    EXPECT_TRUE(mModel.MouseClickEvent(1, RecordModel::Check));
    EXPECT_TRUE(mModel.SelectedRows().empty());
}

TEST_F(RecordModelTest, HeaderToggleChecksAllUnlessAllAreChecked)
{
    mModel.SetRecords(Records(3));
    mModel.ToggleAllRowsSelected();
    EXPECT_EQ(mModel.SelectedRows(), (std::vector<int>{0, 1, 2}));
    mModel.ToggleAllRowsSelected();
    EXPECT_TRUE(mModel.SelectedRows().empty());
    // The toggle checks every row unless all are already checked: after all rows are checked and
    // row 1 is unchecked, the next toggle checks all three again instead of clearing them.
    mModel.ToggleAllRowsSelected();
    (void)mModel.MouseClickEvent(1, RecordModel::Check);
    mModel.ToggleAllRowsSelected();
    EXPECT_EQ(mModel.SelectedRows(), (std::vector<int>{0, 1, 2}));
}

TEST_F(RecordModelTest, DownloadNeedsACheckedRecordOfAnotherTypeThanTwo)
{
    std::vector<RecordItem> records = {Record(0, "2024-03-01 08:05:09", 1, 2), Record(1, "2024-03-01 08:05:09", 1, 0)};
    mModel.SetRecords(std::move(records));
    // A checked record of type 2 alone is not enough; checking the type-0 record as well makes the
    // selection downloadable.
    EXPECT_FALSE(mModel.HasDownloadableSelection());
    (void)mModel.MouseClickEvent(0, RecordModel::Check);
    EXPECT_FALSE(mModel.HasDownloadableSelection());
    (void)mModel.MouseClickEvent(1, RecordModel::Check);
    EXPECT_TRUE(mModel.HasDownloadableSelection());
}

TEST_F(RecordModelTest, ThePlayingRowFollowsItsRecordThroughADeletion)
{
    struct Case
    {
        std::vector<int> erased;
        int playing;
        int playingAfter;
        std::vector<int> indicesLeft;
    };
    // The playing row follows its record: with rows 1 and 3 erased, the record at row 4 moves to
    // row 2. Erasing the playing row itself, or every row, gives -1, and erasing a row after the
    // playing row leaves it in place.
    const Case cases[] = {
        {{1, 3}, 4, 2, {0, 2, 4}},
        {{1, 3}, 3, -1, {0, 2, 4}},
        {{0}, 0, -1, {1, 2, 3, 4}},
        {{4}, 2, 2, {0, 1, 2, 3}},
        {{0, 1, 2, 3, 4}, 1, -1, {}},
        {{2}, -1, -1, {0, 1, 3, 4}},
    };
    for (const Case& c : cases) {
        // Each case starts from five fresh records with Index 0 to 4 and reads back the Index of
        // each row that is left, in order.
        mModel.SetRecords(Records(5));
        mModel.SetPlayingRow(c.playing);
        mModel.EraseRows(c.erased);
        EXPECT_EQ(mModel.PlayingRow(), c.playingAfter);
        std::vector<int> left;
        for (int row = 0; row < mModel.RowCount(); ++row)
            left.push_back(mModel.GetRowIndex(row));
        EXPECT_EQ(left, c.indicesLeft);
    }
}

TEST_F(RecordModelTest, ThePlayingRowTakesTheAccentColour)
{
    mModel.SetRecords(Records(3));
    mModel.SetPlayingRow(1);
    EXPECT_EQ(mModel.RowForeColor(1), Skin::Instance()->AccentColor);
    EXPECT_EQ(mModel.RowForeColor(0), Skin::Instance()->ForeColor);
    // Reloading the records ends the playing row, so no row keeps the accent colour.
    mModel.SetRecords(Records(3));
    EXPECT_EQ(mModel.PlayingRow(), -1);
}

TEST_F(RecordModelTest, RowTimeReadsSixNumbersOrStaysZero)
{
    // The second start time has no seconds, only five numbers.
    std::vector<RecordItem> records = {Record(0, "2024-03-01 08:05:09", 1, 0), Record(1, "2024-03-01 08:05", 1, 0)};
    mModel.SetRecords(std::move(records));
    tm time;
    mModel.GetRowTime(0, time);
    // tm counts years from 1900 and months from 0: 124 is 2024 and 2 is March.
    EXPECT_EQ(time.tm_year, 124);
    EXPECT_EQ(time.tm_mon, 2);
    EXPECT_EQ(time.tm_mday, 1);
    EXPECT_EQ(time.tm_hour, 8);
    EXPECT_EQ(time.tm_min, 5);
    EXPECT_EQ(time.tm_sec, 9);
    mModel.GetRowTime(1, time);
    // time is not initialised here, so these zeros show that GetRowTime itself zeroes the fields
    // when the text does not hold six numbers.
    EXPECT_EQ(time.tm_year, 0);
    EXPECT_EQ(time.tm_mday, 0);
}

// 2024-03-01 08:05:09.
tm FileNameStart()
{
    // The braces zero every field not set below.
    tm start{};
    start.tm_year = 124;
    start.tm_mon = 2;
    start.tm_mday = 1;
    start.tm_hour = 8;
    start.tm_min = 5;
    start.tm_sec = 9;
    return start;
}

TEST(RecordModelFileName, NamesReplaceTheCharactersNoFileNameHolds)
{
    const tm start = FileNameStart();
    struct Case
    {
        int channel;
        const char* type;
        const char* phone;
        const char* name;
    };
    const Case cases[] = {
        {2, "In/Out", "123*45", "20240301080509-CH03-In_Out-123_45.wav"},
        {2, "In/Out", "", "20240301080509-CH03-In_Out.wav"},
        {63, "<>:\"/\\|?*", "?", "20240301080509-CH64-_________-_.wav"},
        {0, "来电录音", "+86 10", "20240301080509-CH01-来电录音-+86 10.wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordModel::DownloadFileName(start, c.channel, c.type, c.phone), c.name);
}

// A recorder's number may hold control characters, marks that turn text
// around, bytes that are not UTF-8 and a NUL: each becomes '_' as a reserved
// character does, so that every row names a file of its own, readable and
// whole.
TEST(RecordModelFileName, NamesReplaceControlCharactersAndBytesThatAreNotText)
{
    const tm start = FileNameStart();
    const std::string prefix = "20240301080509-CH03-Incoming-";
    // A well-formed unwanted character becomes one '_', while each byte of a malformed sequence
    // becomes its own: "5\xC2\x855" gives "5_5", but "5\xC0\xAF5" gives "5__5".
    const std::pair<std::string, std::string> cases[] = {
        {"555\x1b[31m", "555_[31m"},
        {"555\r\n1", "555__1"},
        {"\a555\x7f", "_555_"},
        {"555\u202Egpj.exe", "555_gpj.exe"},
        {"\u200F555\u2066", "_555_"},
        {"5\xC2\x85"
         "5",
         "5_5"},
        {"55\xFF\xFE"
         "5",
         "55__5"},
        {"5\xC0\xAF"
         "5",
         "5__5"},
        {"5\xED\xA0\x80"
         "5",
         "5___5"},
        {"55\xE6\x9D", "55__"},
        {std::string("555\0"
                     "999",
                     7),
         "555_999"},
        {std::string("\0", 1), "_"},
        {"+86 来电 555", "+86 来电 555"},
    };
    for (const auto& [number, cleaned] : cases) {
        SCOPED_TRACE(cleaned);
        const JString name =
            RecordModel::DownloadFileName(start, 2, "Incoming", JString(number.data(), int(number.size())));
        EXPECT_EQ(name.StdString(), prefix + cleaned + ".wav");
    }
}

} // namespace
