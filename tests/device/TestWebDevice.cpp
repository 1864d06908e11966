/*
 * Tests WebDevice's MD5 and local-time helpers, and how its requests behave against the test
 * recorder of the RecorderSession fixture. A refusal leaves the texts of its Error array in the
 * operation messages; a missing answer clears them, while a later success keeps them. Query values
 * are percent-encoded as UTF-8. One device sends all its requests over one connection. A request
 * whose answer stalls fails at its whole-transfer limit, with several devices stalling side by
 * side on threads of their own.
 */
#include "RecorderSession.h"
#include "ScopedTimeZone.h"

#include <tests/recorder/RecorderIndexFile.h>

#include <app/device/QueryParam.h>
#include <app/device/RecordData.h>

#include "support/ChildProcess.h"
#include "support/ShortTimeouts.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// Digests are compared as 32 uppercase hex digits. The inputs run from 0 to 80 bytes, so the last
// ones need more than one 64-byte block.
TEST(CalculateMD5, GivesTheDigestsOfRfc1321)
{
    struct Case
    {
        const char* Text;
        const char* Digest;
    };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (auto& test : cases)
        EXPECT_EQ(WebDevice::CalculateMD5(test.Text), test.Digest) << test.Text;
}

TEST(CalculateMD5, AgreesWithMd5sumOnUtf8Text)
{
    const std::string text = "Zhāng 张三 ✓ pass\twörd";
    std::string path = MakeTestFolder("md5") + "/text";
    // The text is written byte for byte, so md5sum hashes its UTF-8 bytes, and CalculateMD5 must
    // hash the same bytes to agree.
    std::ofstream(path, std::ios::binary) << text;
    ChildProcess md5sum({"md5sum", path});
    std::string line = md5sum.ReadLine();
    ASSERT_GE(line.size(), 32u);
    std::string expected = line.substr(0, 32);
    // md5sum prints lowercase hex followed by the path; the first 32 characters are uppercased to
    // match CalculateMD5's form.
    for (auto& digit : expected)
        digit = char(std::toupper(static_cast<unsigned char>(digit)));
    EXPECT_EQ(WebDevice::CalculateMD5(JString(text)), expected);
}

TEST(TimeToString, FormatsThePcLocalTime)
{
    {
        // ScopedTimeZone sets the process time zone for its scope, and TimeToString formats the
        // seconds in that zone.
        ScopedTimeZone zone("UTC0");
        EXPECT_EQ(WebDevice::TimeToString(0), "1970-01-01 00:00:00");
        EXPECT_EQ(WebDevice::TimeToString(1714745229), "2024-05-03 14:07:09");
    }
    // In central Europe, 0 falls in standard time (UTC+1, 01:00), and the May value falls in
    // summer time (UTC+2, 16:07:09).
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(WebDevice::TimeToString(0), "1970-01-01 01:00:00");
    EXPECT_EQ(WebDevice::TimeToString(1714745229), "2024-05-03 16:07:09");
}

using WebDeviceRequests = RecorderSession;

TEST_F(WebDeviceRequests, RefusalsLeaveTheTextsOfTheirEnvelope)
{
    struct Case
    {
        int Status;
        std::string Body;
        Texts Expected;
    };
    // Only string entries of an "Error" array are kept, in order; in the second case 5, null, the
    // object and the nested array are skipped. Any other body, whether plain text, another key, a
    // string Error or empty, leaves no texts. A 404 is treated like a 500.
    const Case cases[] = {
        {500,
         R"({"Error":["Wrong user name or password","用户名或密码错误","用戶名或密碼錯誤"]})",
         {"Wrong user name or password", "用户名或密码错误", "用戶名或密碼錯誤"}},
        {500, R"({"Error":["a",5,"b",null,{"c":1},["d"]]})", {"a", "b"}},
        {404, R"({"Error":["Not here"]})", {"Not here"}},
        {500, "Internal Server Error", {}},
        {500, R"({"Message":"x"})", {}},
        {500, R"({"Error":"a"})", {}},
        {500, "", {}},
    };
    for (auto& test : cases) {
        // Seeding "earlier" shows that each refusal replaces the messages, even when it brings
        // none.
        JList<JString> earlier;
        earlier.Append("earlier");
        mDevice->SetOperationMessages(earlier);
        mRecorder.Answer("GetBaseSetting", test.Status, test.Body, 1);
        EXPECT_FALSE(mDevice->GetBaseSettingImpl()) << test.Body;
        EXPECT_EQ(Messages(*mDevice), test.Expected) << test.Body;
    }
}

TEST_F(WebDeviceRequests, ASuccessAfterARefusalKeepsItsTexts)
{
    // Only the first request is refused. The success that follows does not clear the texts the
    // refusal left.
    mRecorder.Refuse("GetBaseSetting", {"Busy", "忙", "忙碌"}, 1);
    EXPECT_FALSE(mDevice->GetBaseSettingImpl());
    EXPECT_TRUE(mDevice->GetBaseSettingImpl());
    EXPECT_EQ(Messages(*mDevice), (Texts{"Busy", "忙", "忙碌"}));
}

TEST_F(WebDeviceRequests, NoAnswerEmptiesTheTexts)
{
    mRecorder.Refuse("GetBaseSetting", {"Busy", "忙", "忙碌"}, 1);
    EXPECT_FALSE(mDevice->GetBaseSettingImpl());
    // With the recorder stopped, no answer arrives, and the earlier texts are emptied rather than
    // kept.
    mRecorder.Stop();
    EXPECT_FALSE(mDevice->GetBaseSettingImpl());
    EXPECT_TRUE(Messages(*mDevice).empty());

    mRecorder.Refuse("GetBaseSetting", {"Busy", "忙", "忙碌"}, 1);
    // The restarted recorder may listen on another port, so Port is set again and the device logs
    // in before the next refusal.
    ASSERT_TRUE(mRecorder.Start(mFolder));
    mDevice->Port = mRecorder.Port();
    ASSERT_TRUE(LogIn(*mDevice));
    EXPECT_FALSE(mDevice->GetBaseSettingImpl());
    // A dropped request also gets no answer, and it clears the texts just as the stopped recorder
    // did.
    mRecorder.Drop("GetBaseSetting");
    EXPECT_FALSE(mDevice->GetBaseSettingImpl());
    EXPECT_TRUE(Messages(*mDevice).empty());
}

TEST_F(WebDeviceRequests, QueryValuesArePercentEncoded)
{
    // The token holds a space, &, =, / and é. Each becomes %XX of its UTF-8 bytes, é as %C3%A9,
    // and channel index 2 is sent as Channel=3.
    mDevice->Token = "a b&c=d/é";
    EXPECT_FALSE(mDevice->GetChannelSettingImpl(2));
    ASSERT_TRUE(mRecorder.WaitForRequests(1, 30s));
    EXPECT_EQ(Requests()[0].Target, "/Device/GetChannelSetting?Token=a%20b%26c%3Dd%2F%C3%A9&Channel=3");
    // The recorder does not accept this token, so the request fails; what matters here is the
    // target it received.
    EXPECT_EQ(Messages(*mDevice), (Texts{"Not logged in", "未登录", "未登錄"}));
}

TEST_F(WebDeviceRequests, OneDeviceReusesItsConnection)
{
    // Four different operations run in turn, and every request must arrive on the connection of
    // the first.
    ASSERT_TRUE(mDevice->GetBaseSettingImpl());
    ASSERT_TRUE(mDevice->SetBaseSettingImpl(mDevice->BaseSettings));
    ASSERT_TRUE(mDevice->GetUserListImpl());
    ASSERT_TRUE(mDevice->GetChannelSettingImpl(0));
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 4u);
    for (auto& request : requests)
        EXPECT_EQ(request.Connection, requests[0].Connection) << request.Target;
}

// A device request has no stall check: its limit on the whole transfer
// alone ends it. A recorder that takes a request and never answers, or stops
// in the middle of its answer, fails the request at that limit, the
// minute a request may take, and not later: a read, a change, or the index
// files of a record query, each on a device of its own, side by side. The
// limit is shortened here, as every time-out is.
TEST_F(WebDeviceRequests, ARecorderThatStopsAnsweringFailsTheRequestAtItsWholeLimit)
{
    // While shortTimeouts lives, time-outs are divided by Divisor; limit is the one-minute
    // transfer limit divided the same way.
    const ShortTimeouts shortTimeouts;
    const auto limit = std::chrono::milliseconds(60'000 / ShortTimeouts::Divisor);
    // One recording on 2024-01-10 gives the record query an index file to fetch, whose answer then
    // stalls.
    ASSERT_TRUE(RecorderIndexFile::WriteDay(mFolder, 2024, 1, 10, 1,
                                            {{0, RecorderSlot{2024, 1, 10, 9, 30, 0, 1, 0, 75}}}));
    mRecorder.Stall("GetBaseSetting");
    mRecorder.StallAfter("GetNTPSetting", 1000, 10);
    mRecorder.Stall("SetBaseSetting");
    mRecorder.StallAfter("RecordFiles", 4096, 512);
    struct Case
    {
        const char* Name;
        std::function<bool(WebDevice&)> Request;
    };
    const Case cases[] = {
        {"a read never answered", [](WebDevice& device) { return device.GetBaseSettingImpl(); }},
        {"a read stopped in its answer", [](WebDevice& device) { return device.GetNtpSettingImpl(); }},
        {"a change never answered",
         [](WebDevice& device) { return device.SetBaseSettingImpl(BaseSettingData()); }},
        {"an index file stopped in its answer",
         [this](WebDevice& device) {
             // Returning true makes a failed user-list read show up as a wrong result at
             // EXPECT_FALSE below, rather than passing as the expected failure.
             if (!device.GetUserListImpl())
                 return true;
             device.Channels = mIdentity.Channels;
             QueryParam param;
             param.BeginTime = "2024-01-10 00:00";
             param.EndTime = "2024-01-10 23:59";
             RecordData data;
             return device.QueryRecordImpl(data, param);
         }},
    };
    struct Run
    {
        std::unique_ptr<WebDevice> Device;
        std::atomic<bool> Cancelled = false;
        std::future<std::pair<bool, std::chrono::steady_clock::duration>> Result;
    };
    // Each case gets its own device, logged in on this thread, and runs its request on an async
    // thread of its own. The four stalls therefore overlap, and the test takes about one limit
    // rather than four.
    std::vector<Run> runs(std::size(cases));
    for (size_t i = 0; i < runs.size(); ++i) {
        Run& run = runs[i];
        run.Device = std::make_unique<WebDevice>(JString(mFolder + "/Client" + std::to_string(i)),
                                                 JString(mIdentity.ID));
        run.Device->Address = "127.0.0.1";
        run.Device->Port = mRecorder.Port();
        run.Device->UserName = JString(mIdentity.UserName);
        run.Device->Password = JString(mIdentity.Password);
        ASSERT_TRUE(LogIn(*run.Device));
        // run and the case are captured by reference; runs is never resized after construction, so
        // the references stay valid.
        run.Result = std::async(std::launch::async, [&run, &request = cases[i].Request] {
            // The cancel flag is handed over on the request's own thread, so that the loop below
            // can stop a request that overruns.
            run.Device->SetRequestCancel(&run.Cancelled);
            const auto started = std::chrono::steady_clock::now();
            const bool succeeded = request(*run.Device);
            return std::pair(succeeded, std::chrono::steady_clock::now() - started);
        });
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        Run& run = runs[i];
        SCOPED_TRACE(cases[i].Name);
        // Well beyond the limit; without it the request would wait until
        // cancelled here.
        const bool ended = run.Result.wait_for(20s) == std::future_status::ready;
        if (!ended) {
            // Setting the flag and waking the request lets get() below return instead of blocking
            // on a request that never ends.
            run.Cancelled = true;
            run.Device->WakeRequest();
        }
        EXPECT_TRUE(ended);
        const auto [succeeded, took] = run.Result.get();
        EXPECT_FALSE(succeeded);
        // Not before its limit (libcurl's clock may run a little behind
        // ours): no refusal ended it.
        EXPECT_GE(took, limit * 3 / 4);
        // No refusal came, so the device keeps no operation texts.
        EXPECT_TRUE(Messages(*run.Device).empty());
    }
}

} // namespace
