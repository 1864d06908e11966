#include "RecorderSession.h"

#include <tests/recorder/RecorderFaults.h>
#include <tests/recorder/RecorderIndexFile.h>

#include <app/common/Language.h>
#include <app/device/DeviceJson.h>
#include <app/device/DeviceLists.h>
#include <app/device/RecordIndexParser.h>

#include "support/AllocationWatch.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Every kind of answer a device gives has a size limit: the answer is taken
// at the limit and refused one byte beyond it, with the client's own message,
// whether the size is announced or only counted while it arrives, and without
// allocating what was announced.
namespace {

const std::vector<std::string> TooLarge = {"The device's answer was too large and was refused"};
constexpr uint64_t Gibibyte = uint64_t(1) << 30;

// The limits themselves, written here rather than read from the code under
// test, so that a limit moved by mistake fails. Answers: 4 MiB of JSON, an
// index file of its 512-byte header and 4080 slots of 128 bytes, 32 MiB of
// running log.
constexpr uint64_t AnswerBytes = uint64_t(4) << 20;
constexpr uint64_t IndexFileBytes = 512 + 4080 * 128;
constexpr uint64_t RunningLogBytes = uint64_t(32) << 20;
// Lists, each with room over what a device holds: a few dozen play-back
// files, 16 accounts and as many logins (a virtual device 64 of each), a
// month's 31 days, a few hundred thousand lines of log.
constexpr size_t PlayBackFiles = 1024;
constexpr size_t Users = 256;
constexpr size_t OnlineUsers = 256;
constexpr size_t RecordDays = 64;
constexpr size_t RunningLogLines = size_t(1) << 20;

class AnswerLimits : public RecorderSession
{
protected:
    void SetUp() override
    {
        RecorderSession::SetUp();
        Language::Instance()->SetLanguage(Language::English);
        // One recording, on the first line, for the index file.
        RecorderSlot slot{2024, 3, 5, 10, 0, 0, 1, 0, 75};
        ASSERT_TRUE(RecorderIndexFile::WriteDay(mFolder, 2024, 3, 5, 1, {{0, slot}}));
        ASSERT_TRUE(mDevice->GetUserListImpl());
        mDevice->Channels = mIdentity.Channels;
    }

public:
    // The query that asks for the one index file.
    bool QueryTheDay()
    {
        QueryParam param;
        param.BeginTime = "2024-03-05 00:00";
        param.EndTime = "2024-03-05 23:59";
        std::fill(std::begin(param.ChannelFlags), std::end(param.ChannelFlags), 0);
        param.ChannelFlags[0] = 1;
        RecordData data;
        return mDevice->QueryRecordImpl(data, param) && data.Items.size() == 1;
    }

    // Runs the operation with the device's mutex held and its messages emptied first.
    bool Run(const std::function<bool(WebDevice&)>& operation)
    {
        std::lock_guard lock(mDevice->Mutex);
        mDevice->SetOperationMessages({});
        return operation(*mDevice);
    }
};

struct Kind
{
    const char* Name;
    // The recorder's name of the operation whose answer is padded.
    const char* Operation;
    uint64_t Limit;
    std::function<bool(AnswerLimits&, WebDevice&)> Run;
};

TEST_F(AnswerLimits, EachKindIsTakenAtItsLimitAndRefusedOneByteBeyond)
{
    const Kind kinds[] = {
        {"settings", "GetBaseSetting", AnswerBytes,
         [](AnswerLimits&, WebDevice& device) { return device.GetBaseSettingImpl(); }},
        {"user list", "GetUserList", AnswerBytes,
         [](AnswerLimits&, WebDevice& device) { return device.GetUserListImpl(); }},
        {"online users", "GetOnlineUserList", AnswerBytes,
         [](AnswerLimits&, WebDevice& device) { return device.GetOnlineUserListImpl(); }},
        {"play-back files", "GetPlayBackFileList", AnswerBytes,
         [](AnswerLimits&, WebDevice& device) { return device.GetPlayBackFilesImpl(); }},
        {"record date", "GetLatestRecordTime", AnswerBytes,
         [](AnswerLimits&, WebDevice& device) {
             RecordDate date;
             return device.GetLatestRecordDateImpl(date);
         }},
        {"an empty answer", "SyncTime", AnswerBytes,
         [](AnswerLimits&, WebDevice& device) { return device.SyncTimeImpl(); }},
        {"record month", "GetDaysInMonthDir", AnswerBytes,
         [](AnswerLimits& test, WebDevice&) { return test.QueryTheDay(); }},
        {"index file", "RecordFiles", IndexFileBytes,
         [](AnswerLimits& test, WebDevice&) { return test.QueryTheDay(); }},
        {"running log", "Log.txt", RunningLogBytes,
         [](AnswerLimits&, WebDevice& device) {
             JString log;
             return device.GetRunningLogImpl(log) && uint64_t(log.ByteCount()) == RunningLogBytes;
         }},
    };
    for (const Kind& kind : kinds) {
        for (uint64_t size : {kind.Limit, kind.Limit + 1}) {
            SCOPED_TRACE(testing::Message() << kind.Name << ", " << size << " bytes");
            mRecorder.Deliver(kind.Operation, {size}, 1);
            const bool taken = Run([&](WebDevice& device) { return kind.Run(*this, device); });
            if (size == kind.Limit) {
                EXPECT_TRUE(taken);
            } else {
                EXPECT_FALSE(taken);
                EXPECT_EQ(Messages(*mDevice), TooLarge);
            }
            mRecorder.ClearScript();
        }
    }
}

// A list of n entries in the answer's JSON shape.
std::string JsonList(const char* key, size_t n, const std::string& entry)
{
    std::string list = std::string("{\"") + key + "\":[";
    for (size_t i = 0; i < n; ++i)
        list += (i == 0 ? "" : ",") + entry;
    return list + "]}";
}

// The client's message for a list refused by its limits.
std::vector<std::string> ListTooLong(size_t entries, size_t entryBytes)
{
    return {"The device's list held more than " + std::to_string(entries) +
            " entries or an entry of more than " + std::to_string(entryBytes) + " bytes and was refused"};
}

struct ListKind
{
    const char* Name;
    const char* Operation;
    size_t Limit;
    size_t EntryBytes;
    // The answer of n entries.
    std::function<std::string(size_t n)> Answer;
    std::function<bool(WebDevice&)> Run;
};

// Every list a device sends is taken with as many entries as its limit and
// refused with one more, with the client's own message, keeping what the
// device held before.
TEST_F(AnswerLimits, EachListIsTakenAtItsLimitAndRefusedOneEntryBeyond)
{
    std::string channels = "1";
    for (int channel = 1; channel < MaxChannels; ++channel)
        channels += ",1";
    const std::string user =
        R"({"UserName":"clerk","Permission":[1,1,1,1,1,1],"ChannelsPermission":[)" + channels + "]}";
    const std::string login = R"({"UserName":"clerk","Ipaddr":"127.0.0.1","LoginTime":"","Version":""})";
    const ListKind kinds[] = {
        {"play-back files", "GetPlayBackFileList", PlayBackFiles, 255,
         [](size_t n) { return JsonList("List", n, "\"f.wav\""); },
         [](WebDevice& device) {
             return device.GetPlayBackFilesImpl() &&
                    size_t(device.PlayBackFilesCopy().Size()) == PlayBackFiles;
         }},
        {"users", "GetUserList", Users, 255,
         [&](size_t n) { return JsonList("UserList", n, user); },
         [](WebDevice& device) { return device.GetUserListImpl() && device.UserListCopy().size() == Users; }},
        {"online users", "GetOnlineUserList", OnlineUsers, 255,
         [&](size_t n) { return JsonList("UserList", n, login); },
         [](WebDevice& device) {
             if (!device.GetOnlineUserListImpl())
                 return false;
             std::lock_guard lock(device.OnlineUserMutex);
             return size_t(device.OnlineUsers.Size()) == OnlineUsers;
         }},
        {"record days", "GetDaysInMonthDir", RecordDays, 255,
         [](size_t n) { return JsonList("Days", n, "5"); },
         [](WebDevice& device) {
             bool days[32];
             return device.GetRecordDaysImpl(2024, 3, days) && days[5];
         }},
        {"running log lines", "Log.txt", RunningLogLines, 4096,
         [](size_t n) {
             std::string log;
             for (size_t line = 0; line < n; ++line)
                 log += line + 1 < n ? "x\n" : "x";
             return log;
         },
         [](WebDevice& device) {
             JString log;
             return device.GetRunningLogImpl(log) && uint64_t(log.ByteCount()) == 2 * RunningLogLines - 1;
         }},
    };
    for (const ListKind& kind : kinds) {
        for (size_t entries : {kind.Limit, kind.Limit + 1}) {
            SCOPED_TRACE(testing::Message() << kind.Name << ", " << entries << " entries");
            mRecorder.Answer(kind.Operation, 200, kind.Answer(entries), 1);
            const bool taken = Run([&](WebDevice& device) { return kind.Run(device); });
            if (entries == kind.Limit) {
                EXPECT_TRUE(taken);
            } else {
                EXPECT_FALSE(taken);
                EXPECT_EQ(Messages(*mDevice), ListTooLong(kind.Limit, kind.EntryBytes));
            }
            mRecorder.ClearScript();
        }
    }
    // What the device held before a refused list stays.
    EXPECT_EQ(size_t(mDevice->PlayBackFilesCopy().Size()), PlayBackFiles);
    EXPECT_EQ(mDevice->UserListCopy().size(), Users);
}

// Every text of a list is taken as long as a file system's names, 255 bytes
// (a line of the log: 4096), whatever its characters, and the list refused
// for one byte more, keeping what the device held before.
TEST_F(AnswerLimits, EachListTakesEntriesAsLongAsItsNamesAndRefusesOneByteMore)
{
    struct Case
    {
        const char* Name;
        const char* Operation;
        size_t Limit;
        size_t EntryBytes;
        // The answer with the text in it.
        std::function<std::string(const std::string& text)> Answer;
        // Runs the read; true when it took the text as it was.
        std::function<bool(WebDevice&, const std::string& text)> Run;
    };
    auto playBack = [](const std::string& name) { return R"({"List":["a.wav",")" + name + R"("]})"; };
    auto playBackTaken = [](WebDevice& device, const std::string& name) {
        return device.GetPlayBackFilesImpl() && device.PlayBackFilesCopy()[1].StdString() == name;
    };
    std::string channels = "0";
    for (int channel = 1; channel < MaxChannels; ++channel)
        channels += ",0";
    const Case cases[] = {
        {"play-back file", "GetPlayBackFileList", 1024, 255, playBack, playBackTaken},
        {"play-back file of Chinese characters", "GetPlayBackFileList", 1024, 255, playBack, playBackTaken},
        {"account", "GetUserList", 256, 255,
         [&](const std::string& name) {
             return R"({"UserList":[{"UserName":")" + name +
                    R"(","Permission":[1,0,0,0,0,0],"ChannelsPermission":[)" + channels + "]}]}";
         },
         [](WebDevice& device, const std::string& name) {
             return device.GetUserListImpl() && device.UserListCopy().front().UserName.StdString() == name;
         }},
        {"login's client version", "GetOnlineUserList", 256, 255,
         [](const std::string& version) {
             return R"({"UserList":[{"UserName":"admin","Ipaddr":"127.0.0.1","LoginTime":"","Version":")" +
                    version + R"("}]})";
         },
         [](WebDevice& device, const std::string& version) {
             if (!device.GetOnlineUserListImpl())
                 return false;
             std::lock_guard lock(device.OnlineUserMutex);
             return device.OnlineUsers[0].Version.StdString() == version;
         }},
        {"line of the log", "Log.txt", 1048576, 4096,
         [](const std::string& line) { return "first\r\n" + line + "\r\nlast\r\n"; },
         [](WebDevice& device, const std::string& line) {
             JString log;
             return device.GetRunningLogImpl(log) && log.StdString() == "first\r\n" + line + "\r\nlast\r\n";
         }},
    };
    for (const Case& test : cases) {
        // A character of three bytes, or of one.
        const bool chinese = std::string(test.Name).find("Chinese") != std::string::npos;
        const std::string unit = chinese ? "录" : "n";
        const std::string longest = [&] {
            std::string text;
            while (text.size() + unit.size() <= test.EntryBytes)
                text += unit;
            return text + std::string(test.EntryBytes - text.size(), 'n');
        }();
        ASSERT_EQ(longest.size(), test.EntryBytes);
        for (const std::string& text : {longest, longest + unit}) {
            SCOPED_TRACE(testing::Message() << test.Name << ", " << text.size() << " bytes");
            mRecorder.Answer(test.Operation, 200, test.Answer(text), 1);
            const bool taken = Run([&](WebDevice& device) { return test.Run(device, text); });
            if (text.size() <= test.EntryBytes) {
                EXPECT_TRUE(taken);
            } else {
                EXPECT_FALSE(taken);
                EXPECT_EQ(Messages(*mDevice), ListTooLong(test.Limit, test.EntryBytes));
            }
            mRecorder.ClearScript();
        }
    }
    // What each list took before its refusal stays.
    EXPECT_EQ(mDevice->PlayBackFilesCopy()[1].StdString().size(), 255u);
    EXPECT_EQ(mDevice->UserListCopy().front().UserName.StdString().size(), 255u);
}

// The values of an answer: each costs a parsed answer a block of memory.
size_t Values(const nlohmann::json& value)
{
    size_t values = 1;
    if (value.is_structured()) {
        for (const nlohmann::json& child : value)
            values += Values(child);
    }
    return values;
}

// The answer with "Pad" added, arrays of zeros, so that it holds that many values.
std::string WithValues(nlohmann::json answer, size_t total)
{
    size_t remaining = total - Values(answer) - 1;
    nlohmann::json pad = nlohmann::json::array();
    while (remaining > 0) {
        const size_t zeros = std::min<size_t>(4000, remaining - 1);
        pad.push_back(nlohmann::json(std::vector<int>(zeros, 0)));
        remaining -= zeros + 1;
    }
    answer["Pad"] = std::move(pad);
    return answer.dump();
}

// An array of arrays of 4000 empty objects, the last one shorter, that
// holds that many values: the answer within the limits whose values cost
// the most.
std::string EmptyObjectValues(size_t values)
{
    std::string text = "[";
    for (size_t remaining = values - 1; remaining > 0;) {
        const size_t objects = std::min<size_t>(4000, remaining - 1);
        text += text.size() == 1 ? "[" : ",[";
        for (size_t object = 0; object < objects; ++object)
            text += object == 0 ? "{}" : ",{}";
        text += ']';
        remaining -= objects + 1;
    }
    return text + ']';
}

// An answer is taken with 65,536 values, three times those of the largest
// a device sends (its 256 accounts with their rights), and refused as too
// large with one more. Four megabytes of empty objects, 1.4 million values
// within every other limit, are built no further than the values an answer
// may hold: at a read and as a status message, they cost their own text and
// no more than the largest answer taken.
TEST_F(AnswerLimits, AnAnswerTakesItsValuesAndManyEmptyObjectsAreNotBuilt)
{
    const nlohmann::json setting = *mFixture->Read(RecorderFixture::SettingFile("BaseSetting"));
    for (size_t values : {size_t(65536), size_t(65537)}) {
        SCOPED_TRACE(testing::Message() << values << " values");
        mRecorder.Answer("GetBaseSetting", 200, WithValues(setting, values), 1);
        const bool taken = Run([](WebDevice& device) { return device.GetBaseSettingImpl(); });
        EXPECT_EQ(taken, values == 65536);
        if (!taken) {
            EXPECT_EQ(Messages(*mDevice), TooLarge);
        }
        mRecorder.ClearScript();
    }

    // The same read of an answer as long that holds the setting and spaces
    // tells what the recorder and the transfer cost.
    const std::string objects = RecorderFaults::EmptyObjects(DeviceJson::MaxAnswerBytes);
    std::string padded = setting.dump();
    padded.resize(objects.size(), ' ');
    const BaseSettingData before = mDevice->BaseSettingsCopy();
    size_t read[2] = {0, 0};
    bool taken[2] = {false, false};
    for (int answer = 0; answer < 2; ++answer) {
        mRecorder.Answer("GetBaseSetting", 200, answer == 0 ? padded : objects, 1);
        AllocationWatch watch;
        taken[answer] = Run([](WebDevice& device) { return device.GetBaseSettingImpl(); });
        read[answer] = watch.Total();
    }
    EXPECT_TRUE(taken[0]);
    EXPECT_FALSE(taken[1]);
    EXPECT_EQ(Messages(*mDevice), TooLarge);
    EXPECT_EQ(mDevice->BaseSettingsCopy().ToJson(), before.ToJson());
    mDevice->Channels = 4;
    mDevice->UpdateStatus(R"({"IPaddress":"10.0.0.2"})");
    size_t status = 0;
    {
        AllocationWatch watch;
        mDevice->UpdateStatus(objects);
        status = watch.Total();
    }
    EXPECT_EQ(mDevice->Status.IPaddress.StdString(), "10.0.0.2");
    // The largest answer taken, read as a status message: it is built whole.
    const std::string atLimit = EmptyObjectValues(65536);
    ASSERT_FALSE(DeviceJson::Parse(atLimit).is_discarded());
    size_t largest = 0;
    {
        AllocationWatch watch;
        mDevice->UpdateStatus(atLimit);
        largest = watch.Total();
    }
    std::printf("4 MiB of empty objects: %zu bytes allocated by the read (%zu by the read of the setting and "
                "spaces), %zu by the status message (%zu by one of 65,536 values), %s\n",
                read[1], read[0], status, largest, MemoryFigures().c_str());
    // The parser keeps the text read since the last text or number, which
    // in an answer of brackets and commas is all of it: twice its length
    // in blocks, as the buffer doubles.
    if (AllocationWatch::Available()) {
        EXPECT_LE(read[1], read[0] + 3 * DeviceJson::MaxAnswerBytes);
        EXPECT_LE(status, 2 * AnswerBytes + largest);
    }
}

// Four megabytes of opening brackets are refused before they are parsed:
// they cost the client no more than their own text.
TEST_F(AnswerLimits, DeepNestingIsRefusedWithoutBeingParsed)
{
    const std::string deep(AnswerBytes, '[');
    mRecorder.Answer("GetBaseSetting", 200, deep, 1);
    const BaseSettingData before = mDevice->BaseSettingsCopy();
    size_t allocated = 0;
    bool taken = false;
    {
        AllocationWatch watch;
        taken = Run([](WebDevice& device) { return device.GetBaseSettingImpl(); });
        allocated = watch.Largest();
    }
    std::printf("deep nesting: largest allocation %zu bytes, %s\n", allocated, MemoryFigures().c_str());
    EXPECT_FALSE(taken);
    EXPECT_EQ(mDevice->BaseSettingsCopy().ToJson(), before.ToJson());
    if (AllocationWatch::Available()) {
        EXPECT_LE(allocated, 2 * AnswerBytes + 1);
    }
}

// A gigabyte announced and sent slowly: the client refuses on the announced
// length at once, so nothing near it is ever allocated. Sent in chunks
// without a length, it is refused once the bytes received pass the limit.
TEST_F(AnswerLimits, AGigabyteIsRefusedWithoutBeingAllocated)
{
    struct Case
    {
        const char* Name;
        const char* Operation;
        RecorderDelivery Delivery;
        uint64_t Limit;
        std::function<bool(AnswerLimits&, WebDevice&)> Run;
    };
    auto log = [](AnswerLimits&, WebDevice& device) {
        JString text;
        return device.GetRunningLogImpl(text);
    };
    auto query = [](AnswerLimits& test, WebDevice&) { return test.QueryTheDay(); };
    auto online = [](AnswerLimits&, WebDevice& device) { return device.GetOnlineUserListImpl(); };
    const Case cases[] = {
        {"announced log, slow", "Log.txt", {Gibibyte, false, 65536}, RunningLogBytes, log},
        {"announced index file, slow", "RecordFiles", {Gibibyte, false, 65536}, IndexFileBytes, query},
        {"announced online users, slow", "GetOnlineUserList", {Gibibyte, false, 65536}, AnswerBytes, online},
        {"chunked log", "Log.txt", {Gibibyte, true, 0}, RunningLogBytes, log},
        {"chunked index file", "RecordFiles", {Gibibyte, true, 0}, IndexFileBytes, query},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        mRecorder.Deliver(test.Operation, test.Delivery, 1);
        const auto start = std::chrono::steady_clock::now();
        size_t largest = 0;
        bool taken = false;
        {
            AllocationWatch watch;
            taken = Run([&](WebDevice& device) { return test.Run(*this, device); });
            largest = watch.Largest();
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::printf("%s: refused after %lld ms, largest allocation %zu bytes, %s\n", test.Name,
                    static_cast<long long>(elapsed.count()), largest, MemoryFigures().c_str());
        EXPECT_FALSE(taken);
        EXPECT_EQ(Messages(*mDevice), TooLarge);
        if (AllocationWatch::Available()) {
            // Announced: nothing of the body was kept. Counted: the body
            // grew to its limit at most, its string's storage to twice that.
            const uint64_t bound = test.Delivery.Chunked ? 2 * test.Limit + 1 : uint64_t(1) << 20;
            EXPECT_LE(largest, bound);
        }
        mRecorder.ClearScript();
    }
    // The device answers normally afterwards.
    EXPECT_TRUE(Run([](WebDevice& device) { return device.GetOnlineUserListImpl(); }));
}

} // namespace
