#include <app/services/MissingRecordings.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const Start = "2024-03-05 10:20:30";

} // namespace

// What a state file lists is taken only as written: a start time of its
// form, a line from 1 to 64, and at least one run; more than three runs say
// no more than that it is lost.
TEST(MissingRecordings, TakesWhatAStateFileListsOnlyAsWritten)
{
    struct Case
    {
        const char* start;
        int channel;
        int runs;
        bool taken;
    };
    const Case cases[] = {
        {Start, 0, 1, false},
        {Start, 1, 1, true},
        {Start, 64, 1, true},
        {Start, 65, 1, false},
        {Start, 2, 0, false},
        {Start, 3, 3, true},
        {Start, 4, 4, true},
        {"2024-3-5 10:20:30", 5, 1, false},
        {"2024-03-05 10:20:3x", 5, 1, false},
        {"2024-03-05 10:20:300", 5, 1, false},
    };
    MissingRecordings missing;
    for (const Case& c : cases)
        EXPECT_EQ(missing.Add(c.start, c.channel, c.runs), c.taken)
            << c.start << " " << c.channel << " " << c.runs;
    EXPECT_FALSE(missing.Add(Start, 64, 1)) << "listed twice";
    std::vector<std::pair<int, int>> entries;
    for (const MissingRecordings::Entry& entry : missing.Entries())
        entries.emplace_back(entry.Channel, entry.Runs);
    EXPECT_EQ(entries, (std::vector<std::pair<int, int>>{{1, 1}, {64, 1}, {3, 3}, {4, 3}}));
    EXPECT_EQ(missing.LostCount(), 2);
    EXPECT_FALSE(missing.Changed());
}

// A recording is one start time on one line: the same time on another line
// is another recording, counted and forgotten by itself.
TEST(MissingRecordings, EachLineCountsItsOwnRecording)
{
    MissingRecordings missing;
    ASSERT_TRUE(missing.Add(Start, 2, 2));
    EXPECT_FALSE(missing.NotFound(Start, 1));
    EXPECT_TRUE(missing.NotFound(Start, 2));
    // Counted once a run.
    EXPECT_FALSE(missing.NotFound(Start, 1));
    missing.Forget(Start, 2);
    ASSERT_EQ(missing.Entries().size(), 1u);
    EXPECT_EQ(missing.Entries()[0].Channel, 1);
    EXPECT_EQ(missing.Entries()[0].Runs, 1);
    EXPECT_TRUE(missing.Changed());
}

// Lost recordings of the days before a date, not of the date itself.
TEST(MissingRecordings, LostBeforeADateLeavesThatDayOut)
{
    MissingRecordings missing;
    ASSERT_TRUE(missing.Add("2024-03-04 23:59:59", 1, 3));
    ASSERT_TRUE(missing.Add("2024-03-05 00:00:00", 1, 3));
    ASSERT_TRUE(missing.Add("2024-03-03 12:00:00", 2, 2));
    std::vector<std::string> lost;
    for (const MissingRecordings::Entry& entry : missing.LostBefore("2024-03-05"))
        lost.push_back(entry.StartTime.StdString());
    EXPECT_EQ(lost, (std::vector<std::string>{"2024-03-04 23:59:59"}));
}
