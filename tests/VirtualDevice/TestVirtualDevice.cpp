/*
 * Tests one virtual device's request handling by calling its Entry directly, with no server
 * listening. The fixture builds two devices on one WebServer. Call turns an operation, query and
 * body into the request the manager would hand over and records what the reply held; Login gets a
 * token the same way. The tests cover each operation's answer with good and refused tokens, login
 * body checks and the online-user limit, per-account rights and channel permissions, the ending of
 * idle logins by timer ticks, and the Info file. TearDown deletes both device folders after every
 * test.
 */
#include <app/VirtualDevice/AdminPassword.h>
#include <app/VirtualDevice/Environment.h>
#include <app/VirtualDevice/VirtualDevice.h>
#include <app/VirtualDevice/WebConnection.h>

#include "SettingFiles.h"

#include <regex>

using namespace VirtualDevice;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Computed once and installed as the admin password before either device is built, so Login's
// default password matches the stored account.
const JString AdminDigest = AdminPassword::DigestOf("device test");

// Expected bodies index ErrorText, so they follow that table's wording; the tests show 11 for a
// refused token, 12 for a wrong user or password and 13 for a full online list.
std::string ErrorBody(int code)
{
    return std::string("{\"Error\":[") + ErrorText[code] + "]}";
}

// What one Call saw: routed is Entry's return, and upgraded marks a WebSocket reply, whose body
// the tests do not compare.
struct Answer
{
    bool routed = false;
    int status = 0;
    std::string body;
    bool upgraded = false;
};

// Two devices on a web server that does not run: requests are handed to a
// device as the manager does, after it took off the "Device" segment, and
// the idle checks are driven by calling the timer.
class VirtualDeviceTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (auto* device : {&first, &second})
            EXPECT_TRUE(device->Delete());
    }

    // The counter is shared by every test in the process, so ids never repeat: the first fixture
    // gets VIRTUAL0000000000001 and ...0002, the next ...0003 and ...0004, each 7 letters plus 13
    // zero-padded digits.
    static JString NextId()
    {
        static int count = 0;
        return JString::Format("VIRTUAL%013d", ++count);
    }

    // Each call takes a fresh connection id, so reading lastConnection right after an upgrading
    // call names that WebSocket, as the idle test does.
    Answer Call(::VirtualDevice::VirtualDevice& device, const std::string& operation,
                const std::string& query = {}, const std::string& body = {})
    {
        WebRequest request;
        request.connection = ++lastConnection;
        request.method = "POST";
        request.target = "/Device/" + operation + (query.empty() ? "" : "?" + query);
        request.body = body;
        request.peerAddress = "127.0.0.1";
        WebReply reply;
        WebConnection connection(request, reply);
        JVector<WebString> segments;
        // The segments hold only the operation, because the manager has already consumed "Device"
        // from the target.
        segments.Append(WebString(operation.data(), operation.size()));
        Answer answer;
        answer.routed = device.Entry(&connection, segments);
        answer.status = reply.status;
        answer.body = reply.body;
        answer.upgraded = reply.kind == WebReply::Kind::Upgrade;
        return answer;
    }

    // Returns the reply's "Token", or an empty string when the body has none; a status other than
    // 200 fails the test but still returns.
    std::string Login(::VirtualDevice::VirtualDevice& device, const std::string& name = "admin",
                      const JString& password = AdminDigest)
    {
        Answer answer =
            Call(device, "Login", {}, json{{"UserName", name}, {"Password", password.StdString()}}.dump());
        EXPECT_EQ(answer.status, 200) << answer.body;
        return json::parse(answer.body, nullptr, false).value("Token", "");
    }

    // The stored password is the digest of the account's name, which is how the tests later log in
    // as it. Permission holds rights by index, and channels holds one 0 or 1 per channel. Only the
    // first device gets the account.
    void AddAccount(const std::string& name, std::vector<int> permission, std::vector<int> channels)
    {
        json record = {{"UserName", name},
                       {"Password", AdminPassword::DigestOf(name.c_str()).StdString()},
                       {"Permission", permission},
                       {"ChannelsPermission", channels}};
        ASSERT_TRUE(first.Users().AddUser(new User(first.Users().Folder(), record)));
    }

    // Before the devices: their stores write the default account at once.
    bool configured = (AdminPassword::Set(AdminDigest), true);
    // Declared before the devices because their constructors take it by reference, and members are
    // built in declaration order.
    WebServer server;
    ::VirtualDevice::VirtualDevice first{NextId(), "First", server};
    ::VirtualDevice::VirtualDevice second{NextId(), "Second", server};
    WebConnectionId lastConnection = 0;
};

} // namespace

TEST_F(VirtualDeviceTest, EveryOperationAnswersAsListed)
{
    const std::string token = Login(first);
    const std::string otherToken = Login(second);
    // A token is 16 characters; LoginChecksItsBody checks that they are uppercase hex.
    ASSERT_EQ(token.size(), 16u);
    const std::string info =
        json{{"Channels", 64},     {"DisplayModel", "Virtual"}, {"ID", first.Id().StdString()},
             {"Model", "Virtual"}, {"SupportPlayBack", 1},      {"Version", "0.0.0.0"}}
            .dump();
    const std::string upgrade = "upgrade";
    struct Case
    {
        const char* operation;
        // True when the operation refuses requests without a valid login; query adds parameters
        // after the token and request is the body.
        bool token;
        int status;
        std::string body;
        std::string query = {};
        std::string request = {};
    } cases[] = {
        {"GetBoundList", false, 200, "null"},
        {"BindSamplingCard", false, 500, ErrorBody(2)},
        {"UnbindSamplingCard", false, 500, ErrorBody(2)},
        {"GetDeviceInfo", true, 200, info},
        {"GetDeviceStatus", true, 200, "null"},
        {"GetRecordCondition", true, 200, "null"},
        {"GetChannelName", true, 200, "null"},
        {"GetChannelVoltage", true, 500, ErrorBody(2)},
        {"GetBaseSetting", true, 200, "null"},
        {"SetBaseSetting", true, 500, ErrorBody(4), {}, "{}"},
        {"GetChannelSetting", true, 500, ErrorBody(2)},
        {"SetChannelSetting", true, 500, ErrorBody(2)},
        {"GetKeyControlSetting", true, 200, "null"},
        {"SetKeyControlSetting", true, 500, ErrorBody(5)},
        {"GetRecordTimingSetting", true, 200, "null"},
        {"SetRecordTimingSetting", true, 500, ErrorBody(5)},
        {"CreateUser", true, 500, ErrorBody(5)},
        {"DeleteUser", true, 500, ErrorBody(5)},
        {"EditUser", true, 500, ErrorBody(5)},
        {"GetPlayBackFileList", true, 200, R"({"List":[]})"},
        {"DeletePlayBackFile", true, 500, ErrorBody(5)},
        {"ListRecord", true, 500, ErrorBody(2)},
        {"QueryRecord", true, 500, ErrorBody(2)},
        {"StatisticRecord", true, 500, ErrorBody(2)},
        {"DeleteRecord", true, 200, ""},
        {"EditRecordNotes", true, 200, ""},
        {"GetLatestRecordInfo", true, 500, ErrorBody(2)},
        {"GetLatestRecordTime", true, 500, ErrorBody(4)},
        {"GetEarliestRecordTime", true, 500, ErrorBody(4)},
        {"GetDaysInMonthDir", true, 500, ErrorBody(2)},
        {"Monitor", true, 200, "", "Channel=1"},
        {"Dial", true, 500, ErrorBody(4)},
        {"PlayAudioFile", true, 500, ErrorBody(4)},
        {"OffHook", true, 500, ErrorBody(4)},
        {"ClearLog", true, 200, ""},
        {"UploadFile", true, 500, ErrorBody(4)},
        {"StatusMonitor", true, 101, upgrade},
        {"AudioMonitor", true, 101, upgrade, "Channel=64"},
        {"RecordFiles", true, 500, ErrorBody(17)},
        {"PlayBackFiles", true, 500, ErrorBody(17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // The token always comes first and extra parameters follow after '&', e.g.
        // "Token=…&Channel=1".
        std::string withToken = "Token=" + token + (c.query.empty() ? "" : "&" + c.query);
        Answer answer = Call(first, c.operation, withToken, c.request);
        EXPECT_TRUE(answer.routed);
        EXPECT_EQ(answer.status, c.status);
        // Only the cases marked "upgrade" may switch protocols, and only those skip the body
        // check.
        EXPECT_EQ(answer.upgraded, c.body == upgrade);
        if (c.body != upgrade) {
            EXPECT_EQ(answer.body, c.body);
        }

        // Without a token, with one never issued, and with a login of the
        // other device (a request routed by its "ID" to this one).
        for (const std::string& refused : {std::string(), std::string("Token=0123456789ABCDEF"),
                                           std::string("Token=") + token.substr(1), "Token=" + otherToken}) {
            // The third refused form drops the first character of a real token, so a 15-character
            // near match is also refused.
            SCOPED_TRACE(refused);
            std::string query = refused + (c.query.empty() ? "" : "&" + c.query);
            Answer other = Call(first, c.operation, query, c.request);
            // Operations that need no login answer as before whatever the token. The others give
            // 500 with error 11, and never upgrade.
            EXPECT_EQ(other.status, c.token ? 500 : c.status);
            EXPECT_EQ(other.upgraded, !c.token && c.body == upgrade);
            if (c.token) {
                EXPECT_EQ(other.body, ErrorBody(11));
            }
        }
    }

    // The other device's login holds at its own device.
    EXPECT_EQ(Call(second, "GetDeviceInfo", "Token=" + otherToken).status, 200);

    // The clock's value varies, so only the shape "YYYY-MM-DD hh:mm:ss" is checked.
    Answer time = Call(first, "GetDateTime", "Token=" + token);
    EXPECT_EQ(time.status, 200);
    EXPECT_TRUE(std::regex_match(time.body, std::regex(R"(\{"Time":"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"\})")))
        << time.body;

    Answer users = Call(first, "GetUserList", "Token=" + token);
    EXPECT_EQ(users.status, 200);
    json list = json::parse(users.body);
    // Only the default admin exists, and the listing leaves out its password.
    ASSERT_EQ(list["UserList"].size(), 1u);
    EXPECT_EQ(list["UserList"][0]["UserName"], "admin");
    EXPECT_FALSE(list["UserList"][0].contains("Password"));

    Answer online = Call(first, "GetOnlineUserList", "Token=" + token);
    EXPECT_EQ(online.status, 200);
    json logins = json::parse(online.body);
    // The refused calls above created no logins, so one online user remains. Its address is the
    // peerAddress that Call sets.
    ASSERT_EQ(logins["UserList"].size(), 1u);
    EXPECT_EQ(logins["UserList"][0]["Ipaddr"], "127.0.0.1");
    EXPECT_EQ(logins["UserList"][0]["Version"], "Web");

    // Operations not in the device's table, and names in the wrong case such as "login", are not
    // routed at all.
    EXPECT_FALSE(Call(first, "GetNtpSetting", "Token=" + token).routed);
    EXPECT_FALSE(Call(first, "login").routed);
}

TEST_F(VirtualDeviceTest, LoginChecksItsBody)
{
    struct Case
    {
        std::string body;
        int code;
    } cases[] = {
        {json{{"UserName", "admin"}, {"Password", AdminPassword::DigestOf("wrong").StdString()}}.dump(), 12},
        {json{{"UserName", "nobody"}, {"Password", AdminDigest.StdString()}}.dump(), 12},
        {"{}", 2},
        {"not json", 2},
        {"[1]", 2},
        {json{{"UserName", "admin"}, {"Password", 1}}.dump(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        Answer answer = Call(first, "Login", {}, c.body);
        // Wrong credentials give 12. A missing field, a body that is not JSON or not an object, or
        // a password of the wrong type gives 2.
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.body, ErrorBody(c.code));
    }

    std::string token = Login(first);
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9A-F]{16}"))) << token;
    EXPECT_NE(Login(first), token); // each login is an online user of its own
    // Starts at 2 because two logins already exist, so after the loop MaxOnlineUsers are online
    // and the next login is refused with 13.
    for (int i = 2; i < UserManager::MaxOnlineUsers; ++i)
        Login(first);
    Answer full =
        Call(first, "Login", {}, json{{"UserName", "admin"}, {"Password", AdminDigest.StdString()}}.dump());
    EXPECT_EQ(full.body, ErrorBody(13));
}

TEST_F(VirtualDeviceTest, PermissionsOfTheLogin)
{
    std::vector<int> all(64, 1);
    std::vector<int> withoutFirst(all);
    // Channel=1 is index 0, so "listener" is refused on channel 1 and allowed on channel 2.
    withoutFirst[0] = 0;
    // Monitor and AudioMonitor need right 5, and SetBaseSetting needs right 2. "settings" passes
    // that check and reaches the body check, which gives 4, while "monitoring" gets 5.
    AddAccount("viewer", {1, 1, 0, 1, 1, 0}, all);
    AddAccount("listener", {1, 1, 1, 1, 1, 1}, withoutFirst);
    // Right 5 alone and right 2 alone: each right is told apart from the other.
    AddAccount("monitoring", {0, 0, 0, 0, 0, 1}, all);
    AddAccount("settings", {0, 0, 1, 0, 0, 0}, all);
    const std::string admin = Login(first);
    const std::string viewer = Login(first, "viewer", AdminPassword::DigestOf("viewer"));
    const std::string listener = Login(first, "listener", AdminPassword::DigestOf("listener"));
    const std::string monitoring = Login(first, "monitoring", AdminPassword::DigestOf("monitoring"));
    const std::string settings = Login(first, "settings", AdminPassword::DigestOf("settings"));

    struct Case
    {
        const char* operation;
        // Refers to the local token strings, which outlive the table.
        const std::string& token;
        std::string query;
        std::string body;
        int status;
        std::string answer;
    } cases[] = {
        {"Monitor", admin, "Channel=0", {}, 500, ErrorBody(2)},
        {"Monitor", admin, "Channel=65", {}, 500, ErrorBody(2)},
        {"Monitor", admin, "", {}, 500, ErrorBody(2)},
        {"Monitor", viewer, "Channel=2", {}, 500, ErrorBody(5)},
        {"Monitor", listener, "Channel=1", {}, 500, ErrorBody(5)},
        {"Monitor", listener, "Channel=2", {}, 200, ""},
        {"Monitor", admin, "Channel=1", {}, 200, ""},
        {"Monitor", admin, "Channel=64", {}, 200, ""},
        {"Monitor", monitoring, "Channel=64", {}, 200, ""},
        {"Monitor", settings, "Channel=2", {}, 500, ErrorBody(5)},
        {"SetBaseSetting", monitoring, "", "{}", 500, ErrorBody(5)},
        {"SetBaseSetting", settings, "", "{}", 500, ErrorBody(4)},
        {"AudioMonitor", admin, "Channel=65", {}, 500, ErrorBody(2)},
        {"AudioMonitor", viewer, "Channel=2", {}, 500, ErrorBody(5)},
        {"AudioMonitor", listener, "Channel=1", {}, 500, ErrorBody(5)},
        {"SetBaseSetting", viewer, "", "{}", 500, ErrorBody(5)},
        {"SetBaseSetting", viewer, "", "not json", 500, ErrorBody(5)},
        {"SetBaseSetting", admin, "", "not json", 500, ErrorBody(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + "?" + c.query + " " + c.body);
        // The '&' is added even when the query is empty, e.g. "Token=…&", and Monitor then reports
        // its missing channel with error 2.
        Answer answer = Call(first, c.operation, "Token=" + c.token + "&" + c.query, c.body);
        EXPECT_EQ(answer.status, c.status);
        // "viewer" with a body that is not JSON still gets 5, so rights are checked before the
        // body is parsed.
        EXPECT_EQ(answer.body, c.answer);
    }
}

TEST_F(VirtualDeviceTest, IdleLoginsEndWhileOpenMonitorsKeepTheirsAlive)
{
    const std::string idle = Login(first);
    const std::string active = Login(first);
    const std::string watching = Login(first);
    const std::string listening = Login(first);
    ASSERT_TRUE(Call(first, "StatusMonitor", "Token=" + watching).upgraded);
    // Read right after the upgrading call, so it is that call's connection id.
    const WebConnectionId statusSocket = lastConnection;
    ASSERT_TRUE(Call(first, "AudioMonitor", "Token=" + listening + "&Channel=3").upgraded);

    auto loggedIn = [&](const std::string& token) {
        return Call(first, "GetDeviceInfo", "Token=" + token).status == 200;
    };
    // After MaxIdleChecks ticks every login is at the limit but still online; the next tick ends
    // any login that had no request meanwhile.
    for (int check = 0; check < UserManager::MaxIdleChecks; ++check)
        first.TimerCallBack();
    EXPECT_TRUE(loggedIn(active)); // a request clears the count
    // This one tick ends only "idle", since "active" was just reset and the two monitor logins are
    // held by their open sockets.
    first.TimerCallBack();
    json online;
    ASSERT_TRUE(first.Users().GetOnlineList(online));
    EXPECT_EQ(online["UserList"].size(), 3u);
    EXPECT_FALSE(first.Users().ExistsOnlineUser(idle.c_str()));
    // Three times the limit ends "active", while both monitor logins stay online.
    for (int check = 0; check < 3 * UserManager::MaxIdleChecks; ++check)
        first.TimerCallBack();
    EXPECT_TRUE(first.Users().ExistsOnlineUser(watching.c_str()));
    EXPECT_TRUE(first.Users().ExistsOnlineUser(listening.c_str()));
    EXPECT_FALSE(first.Users().ExistsOnlineUser(active.c_str()));

    // Once the status WebSocket closes its login ages like any other.
    server.ConnectionClosed(statusSocket);
    // MaxIdleChecks + 1 ticks, the same count that ended "idle". The audio socket was never
    // closed, so "listening" survives.
    for (int check = 0; check <= UserManager::MaxIdleChecks; ++check)
        first.TimerCallBack();
    EXPECT_FALSE(loggedIn(watching));
    EXPECT_TRUE(loggedIn(listening));
}

TEST_F(VirtualDeviceTest, InformationFile)
{
    // Info holds only the name; saving also leaves the admin account's file in the users folder.
    ASSERT_TRUE(first.Save());
    EXPECT_EQ(ReadBytes(std::string(first.Folder()) + "/Info"), R"({"Name":"First"})");
    EXPECT_TRUE(fs::exists(std::string(first.Users().Folder()) + "/admin"));

    ::VirtualDevice::VirtualDevice loaded(first.Id(), JString(), server);
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.Name(), "First");

    // Rename writes the file at once, as the second Load shows.
    ASSERT_TRUE(first.Rename("Renamed"));
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.Name(), "Renamed");

    // A folder where the file's temporary copy goes makes every write fail.
    fs::create_directory(std::string(first.Folder()) + "/Info.tmp");
    EXPECT_FALSE(first.Rename("Lost"));
    // A failed write leaves the name in memory unchanged.
    EXPECT_EQ(first.Name(), "Renamed");

    // Empty text, an array, a non-string Name and cut-off JSON each fail to load and keep the last
    // good name.
    for (const char* broken : {"", "[]", R"({"Name":1})", "{"}) {
        SCOPED_TRACE(broken);
        WriteBytes(std::string(first.Folder()) + "/Info", broken);
        EXPECT_FALSE(loaded.Load());
        EXPECT_EQ(loaded.Name(), "Renamed");
    }

    // TearDown deletes this device again and still expects true, so deleting a removed folder
    // succeeds.
    ASSERT_TRUE(first.Delete());
    EXPECT_FALSE(fs::exists(std::string(first.Folder())));
    EXPECT_FALSE(second.Load()); // never saved
}
