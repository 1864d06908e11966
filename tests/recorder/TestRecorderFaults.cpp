/*
 * Tests the recorder's fault modes end to end through the real HTTP client. The fixture logs in
 * once in SetUp; each test adds fault rules as text, then checks the status, headers, body and
 * timing of the answers. Other tests check that a fault file in the fixture is read on every
 * request, and that malformed fault texts are refused. The last test runs the recorder as a child
 * process with a fault on its command line, reads its port and login from its output, and expects
 * exit code 2 for a bad fault.
 */
#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderFaults.h>
#include <tests/recorder/RecorderFixture.h>
#include <tests/recorder/RecorderIndexFile.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/HttpClient.h>

#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// The recorder's fault modes by name: padded answers with and without a
// length, paced ones, answers replaced, from a test, the fixture's file and
// the program's command line.
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

std::string LoginBody(const std::string& password)
{
    return json{{"Password", RecorderFixture::PasswordDigest(password)}, {"UserName", "admin"}}.dump();
}

class RecorderFaultsTest : public testing::Test
{
protected:
    // Each test gets a fresh folder named after it, a default fixture with a known password, a
    // recorder on a free port and a token. A failed ASSERT here stops the test before its body
    // runs.
    void SetUp() override
    {
        mIdentity.Password = "secret";
        mFolder = MakeTestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(WriteDefaultFixture(mFolder, mIdentity));
        ASSERT_TRUE(mRecorder.Start(mFolder));
        HttpRequest login;
        login.RequestMethod = HttpRequest::Method::Post;
        login.Url = mRecorder.BaseUrl() + "Login?ID=" + mIdentity.ID;
        login.Body = LoginBody(mIdentity.Password);
        auto response = mClient.Send(login);
        ASSERT_TRUE(response);
        // A missing Token leaves the token empty, and the later requests are then not logged in.
        mToken = json::parse(response->Body).value("Token", "");
    }

    // The operation's path under "/Device/" (or "/Log.txt"), with the token.
    HttpRequest Request(const std::string& path) const
    {
        HttpRequest request;
        // The token is the only query value; the path must start with '/'.
        request.Url = "http://127.0.0.1:" + std::to_string(mRecorder.Port()) + path + "?Token=" + mToken;
        return request;
    }
    std::shared_ptr<HttpResponse> Get(const std::string& path) { return mClient.Send(Request(path)); }
    void Fault(const std::string& fault)
    {
        std::string error;
        // A failed ASSERT inside this helper ends only the helper, not the test that called it.
        ASSERT_TRUE(mRecorder.AddFault(fault, error)) << error;
    }

    RecorderIdentity mIdentity;
    std::string mFolder;
    TestRecorder mRecorder;
    HttpClient mClient;
    std::string mToken;
};

// The answer padded to a size, with its length or in chunks: spaces keep a
// JSON answer readable, lines of spaces a log a log of short lines, zero
// bytes an index file well formed.
TEST_F(RecorderFaultsTest, PaddedAnswersComeWithOrWithoutALength)
{
    const json plain = json::parse(Get("/Device/GetDeviceInfo")->Body);
    // Both modes pad the same answer to 100000 bytes; they differ only in how the length is
    // announced.
    for (const char* mode : {"oversize", "chunked"}) {
        SCOPED_TRACE(mode);
        Fault("GetDeviceInfo=" + std::string(mode) + ":100000");
        auto padded = Get("/Device/GetDeviceInfo");
        ASSERT_TRUE(padded);
        EXPECT_EQ(padded->Status, 200);
        EXPECT_EQ(padded->Body.size(), 100000u);
        // The padding is whitespace, so the padded body parses to the same JSON as the plain
        // answer.
        EXPECT_EQ(json::parse(padded->Body), plain);
        const bool chunked = mode == std::string("chunked");
        // Header gives an empty string for an absent header. So oversize must carry only a
        // Content-Length, and chunked only a Transfer-Encoding.
        EXPECT_EQ(padded->Header("Content-Length"), chunked ? "" : "100000");
        EXPECT_EQ(padded->Header("Transfer-Encoding"), chunked ? "chunked" : "");
        // Clearing the script here leaves one padding rule in force at a time.
        mRecorder.ClearScript();
    }
    std::ofstream(mFolder + "/Log.txt") << "first\nsecond";
    Fault("Log.txt=oversize:200");
    // The 12 bytes of log plus 51 spaces and a newline fill the first 64 bytes. Two blocks of 63
    // spaces and a newline reach 192, and 8 spaces make exactly 200.
    EXPECT_EQ(Get("/Log.txt")->Body, "first\nsecond" + std::string(51, ' ') + "\n" + std::string(63, ' ') +
                                         "\n" + std::string(63, ' ') + "\n" + std::string(8, ' '));
    ASSERT_TRUE(RecorderIndexFile::WriteDay(mFolder, 2024, 3, 5, 1, {{0, RecorderSlot{}}}));
    const std::string index = "/Device/RecordFiles/2403/05/CH01.Index";
    const std::string file = Get(index)->Body;
    Fault("RecordFiles=oversize:1024");
    auto padded = Get(index);
    ASSERT_TRUE(padded);
    // An index is padded with zero bytes instead: a 100-byte file would get 924 zeros to reach
    // 1024.
    EXPECT_EQ(padded->Body, file + std::string(1024 - file.size(), '\0'));
    // The connection serves the next request as usual.
    mRecorder.ClearScript();
    EXPECT_EQ(Get("/Device/GetDeviceInfo")->Status, 200);
}

// A paced answer: the head comes at once, the body at the rate asked.
TEST_F(RecorderFaultsTest, ADripSendsItsHeadAtOnceAndTheBodySlowly)
{
    // One GiB is announced but sent at 65536 bytes a second, so the test stops reading long before
    // the end.
    Fault("Log.txt=oversize:1073741824,drip:65536");
    HttpRequest request = Request("/Log.txt");
    std::string length;
    uint64_t received = 0;
    request.OnHead = [&](const HttpResponse& head) {
        length = head.Header("Content-Length");
        return true;
    };
    request.OnBody = [&](const char*, size_t size) {
        received += size;
        // Returning false after 128 KiB aborts the transfer, which is why Send is expected to
        // fail.
        return received < 2 * 65536;
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mClient.Send(request));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(length, "1073741824");
    // At least, because one read may deliver more than the callback asked for.
    EXPECT_GE(received, 2u * 65536);
    // Two seconds' worth at 64 KiB a second takes well over one.
    EXPECT_GE(elapsed, 1s);
}

TEST_F(RecorderFaultsTest, ReplacingModes)
{
    // A malformed answer keeps status 200 but cannot be parsed; with exceptions off, parse returns
    // a discarded value.
    Fault("GetBaseSetting=malformed");
    auto malformed = Get("/Device/GetBaseSetting");
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->Status, 200);
    EXPECT_TRUE(json::parse(malformed->Body, nullptr, false).is_discarded());

    Fault("GetNTPSetting=refuse:Nope");
    auto refused = Get("/Device/GetNTPSetting");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 500);
    // The refusal text fills all three places of the Error array.
    EXPECT_EQ(json::parse(refused->Body), json({{"Error", {"Nope", "Nope", "Nope"}}}));

    Fault("GetNetSetting=longerror:5000");
    auto longError = Get("/Device/GetNetSetting");
    ASSERT_TRUE(longError);
    EXPECT_EQ(longError->Status, 500);
    const json texts = json::parse(longError->Body)["Error"];
    ASSERT_EQ(texts.size(), 3u);
    for (const json& text : texts) {
        EXPECT_LE(text.get<std::string>().size(), 5000u);
        // Each of the three texts comes close to the asked length without exceeding it.
        EXPECT_GT(text.get<std::string>().size(), 4990u);
    }

    // A body with a stray 0xFF byte and an out-of-range channel count; the file mode must serve it
    // byte for byte, unparsed.
    const std::string odd = "{\"Version\":\"1.0\xFF\",\"Channels\":65535}";
    std::ofstream(mFolder + "/Odd.json", std::ios::binary) << odd;
    Fault("GetDeviceInfo=file:Odd.json");
    auto file = Get("/Device/GetDeviceInfo");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Status, 200);
    EXPECT_EQ(file->Body, odd);

    // Lists whose every name or value is a name or value of its own.
    Fault("GetPlayBackFileList=names:3:10");
    // names:3:10 gives three names of ten characters each.
    EXPECT_EQ(json::parse(Get("/Device/GetPlayBackFileList")->Body),
              json({{"List", {"nnnn000000", "nnnn000001", "nnnn000002"}}}));
    // objects:30000 must give a body of exactly 30000 bytes that parses to two arrays of 4000
    // entries, the last of each an empty object.
    Fault("GetKeyControlSetting=objects:30000");
    const std::string objects = Get("/Device/GetKeyControlSetting")->Body;
    EXPECT_EQ(objects.size(), 30000u);
    const json arrays = json::parse(objects);
    ASSERT_EQ(arrays.size(), 2u);
    for (const json& array : arrays) {
        EXPECT_EQ(array.size(), 4000u);
        EXPECT_EQ(array[3999], json::object());
    }

    // The delay mode keeps the device's answer and status and only holds it back.
    Fault("GetDateTime=delay:300");
    const auto start = std::chrono::steady_clock::now();
    auto delayed = Get("/Device/GetDateTime");
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    ASSERT_TRUE(delayed);
    EXPECT_EQ(delayed->Status, 200);
}

TEST_F(RecorderFaultsTest, TextsThatAreNoFaultsAreRefused)
{
    // Each text is wrong in its own way: no '=', no operation, no modes, an unknown mode, a
    // non-number, a zero drip or flood, a missing file, a trailing comma, or a missing name count
    // or object size.
    for (const char* fault :
         {"GetDeviceInfo", "=malformed", "GetDeviceInfo=", "GetDeviceInfo=nonsense",
          "GetDeviceInfo=oversize:many", "GetDeviceInfo=drip:0", "GetDeviceInfo=file:Missing.json",
          "GetDeviceInfo=malformed,", "StatusMonitor=flood:0", "StatusMonitor=flood:soon",
          "GetPlayBackFileList=names:3", "GetPlayBackFileList=names:many:3", "GetBaseSetting=objects"}) {
        std::string error;
        EXPECT_FALSE(mRecorder.AddFault(fault, error)) << fault;
        EXPECT_FALSE(error.empty()) << fault;
    }
    // A refused fault adds nothing to the script, so the plain answer still comes back.
    EXPECT_EQ(Get("/Device/GetDeviceInfo")->Status, 200);
}

// Faults.json is read on every request; a test's own rules come first.
TEST_F(RecorderFaultsTest, TheFixtureFileIsReadOnEveryRequest)
{
    RecorderFixture fixture(mFolder);
    // The fixture's fault file applies at once, with no restart of the recorder.
    ASSERT_TRUE(fixture.Write(RecorderFaults::FixtureFile, {{"GetBaseSetting", "refuse:Nope"}}));
    EXPECT_EQ(Get("/Device/GetBaseSetting")->Status, 500);
    std::string error;
    // A rule added for one request wins over the fixture once; the next request falls back to the
    // fixture's refusal.
    ASSERT_TRUE(mRecorder.AddFault("GetBaseSetting=malformed", error, 1));
    EXPECT_EQ(Get("/Device/GetBaseSetting")->Status, 200);
    EXPECT_EQ(Get("/Device/GetBaseSetting")->Status, 500);
    // Deleting the fault file restores the plain answer on the next request.
    std::remove((mFolder + "/" + RecorderFaults::FixtureFile).c_str());
    auto plain = Get("/Device/GetBaseSetting");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Status, 200);
    EXPECT_FALSE(json::parse(plain->Body, nullptr, false).is_discarded());
}

TEST(RecorderFaultsProgram, TakesFaultsOnItsCommandLine)
{
    const std::string folder = MakeTestFolder("faultsprogram");
    ChildProcess program({TEST_RECORDER_PROGRAM, "--fault", "GetDeviceInfo=refuse:Busy", folder});
    // The program prints its port first, then a line of label and value pairs for the device ID,
    // user and password.
    const std::string port = program.ReadLine();
    ASSERT_FALSE(port.empty());
    std::istringstream credentials(program.ReadLine());
    std::string deviceWord, id, userWord, user, passwordWord, password;
    // The label words are read only to be skipped.
    credentials >> deviceWord >> id >> userWord >> user >> passwordWord >> password;
    HttpClient client;
    HttpRequest login;
    login.RequestMethod = HttpRequest::Method::Post;
    login.Url = "http://127.0.0.1:" + port + "/Device/Login?ID=" + id;
    login.Body = LoginBody(password);
    auto response = client.Send(login);
    ASSERT_TRUE(response);
    HttpRequest info;
    info.Url = "http://127.0.0.1:" + port +
               "/Device/GetDeviceInfo?Token=" + json::parse(response->Body).value("Token", "");
    response = client.Send(info);
    ASSERT_TRUE(response);
    EXPECT_EQ(json::parse(response->Body), json({{"Error", {"Busy", "Busy", "Busy"}}}));

    ChildProcess wrong({TEST_RECORDER_PROGRAM, "--fault", "GetDeviceInfo=nonsense", folder});
    std::string output;
    // A fault text the program cannot parse makes it exit with status 2.
    EXPECT_EQ(wrong.Wait(output), 2);
}

} // namespace
