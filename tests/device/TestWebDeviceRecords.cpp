/*
 * Tests record queries and record edits against the recorder session fixture, using day index
 * files that RecorderIndexFile writes into mFolder. A query should first ask GetDaysInMonthDir for
 * each month, from the end back to the begin. It then fetches one index file per listed day and
 * channel and returns items newest day first. Other tests cover the calendar, the earliest and
 * latest dates, the latest record of a channel, file URLs, note edits and deletions, checking both
 * the results and the logged requests.
 */
#include "RecorderSession.h"

#include <tests/recorder/RecorderIndexFile.h>

#include <app/common/Language.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <set>
#include <tuple>

namespace {

using Texts = std::vector<std::string>;

// Builds a slot recorded at 10:00 plus the given second, with a fixed phone number. The tests
// below expect such a slot to come back with type 1 and a duration of 01:15.
RecorderSlot Slot(int year, int month, int day, int second, std::string notes = {})
{
    RecorderSlot slot{year, month, day, 10, 0, second, 1, 0, 75};
    slot.PhoneNumber = "5550100";
    slot.Notes = std::move(notes);
    return slot;
}

// Fills a tm in its own conventions, with years counted from 1900 and months from 0. Time(2024, 5,
// 3) gives tm_year 124 and tm_mon 4.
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

class WebDeviceRecords : public RecorderSession
{
protected:
    void SetUp() override
    {
        RecorderSession::SetUp();
        // The record type names of the language files.
        Language::Instance()->SetLanguage(Language::SimplifiedChinese);
        ASSERT_TRUE(mDevice->GetUserListImpl());
        mDevice->Channels = mIdentity.Channels;
        // Clearing after the login steps leaves only the test's own requests in the log.
        mRecorder.ClearRequests();
    }

    void WriteDay(int year, int month, int day, int channel, const RecorderIndexFile::Slots& slots)
    {
        ASSERT_TRUE(RecorderIndexFile::WriteDay(mFolder, year, month, day, channel, slots));
    }

    // For "2401/10" and channel 3 this gives "/Device/RecordFiles/2401/10/CH03.Index?Token="
    // followed by the token.
    std::string IndexTarget(const char* day, int channel) const
    {
        return "/Device/RecordFiles/" + std::string(day) + "/CH0" + std::to_string(channel) +
               ".Index?Token=" + mDevice->Token.StdString();
    }
};

TEST_F(WebDeviceRecords, QueryWalksMonthsNewestFirstAndSkipsMissingFiles)
{
    WriteDay(2024, 1, 11, 1, {{0, Slot(2024, 1, 11, 0)}});
    WriteDay(2024, 1, 10, 3, {{0, Slot(2024, 1, 10, 3)}});
    WriteDay(2024, 1, 10, 1, {{0, Slot(2024, 1, 10, 1)}});
    WriteDay(2024, 1, 5, 2, {{4, Slot(2024, 1, 5, 2)}});
    WriteDay(2023, 12, 31, 1,
             {{0, Slot(2023, 12, 31, 0)}, {1, Slot(2023, 12, 31, 1)}, {2, Slot(2023, 12, 31, 2)}});
    WriteDay(2023, 12, 20, 4, {{0, Slot(2023, 12, 20, 4)}});
    WriteDay(2023, 12, 19, 1, {{0, Slot(2023, 12, 19, 0)}});

    QueryParam param;
    // 11 January lies after the end and 19 December before the begin, so neither day is fetched.
    // Each listed day still asks all four channels, and a channel with no file must not fail the
    // query.
    param.BeginTime = "2023-12-20 00:00";
    param.EndTime = "2024-01-10 23:59";
    RecordData data;
    // Three stale items are placed here beforehand. The seven items checked below show that the
    // query leaves only its own results.
    data.Items.resize(3);
    // One connection asks in a fixed order, which the log shows.
    mDevice->SetIndexConnections(1);
    ASSERT_TRUE(mDevice->QueryRecordImpl(data, param));

    std::vector<std::tuple<std::string, std::string, std::string>> expected;
    auto month = [&](int year, int number) {
        expected.emplace_back("POST", Target("GetDaysInMonthDir"),
                              "{\"Month\":" + std::to_string(number) + ",\"Year\":" + std::to_string(year) +
                                  "}");
    };
    auto day = [&](const char* folder) {
        for (int channel = 1; channel <= 4; ++channel)
            expected.emplace_back("GET", IndexTarget(folder, channel), "");
    };
    month(2024, 1);
    day("2401/10");
    day("2401/05");
    month(2023, 12);
    day("2312/31");
    day("2312/20");
    std::vector<std::tuple<std::string, std::string, std::string>> sent;
    for (auto& request : Requests())
        sent.emplace_back(request.Method, request.Target, request.Body);
    EXPECT_EQ(sent, expected);

    std::vector<std::tuple<std::string, int, int>> found;
    for (auto& item : data.Items)
        found.emplace_back(item.StartTime.StdString(), item.Channel, item.Index);
    // Within a day, channels go up and slots go down. On 31 December, channel 1 gives slots 2, 1,
    // 0, and on 10 January channel 1 comes before channel 3.
    std::vector<std::tuple<std::string, int, int>> order = {
        {"2024-01-10 10:00:01", 1, 0}, {"2024-01-10 10:00:03", 3, 0}, {"2024-01-05 10:00:02", 2, 4},
        {"2023-12-31 10:00:02", 1, 2}, {"2023-12-31 10:00:01", 1, 1}, {"2023-12-31 10:00:00", 1, 0},
        {"2023-12-20 10:00:04", 4, 0}};
    EXPECT_EQ(found, order);
}

// The last of 64 lines is queried as the first is: among every line, and
// alone.
TEST_F(WebDeviceRecords, TheLastOf64LinesIsQueriedAmongTheOthersAndAlone)
{
    mDevice->Channels = 64;
    WriteDay(2024, 1, 10, 64, {{0, Slot(2024, 1, 10, 7)}});
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "line 64 alone" : "every line");
        QueryParam param;
        param.BeginTime = "2024-01-10 00:00";
        param.EndTime = "2024-01-10 23:59";
        if (alone) {
            std::fill(std::begin(param.ChannelFlags), std::end(param.ChannelFlags), 0);
            param.ChannelFlags[63] = 1;
        }
        RecordData data;
        ASSERT_TRUE(mDevice->QueryRecordImpl(data, param));
        ASSERT_EQ(data.Items.size(), 1u);
        EXPECT_EQ(data.Items[0].Channel, 64);
        EXPECT_EQ(data.Items[0].StartTime, "2024-01-10 10:00:07");
    }
}

// A month of 31 days x 4 channels, three recordings each, with one index file
// misbehaving in each case: the side-by-side query must give what asking one
// file after another gives, in the same order, and fail the same way.
TEST_F(WebDeviceRecords, IndexFilesAskedSideBySideGiveTheOrderAndFailureOfOneAfterAnother)
{
    // 31 days × 4 channels × 3 slots make 372 recordings. The second is channel × 10 + slot, so
    // channel 3 slot 5 starts at 10:00:35. TalkTime day × 60 + slot gives each record its own
    // duration, so the field comparison can catch records that get mixed up.
    for (int day = 1; day <= 31; ++day) {
        for (int channel = 1; channel <= 4; ++channel) {
            RecorderIndexFile::Slots slots;
            for (int slot : {0, 2, 5}) {
                RecorderSlot record = Slot(2024, 1, day, channel * 10 + slot, "day " + std::to_string(day));
                record.TalkTime = day * 60 + slot;
                slots[slot] = record;
            }
            WriteDay(2024, 1, day, channel, slots);
        }
    }
    // Day 15, channel 3. Newest day first, the files before it are days 31 to 16 with four
    // channels each, plus day 15 channels 1 and 2. That is 66 files, so a failure here leaves 66 ×
    // 3 = 198 items.
    const std::string broken = "RecordFiles/2401/15/CH03.Index";
    const std::string tooLarge = "设备的应答过大，已拒绝";
    struct Case
    {
        const char* Name;
        std::function<void()> Script;
        bool Succeeds;
        Texts Messages;
    };
    const std::vector<Case> cases = {
        {"every file answered", [] {}, true, {}},
        {"a refusal",
         [&] {
             mRecorder.Refuse(broken, {"Disk busy", "磁盘忙", "磁盤忙"});
         },
         false,
         {"Disk busy", "磁盘忙", "磁盤忙"}},
        {"a malformed file", [&] { mRecorder.Answer(broken, 200, std::string(600, 'x')); }, false, {}},
        {"a dropped connection", [&] { mRecorder.Drop(broken); }, false, {}},
        {"an answer too large",
         [&] {
             std::string error;
             // AddFault reports in error why a fault text was not accepted, and the assertion
             // prints it.
             ASSERT_TRUE(mRecorder.AddFault(broken + "=oversize:1048576", error)) << error;
         },
         false,
         {tooLarge}},
    };

    // What the recorder holds, newest day first, channel 1 first, last slot first.
    auto expectedUpToFailure = [](bool all) {
        std::vector<std::tuple<std::string, int, int>> items;
        for (int day = 31; day >= 1; --day) {
            for (int channel = 1; channel <= 4; ++channel) {
                // Items found before the failing file are kept even when the query fails, and both
                // connection counts must give this same prefix.
                if (!all && day == 15 && channel == 3)
                    return items;
                for (int slot : {5, 2, 0}) {
                    char time[32];
                    std::snprintf(time, sizeof time, "2024-01-%02d 10:00:%02d", day, channel * 10 + slot);
                    items.emplace_back(time, channel, slot);
                }
            }
        }
        return items;
    };
    auto keys = [](const RecordData& data) {
        std::vector<std::tuple<std::string, int, int>> found;
        for (auto& item : data.Items)
            found.emplace_back(item.StartTime.StdString(), item.Channel, item.Index);
        return found;
    };
    auto fields = [](const RecordData& data) {
        std::vector<std::vector<std::string>> found;
        for (auto& item : data.Items)
            found.push_back({std::to_string(item.Index), std::to_string(item.Channel),
                             std::to_string(item.Flag), std::to_string(item.Type), item.TypeName.StdString(),
                             item.StartTime.StdString(), item.Duration.StdString(),
                             item.PhoneNumber.StdString(), item.ContactName.StdString(),
                             item.SecondText.StdString(), item.Notes.StdString()});
        return found;
    };

    QueryParam param;
    param.BeginTime = "2024-01-01 00:00";
    param.EndTime = "2024-01-31 23:59";
    // Answers a little late, so that the connections overlap.
    mRecorder.SetRoundTrip(std::chrono::milliseconds(2));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // Each array is indexed by the bool sideBySide: 0 for one connection, 1 for four.
        RecordData results[2];
        bool succeeded[2] = {};
        Texts messages[2];
        std::set<uint64_t> connections;
        for (int connectionCount : {1, 4}) {
            const bool sideBySide = connectionCount > 1;
            // The order matters. The script is cleared and the case's faults installed before each
            // run, so the fault is fresh for both connection counts. Then the request log and
            // messages are emptied so each run is judged alone.
            mRecorder.ClearScript();
            test.Script();
            mRecorder.ClearRequests();
            mDevice->ClearOperationMessages();
            mDevice->SetIndexConnections(connectionCount);
            succeeded[sideBySide] = mDevice->QueryRecordImpl(results[sideBySide], param);
            messages[sideBySide] = Messages(*mDevice);
            auto requests = Requests();
            ASSERT_FALSE(requests.empty());
            // The month listing must come before any index file, even with four connections.
            EXPECT_EQ(requests.front().Target, Target("GetDaysInMonthDir"));
            if (sideBySide) {
                // Request 0 is the month listing. The connections of the index requests are
                // gathered so that more than one can be seen in use.
                for (size_t at = 1; at < requests.size(); ++at)
                    connections.insert(requests[at].Connection);
            }
        }
        EXPECT_EQ(succeeded[0], test.Succeeds);
        EXPECT_EQ(succeeded[1], test.Succeeds);
        EXPECT_EQ(messages[0], test.Messages);
        EXPECT_EQ(messages[1], test.Messages);
        EXPECT_EQ(keys(results[0]), expectedUpToFailure(test.Succeeds));
        EXPECT_EQ(keys(results[1]), expectedUpToFailure(test.Succeeds));
        // Besides the keys, every field, including type name, duration and notes, must match
        // between the two runs.
        EXPECT_EQ(fields(results[1]), fields(results[0]));
        EXPECT_GT(connections.size(), 1u);
    }
    // Resets the round trip so later tests answer without the added delay.
    mRecorder.SetRoundTrip({});
}

TEST_F(WebDeviceRecords, QueryFailuresAndTheirMessages)
{
    WriteDay(2024, 1, 10, 1, {{0, Slot(2024, 1, 10, 1)}});
    QueryParam param;
    param.BeginTime = "2024-01-01 00:00";
    param.EndTime = "2024-01-10 23:59";
    RecordData data;

    // A month without recordings is refused with "Operation failed".
    param.BeginTime = "2024-02-01 00:00";
    param.EndTime = "2024-02-10 00:00";
    // February has no recording days, so only the month request is sent and the query succeeds
    // with no items.
    EXPECT_TRUE(mDevice->QueryRecordImpl(data, param));
    EXPECT_TRUE(data.Items.empty());
    EXPECT_EQ(Requests().size(), 1u);
    param.BeginTime = "2024-01-01 00:00";
    param.EndTime = "2024-01-10 23:59";

    mRecorder.Refuse("GetDaysInMonthDir", {"Busy", "忙", "忙"}, 1);
    EXPECT_FALSE(mDevice->QueryRecordImpl(data, param));
    EXPECT_EQ(Messages(*mDevice), (Texts{"Busy", "忙", "忙"}));

    mRecorder.Answer("RecordFiles", 200, "short", 1);
    // Messages are cleared first, so the malformed index file is shown to fail without adding a
    // message.
    mDevice->ClearOperationMessages();
    EXPECT_FALSE(mDevice->QueryRecordImpl(data, param));
    EXPECT_TRUE(Messages(*mDevice).empty());

    // An end time without hours and minutes fails, and so does an end before the begin.
    param.EndTime = "2024-01-10";
    EXPECT_FALSE(mDevice->QueryRecordImpl(data, param));
    param.EndTime = "2023-12-31 23:59";
    EXPECT_FALSE(mDevice->QueryRecordImpl(data, param));

    mRecorder.ClearRequests();
    mDevice->UserList.clear();
    param.EndTime = "2024-01-10 23:59";
    // With an empty user list the query fails before sending anything, which is why SetUp fetches
    // the list.
    EXPECT_FALSE(mDevice->QueryRecordImpl(data, param));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(WebDeviceRecords, EmptyBeginQueriesTheLatestDayAndCalendarAndDatesComeFromTheFolders)
{
    WriteDay(2023, 12, 20, 2, {{0, Slot(2023, 12, 20, 4)}});
    WriteDay(2024, 2, 29, 1, {{0, Slot(2024, 2, 29, 1)}, {1, Slot(2024, 2, 29, 9, "call back")}});

    RecordDate earliest, latest;
    ASSERT_TRUE(mDevice->GetEarliestRecordDateImpl(earliest));
    ASSERT_TRUE(mDevice->GetLatestRecordDateImpl(latest));
    // Earliest and latest come from the day folders that exist: 20 December 2023 and the leap day
    // 29 February 2024.
    EXPECT_EQ(std::tie(earliest.Year, earliest.Month, earliest.Day), std::make_tuple(2023, 12, 20));
    EXPECT_EQ(std::tie(latest.Year, latest.Month, latest.Day), std::make_tuple(2024, 2, 29));

    // The index is the day number, so the 32 entries cover days 1 to 31 plus entry 0.
    bool days[32];
    ASSERT_TRUE(mDevice->GetRecordDaysImpl(2024, 2, days));
    for (int day = 0; day < 32; ++day)
        EXPECT_EQ(days[day], day == 29) << day;
    ASSERT_TRUE(mDevice->GetRecordDaysImpl(2024, 3, days));

    QueryParam param;
    // With BeginTime empty, the end time in 2000 does not limit the result. The latest day, 29
    // February 2024, is queried, and slot 1 comes first as the newest slot.
    param.EndTime = "2000-01-01 00:00";
    RecordData data;
    ASSERT_TRUE(mDevice->QueryRecordImpl(data, param));
    ASSERT_EQ(data.Items.size(), 2u);
    EXPECT_EQ(data.Items[0].Notes, "call back");

    RecordItem item;
    // The channel argument is 0-based, so 0 asks for channel 1. The latest record is slot 1 at
    // 10:00:09.
    ASSERT_TRUE(mDevice->GetLatestRecordInfoImpl(0, item));
    EXPECT_EQ(item.StartTime, "2024-02-29 10:00:09");
    EXPECT_EQ(std::tie(item.Index, item.Channel, item.Type), std::make_tuple(1, 1, 1));
    EXPECT_EQ(item.Duration, "01:15");
    // Type 1 in the Simplified Chinese language file.
    EXPECT_EQ(item.TypeName, JString("去电录音"));
    EXPECT_EQ(item.Notes, "call back");
    EXPECT_FALSE(mDevice->GetLatestRecordInfoImpl(4, item));
}

// Days 1 to 31 are marked, whatever the month; entry 0 never is.
TEST_F(WebDeviceRecords, CalendarDaysOutsideOneTo31MarkNothing)
{
    mRecorder.Answer("GetDaysInMonthDir", 200, R"({"Days":[0,1,15,31,32,-1]})", 1);
    bool days[32];
    // Every entry starts as true, which shows that the call writes each entry, not just the marked
    // days. The values 0, 32 and -1 in the answer mark nothing.
    std::fill(std::begin(days), std::end(days), true);
    ASSERT_TRUE(mDevice->GetRecordDaysImpl(2024, 4, days));
    for (int day = 0; day < 32; ++day)
        EXPECT_EQ(days[day], day == 1 || day == 15 || day == 31) << day;
}

// Each element of "Info" fills its own field. The array needs 14 elements,
// a type from 0 to 8, a slot index that is no less than 0 and the channel
// asked for, which must be one of the device's.
TEST_F(WebDeviceRecords, TheLatestRecordIsReadElementByElement)
{
    using nlohmann::json;
    const int last = mDevice->Channels - 1;
    // As the test reads it: element 0 is the slot index, 1 the 1-based channel, 2 to 7 the date
    // and time, 8 the type, 9 the flag and 10 the duration in seconds, so 125 becomes 02:05. Then
    // come the phone number, the second text and the notes.
    const json info = {5, last + 1, 2024, 6, 7, 8, 9, 10, 8, 11, 125, "5550100", "second", "notes"};
    mRecorder.Answer("GetLatestRecordInfo", 200, json{{"Info", info}}.dump(), 1);
    RecordItem item;
    ASSERT_TRUE(mDevice->GetLatestRecordInfoImpl(last, item));
    EXPECT_EQ(Requests().back().Target,
              Target("GetLatestRecordInfo") + "&Channel=" + std::to_string(last + 1));
    EXPECT_EQ(std::tie(item.Index, item.Channel, item.Type, item.Flag), std::make_tuple(5, last + 1, 8, 11));
    EXPECT_EQ(item.StartTime, "2024-06-07 08:09:10");
    EXPECT_EQ(item.Duration, "02:05");
    EXPECT_EQ(item.PhoneNumber, "5550100");
    EXPECT_EQ(item.SecondText, "second");
    EXPECT_EQ(item.Notes, "notes");

    // Each change breaks one rule: only 13 elements, type 9, type -1, slot index -1, or a channel
    // one below the one asked for.
    const std::function<void(json&)> refused[] = {
        [](json& value) { value.erase(13); },
        [](json& value) { value[8] = 9; },
        [](json& value) { value[8] = -1; },
        [](json& value) { value[0] = -1; },
        [](json& value) { value[1] = value[1].get<int>() - 1; },
    };
    for (const auto& change : refused) {
        json changed = info;
        change(changed);
        SCOPED_TRACE(changed.dump());
        mRecorder.Answer("GetLatestRecordInfo", 200, json{{"Info", changed}}.dump(), 1);
        EXPECT_FALSE(mDevice->GetLatestRecordInfoImpl(last, item));
    }
    mRecorder.ClearRequests();
    // A channel past the last or below zero is refused before any request is sent.
    EXPECT_FALSE(mDevice->GetLatestRecordInfoImpl(last + 1, item));
    EXPECT_FALSE(mDevice->GetLatestRecordInfoImpl(-1, item));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(WebDeviceRecords, FilesAreFetchedByTheirUrls)
{
    WriteDay(2024, 5, 3, 1, {{0, Slot(2024, 5, 3, 2)}});
    JString url;
    // The URL is built from the time and 0-based channel passed in. 10:15:02 on channel 0 gives
    // 2405/03/CH01/240503101502-CH01.wav, even though the slot was written at 10:00:02.
    mDevice->GetRecordAudioFileURL(Time(2024, 5, 3, 10, 15, 2), 0, url);
    EXPECT_EQ(url,
              mDevice->BaseURL + "RecordFiles/2405/03/CH01/240503101502-CH01.wav?Token=" + mDevice->Token);
    mDevice->GetAudioMonitorURL(5, url);
    // Channel 5 appears as Channel=6, and the URL uses the ws scheme with the device's port.
    EXPECT_EQ(url, JString::Format("ws://127.0.0.1:%d/Device/AudioMonitor?ID=", mDevice->Port) + mDevice->ID +
                       "&Token=" + mDevice->Token + "&Channel=6");

    mDevice->GetRecordIndexFileURL({2024, 5, 3}, 0, url);
    HttpClient client;
    HttpRequest request;
    request.Url = url;
    auto response = client.Send(request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Status, 200);
    EXPECT_EQ(response->Body, RecorderIndexFile::Encode({{0, Slot(2024, 5, 3, 2)}}));
    // A path that climbs out of RecordFiles with ".." should get 404.
    request.Url = mDevice->BaseURL + "RecordFiles/../Users.json?Token=" + mDevice->Token;
    response = client.Send(request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Status, 404);
}

TEST_F(WebDeviceRecords, NotesAreEditedAndRecordsDeletedInTheIndexFiles)
{
    WriteDay(2024, 1, 10, 1,
             {{0, Slot(2024, 1, 10, 0)}, {1, Slot(2024, 1, 10, 1)}, {2, Slot(2024, 1, 10, 2)}});
    WriteDay(2024, 1, 10, 2, {{0, Slot(2024, 1, 10, 5)}});

    // Only the date is sent, not the hour. The quotes and non-ASCII text of the notes must appear
    // escaped in the JSON body as shown.
    ASSERT_TRUE(mDevice->EditRecordNotesImpl(Time(2024, 1, 10, 10), 0, 1, "唐 a \"quote\""));
    JVector<RecordDeleteItem> items;
    // The three deletions share one date, so they go in one request grouped by channel, with
    // indexes in the order given. Channel 1 gets [2,0] and channel 2 gets [0], even though the
    // hours differ.
    items.Append({Time(2024, 1, 10, 10), 0, 2});
    items.Append({Time(2024, 1, 10, 11), 1, 0});
    items.Append({Time(2024, 1, 10, 12), 0, 0});
    ASSERT_TRUE(mDevice->DeleteRecordsImpl(items));

    auto requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Target, Target("EditRecordNotes"));
    EXPECT_EQ(requests[0].Body, R"({"Channel":1,"Date":"2024-01-10","Index":1,"Notes":"唐 a \"quote\""})");
    EXPECT_EQ(requests[1].Target, Target("DeleteRecord"));
    EXPECT_EQ(requests[1].Body, R"({"Items":[{"Channel":1,"Date":"2024-01-10","Index":[2,0]},)"
                                R"({"Channel":2,"Date":"2024-01-10","Index":[0]}]})");

    // Channel 1 keeps only slot 1, with the edited notes, and channel 2's file is left empty.
    auto first = RecorderIndexFile::ReadDay(mFolder, 2024, 1, 10, 1);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(first->begin()->first, 1);
    EXPECT_EQ(first->begin()->second.Notes, "唐 a \"quote\"");
    auto second = RecorderIndexFile::ReadDay(mFolder, 2024, 1, 10, 2);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->empty());

    // Slot 2 was just deleted, so editing it fails with the three-language "Operation failed"
    // texts.
    EXPECT_FALSE(mDevice->EditRecordNotesImpl(Time(2024, 1, 10), 0, 2, "gone"));
    EXPECT_EQ(Messages(*mDevice), (Texts{"Operation failed", "内部操作失败", "内部操作失敗"}));
}

} // namespace
