#include "RecorderSession.h"

#include <tests/recorder/RecorderIndexFile.h>

#include <app/common/Language.h>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using Texts = std::vector<std::string>;

RecorderSlot Slot(int year, int month, int day, int second, std::string notes = {})
{
    RecorderSlot slot{year, month, day, 10, 0, second, 1, 0, 75};
    slot.PhoneNumber = "5550100";
    slot.Notes = std::move(notes);
    return slot;
}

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
        mRecorder.ClearRequests();
    }

    void WriteDay(int year, int month, int day, int channel, const RecorderIndexFile::Slots& slots)
    {
        ASSERT_TRUE(RecorderIndexFile::WriteDay(mFolder, year, month, day, channel, slots));
    }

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
    param.BeginTime = "2023-12-20 00:00";
    param.EndTime = "2024-01-10 23:59";
    RecordData data;
    data.Items.resize(3);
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
    std::vector<std::tuple<std::string, int, int>> order = {
        {"2024-01-10 10:00:01", 1, 0}, {"2024-01-10 10:00:03", 3, 0}, {"2024-01-05 10:00:02", 2, 4},
        {"2023-12-31 10:00:02", 1, 2}, {"2023-12-31 10:00:01", 1, 1}, {"2023-12-31 10:00:00", 1, 0},
        {"2023-12-20 10:00:04", 4, 0}};
    EXPECT_EQ(found, order);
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
    EXPECT_TRUE(mDevice->QueryRecordImpl(data, param));
    EXPECT_TRUE(data.Items.empty());
    EXPECT_EQ(Requests().size(), 1u);
    param.BeginTime = "2024-01-01 00:00";
    param.EndTime = "2024-01-10 23:59";

    mRecorder.Refuse("GetDaysInMonthDir", {"Busy", "忙", "忙"}, 1);
    EXPECT_FALSE(mDevice->QueryRecordImpl(data, param));
    EXPECT_EQ(Messages(*mDevice), (Texts{"Busy", "忙", "忙"}));

    mRecorder.Answer("RecordFiles", 200, "short", 1);
    mDevice->ClearOperationMessages();
    EXPECT_FALSE(mDevice->QueryRecordImpl(data, param));
    EXPECT_TRUE(Messages(*mDevice).empty());

    param.EndTime = "2024-01-10";
    EXPECT_FALSE(mDevice->QueryRecordImpl(data, param));
    param.EndTime = "2023-12-31 23:59";
    EXPECT_FALSE(mDevice->QueryRecordImpl(data, param));

    mRecorder.ClearRequests();
    mDevice->UserList.clear();
    param.EndTime = "2024-01-10 23:59";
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
    EXPECT_EQ(std::tie(earliest.Year, earliest.Month, earliest.Day), std::make_tuple(2023, 12, 20));
    EXPECT_EQ(std::tie(latest.Year, latest.Month, latest.Day), std::make_tuple(2024, 2, 29));

    bool days[32];
    ASSERT_TRUE(mDevice->GetRecordDaysImpl(2024, 2, days));
    for (int day = 0; day < 32; ++day)
        EXPECT_EQ(days[day], day == 29) << day;
    ASSERT_TRUE(mDevice->GetRecordDaysImpl(2024, 3, days));

    QueryParam param;
    param.EndTime = "2000-01-01 00:00";
    RecordData data;
    ASSERT_TRUE(mDevice->QueryRecordImpl(data, param));
    ASSERT_EQ(data.Items.size(), 2u);
    EXPECT_EQ(data.Items[0].Notes, "call back");

    RecordItem item;
    ASSERT_TRUE(mDevice->GetLatestRecordInfoImpl(0, item));
    EXPECT_EQ(item.StartTime, "2024-02-29 10:00:09");
    EXPECT_EQ(std::tie(item.Index, item.Channel, item.Type), std::make_tuple(1, 1, 1));
    EXPECT_EQ(item.Duration, "01:15");
    // Type 1 in the Simplified Chinese language file.
    EXPECT_EQ(item.TypeName, JString("去电录音"));
    EXPECT_EQ(item.Notes, "call back");
    EXPECT_FALSE(mDevice->GetLatestRecordInfoImpl(4, item));
}

TEST_F(WebDeviceRecords, FilesAreFetchedByTheirUrls)
{
    WriteDay(2024, 5, 3, 1, {{0, Slot(2024, 5, 3, 2)}});
    JString url;
    mDevice->GetRecordAudioFileURL(Time(2024, 5, 3, 10, 15, 2), 0, url);
    EXPECT_EQ(url,
              mDevice->BaseURL + "RecordFiles/2405/03/CH01/240503101502-CH01.wav?Token=" + mDevice->Token);
    mDevice->GetAudioMonitorURL(5, url);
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

    ASSERT_TRUE(mDevice->EditRecordNotesImpl(Time(2024, 1, 10, 10), 0, 1, "唐 a \"quote\""));
    JVector<RecordDeleteItem> items;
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

    auto first = RecorderIndexFile::ReadDay(mFolder, 2024, 1, 10, 1);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 1u);
    EXPECT_EQ(first->begin()->first, 1);
    EXPECT_EQ(first->begin()->second.Notes, "唐 a \"quote\"");
    auto second = RecorderIndexFile::ReadDay(mFolder, 2024, 1, 10, 2);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->empty());

    EXPECT_FALSE(mDevice->EditRecordNotesImpl(Time(2024, 1, 10), 0, 2, "gone"));
    EXPECT_EQ(Messages(*mDevice), (Texts{"Operation failed", "内部操作失败", "内部操作失敗"}));
}

} // namespace
