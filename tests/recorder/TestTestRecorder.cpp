/*
 * Tests the recorder's HTTP device API in-process, and its command-line program as a child
 * process. TestRecorderTest writes a default fixture with the password "secret" into a folder
 * named after the test and starts the recorder on it. Send, Get and Post put the recorder's base
 * URL in front of a target, and Login posts digested credentials and returns the token, or an
 * empty string on refusal. Tests script the recorder with refusals, fixed answers, delays, stalls,
 * drops, a round trip or going offline, and check the request log for what it received. The
 * program tests read the lines the program prints (port, credentials, discovery port) and use them
 * to log in or to scan.
 */
#include <tests/recorder/RecorderDefaults.h>
#include <tests/recorder/RecorderErrors.h>
#include <tests/recorder/RecorderFixture.h>
#include <tests/recorder/RecorderIndexFile.h>
#include <tests/recorder/TestRecorder.h>

#include <app/device/HttpClient.h>

#include "support/ChildProcess.h"
#include "support/TestEnvironment.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <sstream>
#include <thread>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

std::string CurrentTestName()
{
    return testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The password is sent as the fixture's digest. A plain password in the body is refused, as the
// third refusal case shows.
std::string LoginBody(const std::string& userName, const std::string& password)
{
    return json{{"Password", RecorderFixture::PasswordDigest(password)}, {"UserName", userName}}.dump();
}

class TestRecorderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mIdentity.Password = "secret";
        mFolder = MakeTestFolder(CurrentTestName());
        ASSERT_TRUE(WriteDefaultFixture(mFolder, mIdentity));
        ASSERT_TRUE(mRecorder.Start(mFolder));
    }

    std::shared_ptr<HttpResponse> Send(HttpClient& client, HttpRequest::Method method,
                                       const std::string& target, const std::string& body = {})
    {
        HttpRequest request;
        request.RequestMethod = method;
        request.Url = mRecorder.BaseUrl() + target;
        request.Body = body;
        return client.Send(request);
    }
    std::shared_ptr<HttpResponse> Get(const std::string& target)
    {
        return Send(mClient, HttpRequest::Method::Get, target);
    }
    std::shared_ptr<HttpResponse> Post(const std::string& target, const std::string& body)
    {
        return Send(mClient, HttpRequest::Method::Post, target, body);
    }

    // The defaults are the administrator name and the password that SetUp gives the fixture.
    std::string Login(const std::string& userName = "admin", const std::string& password = "secret")
    {
        auto response = Post("Login?ID=" + mIdentity.ID, LoginBody(userName, password));
        if (!response || response->Status != 200)
            return {};
        // A 200 body without a Token gives an empty string. A body that is not JSON makes the
        // parse throw.
        return json::parse(response->Body).value("Token", "");
    }

    // Each refusal is checked for its status, the JSON content type with charset, and a body that
    // is exactly {"Error": texts}. Parsing with exceptions off turns a body that is not JSON into
    // a mismatch instead of a throw.
    static void ExpectRefusal(const std::shared_ptr<HttpResponse>& response, int status,
                              const std::vector<std::string>& texts)
    {
        ASSERT_TRUE(response);
        EXPECT_EQ(response->Status, status);
        EXPECT_EQ(response->Header("Content-Type"), "application/json;charset=utf-8");
        EXPECT_EQ(json::parse(response->Body, nullptr, false), json({{"Error", texts}}));
    }

    RecorderIdentity mIdentity;
    std::string mFolder;
    TestRecorder mRecorder;
    HttpClient mClient;
};

TEST_F(TestRecorderTest, LoginIssuesTokensThatOpenTheOtherOperations)
{
    std::string token = Login();
    // A token is 16 uppercase hexadecimal characters, and every login gets a new one.
    ASSERT_EQ(token.size(), 16u);
    EXPECT_EQ(token.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_NE(Login(), token);

    auto info = Get("GetDeviceInfo?Token=" + token);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Status, 200);
    EXPECT_EQ(info->Header("Content-Type"), "application/json;charset=utf-8");
    auto device = json::parse(info->Body);
    EXPECT_EQ(device["ID"], mIdentity.ID);
    EXPECT_EQ(device["Channels"], mIdentity.Channels);
    EXPECT_EQ(device["Version"], mIdentity.Version);

    auto status = Get("GetDeviceStatus?Token=" + token);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Status, 200);
    EXPECT_EQ(json::parse(status->Body)["ChannelList"].size(), size_t(mIdentity.Channels));

    // Each login is listed with its local time, read here from date(1).
    const auto now = [] { return ChildProcess({"date", "+%Y-%m-%d %H:%M:%S"}).ReadLine(); };
    // The third login falls between two readings of date. Plain string comparison orders these
    // times correctly because the format is fixed-width, zero-padded and starts with the year.
    const std::string before = now();
    const std::string third = Login();
    const std::string after = now();
    ASSERT_EQ(before.size(), 19u);
    auto online = Get("GetOnlineUserList?Token=" + third);
    ASSERT_TRUE(online);
    const json users = json::parse(online->Body)["UserList"];
    // All three logins so far were made by admin, and each is listed separately.
    ASSERT_EQ(users.size(), 3u);
    int listed = 0;
    for (const json& user : users) {
        EXPECT_EQ(user["UserName"], "admin");
        const std::string time = user["LoginTime"];
        listed += time >= before && time <= after;
    }
    // Only the third login falls in the window: the first two came before before was read.
    EXPECT_GE(listed, 1);
}

TEST_F(TestRecorderTest, LoginDecodesThePercentEncodedId)
{
    RecorderFixture fixture(mFolder);
    auto device = fixture.Read(RecorderFixture::DeviceFile);
    ASSERT_TRUE(device);
    (*device)["ID"] = "Rec 1&2=é";
    ASSERT_TRUE(fixture.Write(RecorderFixture::DeviceFile, *device));
    auto response = Post("Login?ID=" + PercentEncode("Rec 1&2=é").StdString(), LoginBody("admin", "secret"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Status, 200);
}

TEST_F(TestRecorderTest, RefusalsCarryTheErrorEnvelope)
{
    std::string token = Login();
    ASSERT_FALSE(token.empty());
    std::string login = "Login?ID=" + mIdentity.ID;
    using Method = HttpRequest::Method;
    struct Case
    {
        Method RequestMethod;
        std::string Target;
        std::string Body;
        int Status;
        const std::vector<std::string>& Texts;
    };
    // A wrong password, an unknown user and a plain password all give the same text. A missing ID
    // is an invalid parameter, but a wrong ID means the device does not exist. Setting bodies are
    // checked key by key: an unknown key, a boolean RecyclingSpace, a string ReserveSpace and a
    // two-entry Week are all refused. A POST to a GET operation, and an unknown operation, get
    // 404.
    const Case cases[] = {
        {Method::Post, login, LoginBody("admin", "wrong"), 500, RecorderErrors::WrongUserNameOrPassword},
        {Method::Post, login, LoginBody("nobody", "secret"), 500, RecorderErrors::WrongUserNameOrPassword},
        {Method::Post, login, R"({"Password":"secret","UserName":"admin"})", 500,
         RecorderErrors::WrongUserNameOrPassword},
        {Method::Post, "Login?ID=TESTRECORDER00000002", LoginBody("admin", "secret"), 500,
         RecorderErrors::DeviceDoesNotExist},
        {Method::Post, "Login", LoginBody("admin", "secret"), 500, RecorderErrors::InvalidParameter},
        {Method::Post, login, "{", 500, RecorderErrors::InvalidParameter},
        {Method::Post, login, R"({"Password":5,"UserName":"admin"})", 500, RecorderErrors::InvalidParameter},
        {Method::Get, "GetDeviceInfo", "", 500, RecorderErrors::NotLoggedIn},
        {Method::Get, "GetDeviceInfo?Token=0123456789ABCDEF", "", 500, RecorderErrors::NotLoggedIn},
        {Method::Get, "GetChannelSetting?Token=" + token, "", 500, RecorderErrors::InvalidParameter},
        {Method::Get, "GetChannelSetting?Token=" + token + "&Channel=0", "", 500,
         RecorderErrors::InvalidParameter},
        {Method::Get, "GetChannelSetting?Token=" + token + "&Channel=65", "", 500,
         RecorderErrors::InvalidParameter},
        {Method::Get, "GetChannelSetting?Token=" + token + "&Channel=1x", "", 500,
         RecorderErrors::InvalidParameter},
        {Method::Post, "SetBaseSetting?Token=" + token, "not json", 500, RecorderErrors::InvalidParameter},
        {Method::Post, "SetBaseSetting?Token=" + token, R"({"Unknown":1})", 500,
         RecorderErrors::InvalidParameter},
        {Method::Post, "SetBaseSetting?Token=" + token, R"({"RecyclingSpace":true})", 500,
         RecorderErrors::InvalidParameter},
        {Method::Post, "SetBaseSetting?Token=" + token, R"({"ReserveSpace":"10"})", 500,
         RecorderErrors::InvalidParameter},
        {Method::Post, "SetScheduledRestartSetting?Token=" + token, R"({"Week":[0,0]})", 500,
         RecorderErrors::InvalidParameter},
        {Method::Post, "GetDeviceInfo?Token=" + token, "", 404, RecorderErrors::UnsupportedInterface},
        {Method::Get, "GetNothing?Token=" + token, "", 404, RecorderErrors::UnsupportedInterface},
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.Target + " " + test.Body);
        ExpectRefusal(Send(mClient, test.RequestMethod, test.Target, test.Body), test.Status, test.Texts);
    }
}

// A recorder keeps 16 accounts: the 16th is created, the 17th refused.
TEST_F(TestRecorderTest, AccountsAreCreatedUpToSixteen)
{
    std::string token = Login();
    auto accounts = [&] {
        auto response = Get("GetUserList?Token=" + token);
        return response ? json::parse(response->Body)["UserList"].size() : 0u;
    };
    auto create = [&](const std::string& name) {
        json account = {{"ChannelsPermission", std::vector<int>(64, 0)},
                        {"Password", RecorderFixture::PasswordDigest(name)},
                        {"Permission", std::vector<int>(6, 0)},
                        {"UserName", name}};
        return Post("CreateUser?Token=" + token, account.dump());
    };
    // The loop starts from however many accounts the fixture already has and creates the rest up
    // to 16. Each new account's password is its own name.
    for (size_t count = accounts(); count < 16; ++count) {
        auto response = create("user" + std::to_string(count));
        ASSERT_TRUE(response);
        ASSERT_EQ(response->Status, 200) << count;
    }
    // The seventeenth account is refused with the three-language "full" text, and the count stays
    // at 16.
    ExpectRefusal(create("one-too-many"), 500, {"User list is full", "用户列表已满", "用戶列表已滿"});
    EXPECT_EQ(accounts(), 16u);
}

TEST_F(TestRecorderTest, SettingsAreReadAndMergedIntoTheFixture)
{
    std::string token = Login();
    struct Case
    {
        std::string Group;
        json Change;
    };
    // Channel settings are read and written for channel 64, the top line. A non-ASCII name checks
    // that UTF-8 survives the round.
    const Case cases[] = {
        {"BaseSetting", {{"ReserveSpace", 25}, {"KeyRecordStop", "*9"}}},
        {"NTPSetting", {{"TimeZone", "+05:45"}}},
        {"KeyControlSetting", {{"StopKey", "*#"}}},
        {"NetSetting", {{"Port", 8080}}},
        {"RecordTimingSetting", {{"Enable", 1}}},
        {"ScheduledRestartSetting", {{"Week", {1, 0, 0, 0, 0, 0, 1}}}},
        {"ChannelSetting", {{"ChannelName", "线路六十四"}, {"EnableAutoReply", 1}}},
    };
    for (auto& test : cases) {
        SCOPED_TRACE(test.Group);
        bool channel = test.Group == "ChannelSetting";
        std::string query = "?Token=" + token + (channel ? "&Channel=64" : "");
        auto before = Get("Get" + test.Group + query);
        ASSERT_TRUE(before);
        ASSERT_EQ(before->Status, 200);
        json expected = json::parse(before->Body);
        ASSERT_TRUE(expected.is_object());
        // The whole record as read is accepted back unchanged.
        auto same = Post("Set" + test.Group + query, before->Body);
        ASSERT_TRUE(same);
        EXPECT_EQ(same->Status, 200);

        auto changed = Post("Set" + test.Group + query, test.Change.dump());
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->Status, 200);
        // update overwrites only the keys in the change, so the expected record keeps every other
        // field that was read.
        expected.update(test.Change);
        auto after = Get("Get" + test.Group + query);
        ASSERT_TRUE(after);
        EXPECT_EQ(json::parse(after->Body), expected);
        auto file =
            channel ? RecorderFixture::ChannelSettingFile(64) : RecorderFixture::SettingFile(test.Group);
        // The fixture file on disk must equal the merged record, so each Set writes straight
        // through to the fixture.
        EXPECT_EQ(RecorderFixture(mFolder).Read(file), expected);
    }
    // Channel 1 keeps its own name, because the change to channel 64 went only to that channel's
    // file.
    auto first = Get("GetChannelSetting?Token=" + token + "&Channel=1");
    ASSERT_TRUE(first);
    EXPECT_EQ(json::parse(first->Body)["ChannelName"], "Line 1");
}

TEST_F(TestRecorderTest, GeneralSettingsNeedTheirRight)
{
    RecorderFixture fixture(mFolder);
    auto users = fixture.Read(RecorderFixture::UsersFile);
    ASSERT_TRUE(users);
    json user = (*users)["UserList"][0];
    user["UserName"] = "operator";
    user["Password"] = RecorderFixture::PasswordDigest("pass");
    // With these flags the operator is refused SetBaseSetting but allowed SetNTPSetting.
    user["Permission"] = {0, 1, 0, 1, 1, 1};
    (*users)["UserList"].push_back(user);
    ASSERT_TRUE(fixture.Write(RecorderFixture::UsersFile, *users));

    std::string token = Login("operator", "pass");
    ASSERT_FALSE(token.empty());
    ExpectRefusal(Post("SetBaseSetting?Token=" + token, R"({"ReserveSpace":20})"), 500,
                  RecorderErrors::PermissionDenied);
    auto other = Post("SetNTPSetting?Token=" + token, R"({"AutoSync":1})");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Status, 200);
}

TEST_F(TestRecorderTest, ScriptedRefusalsAndAnswersReplaceTheOperation)
{
    std::string token = Login();
    const std::vector<std::string> busy = {"Device busy", "设备忙", "設備忙"};
    // A count of 1 refuses one request, and the next one is answered normally.
    mRecorder.Refuse("GetBaseSetting", busy, 1);
    ExpectRefusal(Get("GetBaseSetting?Token=" + token), 500, busy);
    EXPECT_EQ(Get("GetBaseSetting?Token=" + token)->Status, 200);

    // The scripted answer replaces the operation's reply for two requests, with a body that is not
    // even JSON. The third request gets the real device info.
    mRecorder.Answer("GetDeviceInfo", 200, "not json", 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Get("GetDeviceInfo?Token=" + token)->Body, "not json");
    EXPECT_EQ(json::parse(Get("GetDeviceInfo?Token=" + token)->Body)["ID"], mIdentity.ID);

    // Scripted without a count, the refusal lasts until ClearScript.
    mRecorder.Refuse("Login", RecorderErrors::WrongUserNameOrPassword);
    EXPECT_TRUE(Login().empty());
    EXPECT_TRUE(Login().empty());
    mRecorder.ClearScript();
    EXPECT_FALSE(Login().empty());
}

TEST_F(TestRecorderTest, DelayedAnswerArrivesLater)
{
    std::string token = Login();
    mRecorder.Delay("GetDeviceInfo", 300ms, 1);
    auto start = std::chrono::steady_clock::now();
    auto response = Get("GetDeviceInfo?Token=" + token);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Status, 200);
    EXPECT_EQ(json::parse(response->Body)["ID"], mIdentity.ID);
}

TEST_F(TestRecorderTest, ARoundTripHoldsBackEveryAnswerOnEachConnectionByItself)
{
    std::string token = Login();
    mRecorder.Refuse("GetBaseSetting", {"Busy", "忙", "忙"}, 1);
    // The round trip holds back the scripted refusal as well. The log is cleared so that
    // WaitForRequests counts only the three requests below.
    mRecorder.SetRoundTrip(1500ms);
    mRecorder.ClearRequests();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::future<long>> answers;
    for (const char* operation : {"GetDeviceInfo", "GetDeviceStatus", "GetBaseSetting"}) {
        // Each request uses its own client, and so its own connection.
        answers.push_back(std::async(std::launch::async, [this, operation, token] {
            HttpClient client;
            auto response = Send(client, HttpRequest::Method::Get, operation + ("?Token=" + token));
            return response ? response->Status : 0L;
        }));
    }
    // All three are in while every answer is still held back.
    ASSERT_TRUE(mRecorder.WaitForRequests(3, 10s));
    for (auto& answer : answers)
        EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout);
    std::vector<long> statuses;
    for (auto& answer : answers)
        statuses.push_back(answer.get());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
    // The results are in the order the operations were sent. The one-off refusal is
    // GetBaseSetting's 500.
    EXPECT_EQ(statuses, (std::vector<long>{200, 200, 500}));
    mRecorder.SetRoundTrip(0ms);
}

TEST_F(TestRecorderTest, OneRecordFileCanBeScriptedByItsPath)
{
    std::string token = Login();
    RecorderIndexFile::Slots slots = {{0, RecorderSlot{2024, 1, 15, 10, 0, 0, 1, 0, 60, "5550100"}}};
    for (int channel : {1, 3})
        ASSERT_TRUE(RecorderIndexFile::WriteDay(mFolder, 2024, 1, 15, channel, slots));
    const std::vector<std::string> busy = {"Disk busy", "磁盘忙", "磁盤忙"};
    // The refusal keyed on the full path applies only to channel 3's file and, with no count, to
    // every request for it. Both channel 3 requests are refused without using up the one-off
    // answer keyed on "RecordFiles", which then goes to channel 1's first request.
    mRecorder.Refuse("RecordFiles/2401/15/CH03.Index", busy);
    mRecorder.Answer("RecordFiles", 200, "other", 1);
    for (int round = 0; round < 2; ++round)
        ExpectRefusal(Get("RecordFiles/2401/15/CH03.Index?Token=" + token), 500, busy);
    EXPECT_EQ(Get("RecordFiles/2401/15/CH01.Index?Token=" + token)->Body, "other");
    auto file = Get("RecordFiles/2401/15/CH01.Index?Token=" + token);
    ASSERT_TRUE(file);
    // With the one-off answer used up, channel 1's file is served from the index file written
    // above.
    EXPECT_EQ(file->Body, RecorderIndexFile::Encode(slots));
}

TEST_F(TestRecorderTest, ClientAbortsADelayedOrStalledRequest)
{
    std::string token = Login();
    // An hour-long delay and a stall both leave the request waiting. Abort makes the waiting Get
    // return null.
    for (bool stall : {false, true}) {
        SCOPED_TRACE(stall ? "stall" : "delay");
        if (stall)
            mRecorder.Stall("GetDeviceStatus", 1);
        else
            mRecorder.Delay("GetDeviceStatus", 1h, 1);
        mRecorder.ClearRequests();
        auto pending = std::async(std::launch::async, [&] { return Get("GetDeviceStatus?Token=" + token); });
        ASSERT_TRUE(mRecorder.WaitForRequests(1, Watchdog));
        mClient.Abort();
        ASSERT_EQ(pending.wait_for(Watchdog), std::future_status::ready);
        EXPECT_FALSE(pending.get());
        // Resume lets the same client send again, and the next request is answered because the
        // count of 1 has been used.
        mClient.Resume();
        auto next = Get("GetDeviceStatus?Token=" + token);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->Status, 200);
    }
}

TEST_F(TestRecorderTest, DroppedConnectionGivesNoAnswer)
{
    std::string token = Login();
    // NOTE: libcurl sends a request once more when a reused connection closes
    // without a byte of answer, so the drop lasts until the script is cleared.
    mRecorder.Drop("GetDeviceInfo");
    mRecorder.ClearRequests();
    EXPECT_FALSE(Get("GetDeviceInfo?Token=" + token));
    // The log is not empty, which shows that the request reached the recorder before its
    // connection was dropped.
    EXPECT_FALSE(mRecorder.Requests().empty());
    mRecorder.ClearScript();
    auto next = Get("GetDeviceInfo?Token=" + token);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Status, 200);
}

TEST_F(TestRecorderTest, StopClosesStalledConnections)
{
    std::string token = Login();
    // With no count the stall stays in place. Stop must still close the held connection, so the
    // waiting Get finishes with null within the watchdog.
    mRecorder.Stall("GetDeviceInfo");
    mRecorder.ClearRequests();
    auto pending = std::async(std::launch::async, [&] { return Get("GetDeviceInfo?Token=" + token); });
    ASSERT_TRUE(mRecorder.WaitForRequests(1, Watchdog));
    mRecorder.Stop();
    ASSERT_EQ(pending.wait_for(Watchdog), std::future_status::ready);
    EXPECT_FALSE(pending.get());
}

TEST_F(TestRecorderTest, OfflineAndBackOnTheSamePort)
{
    std::string token = Login();
    uint16_t port = mRecorder.Port();
    ASSERT_NE(port, 0);
    mRecorder.GoOffline();
    EXPECT_FALSE(Get("GetDeviceInfo?Token=" + token));
    EXPECT_FALSE(Get("GetDeviceInfo?Token=" + token));
    // Going online binds the same port again, and the token issued before going offline still
    // works.
    ASSERT_TRUE(mRecorder.GoOnline());
    EXPECT_EQ(mRecorder.Port(), port);
    auto response = Get("GetDeviceInfo?Token=" + token);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Status, 200);
}

TEST_F(TestRecorderTest, RequestLogKeepsMethodTargetAndBody)
{
    // The log is cleared before logging in, so it holds exactly the login and the refused request.
    // A scripted refusal is still logged.
    mRecorder.ClearRequests();
    std::string body = LoginBody("admin", "secret");
    std::string token = Login();
    mRecorder.Refuse("GetChannelSetting", {"a", "b", "c"}, 1);
    EXPECT_EQ(Get("GetChannelSetting?Token=" + token + "&Channel=3")->Status, 500);
    auto requests = mRecorder.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Target, "/Device/Login?ID=" + mIdentity.ID);
    EXPECT_EQ(requests[0].Body, body);
    EXPECT_EQ(requests[1].Method, "GET");
    // Targets are logged with the /Device/ prefix and the full query as sent.
    EXPECT_EQ(requests[1].Target, "/Device/GetChannelSetting?Token=" + token + "&Channel=3");
    EXPECT_EQ(requests[1].Body, "");
    mRecorder.ClearRequests();
    EXPECT_TRUE(mRecorder.Requests().empty());
}

TEST_F(TestRecorderTest, KeptAliveConnectionCarriesManyRequests)
{
    std::string token = Login();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Get("GetDeviceStatus?Token=" + token));
    mClient.SetConnectionReuse(false);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Get("GetDeviceStatus?Token=" + token));
    auto requests = mRecorder.Requests();
    // The login plus two requests share one connection. After reuse is turned off, each of the
    // last two requests gets its own connection.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].Connection, requests[1].Connection);
    EXPECT_EQ(requests[1].Connection, requests[2].Connection);
    EXPECT_NE(requests[3].Connection, requests[4].Connection);
}

TEST_F(TestRecorderTest, ParallelClientsAreServedWhileTestsScript)
{
    // Four clients each log in once and send 25 GETs while this thread scripts 50 one-off 1 ms
    // delays and reads the log at the same time. Every answer must still be 200, and the log must
    // hold 4 × (25 + 1) = 104 entries.
    constexpr int Clients = 4;
    constexpr int RequestsEach = 25;
    std::vector<std::future<int>> answered;
    for (int i = 0; i < Clients; ++i) {
        answered.push_back(std::async(std::launch::async, [&] {
            HttpClient client;
            auto login = Send(client, HttpRequest::Method::Post, "Login?ID=" + mIdentity.ID,
                              LoginBody("admin", "secret"));
            std::string token = json::parse(login->Body).value("Token", "");
            int count = 0;
            for (int n = 0; n < RequestsEach; ++n) {
                auto response = Send(client, HttpRequest::Method::Get, "GetNTPSetting?Token=" + token);
                count += response && response->Status == 200;
            }
            return count;
        }));
    }
    for (int n = 0; n < 50; ++n) {
        mRecorder.Delay("GetNTPSetting", 1ms, 1);
        (void)mRecorder.Requests();
    }
    for (auto& result : answered) {
        ASSERT_EQ(result.wait_for(Watchdog), std::future_status::ready);
        EXPECT_EQ(result.get(), RequestsEach);
    }
    EXPECT_EQ(mRecorder.Requests().size(), size_t(Clients * (RequestsEach + 1)));
}

TEST(TestRecorderProgram, ServesAFreshFixtureWithARandomPassword)
{
    std::string folder = MakeTestFolder("program");
    // For a folder without a fixture, the program prints the port and then "device ID user NAME
    // password PASSWORD", with a 12-character random password.
    ChildProcess program({TEST_RECORDER_PROGRAM, folder});
    std::string port = program.ReadLine();
    ASSERT_FALSE(port.empty());
    std::istringstream credentials(program.ReadLine());
    std::string deviceWord, id, userWord, user, passwordWord, password;
    credentials >> deviceWord >> id >> userWord >> user >> passwordWord >> password;
    ASSERT_EQ(passwordWord, "password");
    EXPECT_EQ(password.size(), 12u);

    HttpClient client;
    HttpRequest request;
    request.RequestMethod = HttpRequest::Method::Post;
    request.Url = "http://127.0.0.1:" + port + "/Device/Login?ID=" + id;
    request.Body = LoginBody(user, password);
    auto response = client.Send(request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Status, 200);
    EXPECT_EQ(json::parse(response->Body).value("Token", "").size(), 16u);
}

// --round-trip holds every answer back, a refused login's too; a value that
// is no number of milliseconds is refused.
TEST(TestRecorderProgram, HoldsBackEveryAnswerByTheRoundTripItIsGiven)
{
    std::string folder = MakeTestFolder("roundtrip");
    // The login below is refused because the ID is unknown, yet its answer is still held back by
    // 400 ms.
    ChildProcess program({TEST_RECORDER_PROGRAM, "--round-trip", "400", folder});
    std::string port = program.ReadLine();
    ASSERT_FALSE(port.empty());
    HttpClient client;
    HttpRequest request;
    request.RequestMethod = HttpRequest::Method::Post;
    request.Url = "http://127.0.0.1:" + port + "/Device/Login?ID=nobody";
    request.Body = LoginBody("admin", "wrong");
    const auto start = std::chrono::steady_clock::now();
    auto response = client.Send(request);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 400ms);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Status, 500);

    // "-1" is negative, "fast" is not a number and "" is empty. Each makes the program exit with
    // the usage status 2.
    for (const char* value : {"-1", "fast", ""}) {
        ChildProcess refused({TEST_RECORDER_PROGRAM, "--round-trip", value, MakeTestFolder("refused")});
        std::string output;
        EXPECT_EQ(refused.Wait(output), 2) << value;
    }
}

// The demonstration recorder: a supported model of 16 lines, found by a
// scan on the discovery port it names, and a login that works.
TEST(TestRecorderProgram, ServesTheDemonstrationAndAnswersDiscovery)
{
    std::string folder = MakeTestFolder("demo");
    // With "0" the program picks a free UDP port and prints it on its third line, after the port
    // and the credentials.
    ChildProcess program({TEST_RECORDER_PROGRAM, "--demo", "--discovery", "0", folder});
    const std::string port = program.ReadLine();
    ASSERT_FALSE(port.empty());
    std::istringstream credentials(program.ReadLine());
    std::string deviceWord, id, userWord, user, passwordWord, password;
    credentials >> deviceWord >> id >> userWord >> user >> passwordWord >> password;
    EXPECT_EQ(id, "E0DEMORECORDER000001");
    std::istringstream discovery(program.ReadLine());
    std::string discoveryWord;
    int discoveryPort = 0;
    discovery >> discoveryWord >> discoveryPort;
    ASSERT_EQ(discoveryWord, "discovery");

    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    // A 30-second receive timeout makes a missing answer fail the test instead of hanging it.
    timeval timeout{30, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(discoveryPort));
    // A bare "Scan" gets the demonstration device's record, whose Port is the HTTP port printed
    // first.
    ASSERT_EQ(sendto(s, "Scan", 4, 0, reinterpret_cast<sockaddr*>(&address), sizeof address), 4);
    char reply[2048];
    const ssize_t got = recv(s, reply, sizeof reply, 0);
    close(s);
    ASSERT_GT(got, 0);
    const json found = json::parse(std::string(reply, size_t(got)), nullptr, false);
    EXPECT_EQ(found.value("ID", ""), id);
    EXPECT_EQ(found.value("Channels", 0), 16);
    EXPECT_EQ(std::to_string(found.value("Port", 0)), port);

    HttpClient client;
    HttpRequest request;
    request.RequestMethod = HttpRequest::Method::Post;
    request.Url = "http://127.0.0.1:" + port + "/Device/Login?ID=" + id;
    request.Body = LoginBody(user, password);
    auto response = client.Send(request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->Status, 200);
}

} // namespace
