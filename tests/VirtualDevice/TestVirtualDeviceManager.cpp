/*
 * Tests the virtual device service end to end. The fixture empties the device folder, reloads the
 * service, sets the admin password, and binds the web server on loopback with a system-chosen port
 * and discovery on a free UDP port. It then starts everything through the SDK entry point, which
 * returns the HTTP port; TearDown stops it. Tests reach the service either over HTTP with Curl or
 * by calling Route directly with a chosen peer address. Other tests build device folders on disk
 * first and call ServiceAsNew so the service loads them.
 */
#include <app/VirtualDevice/AdminPassword.h>
#include <app/VirtualDevice/BaseSetting.h>
#include <app/VirtualDevice/Environment.h>
#include <app/VirtualDevice/ParlonSDK.h>
#include <app/VirtualDevice/UserManager.h>
#include <app/VirtualDevice/VirtualDeviceManager.h>
#include <app/VirtualDevice/WebServer.h>

#include <corekit/JSocket.h>

#include "ServiceHelpers.h"
#include "WebClient.h"
#include "support/ChildLimits.h"
#include "support/ChildProcess.h"
#include "support/ChildTest.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace VirtualDevice;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Replies are compared as exact text, not as parsed JSON, so the spacing after each comma inside
// the arrays is part of what is checked.
const std::string InvalidParameter = R"({"Error":["Invalid parameter", "无效参数", "無效參數"]})";
const std::string PermissionDenied = R"({"Error":["Permission denied", "没有权限", "沒有權限"]})";
const std::string NoDevice = R"({"Error":["Device does not exist", "设备不存在", "設備不存在"]})";
const std::string OperationFailed = R"({"Error":["Operation failed", "内部操作失败", "内部操作失敗"]})";

// The whole service on loopback: the web server on a port the system picks and
// the responder on a free UDP port, started through the entry point.
class ManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts with no devices on disk, which is why the first List expects a null
        // Array.
        fs::remove_all(Environment::Instance()->VirtualDeviceFolder().StdString());
        // The reload comes after the folder is removed, so the service starts from the empty
        // folder.
        ServiceAsNew();
        AdminPassword::Set(AdminPassword::DigestOf("manager test"));
        WebServer::Instance()->SetListenAddress("127.0.0.1");
        // Port 0 lets the system pick; the port actually bound comes back from the init call
        // below.
        WebServer::Instance()->SetListenPort(0);
        VirtualDeviceManager::Instance()->SetDiscoveryPort(FreeUdpPort());
        mPort = ParlonSDK_Init();
        // A port of zero or less means startup failed, and ASSERT ends the test before any request
        // is sent.
        ASSERT_GT(mPort, 0);
    }
    void TearDown() override { ParlonSDK_Exit(); }

    json List()
    {
        CurlAnswer answer = Curl(mPort, "/VirtualDevice/List");
        EXPECT_EQ(answer.status, 200);
        // Parsing with exceptions off turns a malformed body into a discarded value, so the
        // caller's comparison fails instead of the test throwing.
        return json::parse(answer.body, nullptr, false);
    }

    static json Described(const std::string& id, const std::string& name)
    {
        // Every device created through the service reports these fixed fields; only ID and Name
        // differ between devices.
        return {{"Channels", 64},
                {"DisplayModel", "Virtual"},
                {"ID", id},
                {"Model", "Virtual"},
                {"Name", name},
                {"SupportPlayBack", 1},
                {"Version", "0.0.0.0"}};
    }

    int mPort = -1;
};

} // namespace

// Two creations in one second get IDs of different seconds, so this test
// waits up to a second for the second ID.
TEST_F(ManagerTest, CurlCreatesListsRenamesAndDeletesDevices)
{
    // With no devices the Array member is null, not an empty array.
    EXPECT_EQ(List(), (json{{"Array", nullptr}}));
    for (const char* name : {"Alpha", "Beta"}) {
        CurlAnswer created = Curl(mPort, "/VirtualDevice/Create", json{{"Name", name}}.dump());
        EXPECT_EQ(created.status, 200);
        // A successful Create answers 200 with an empty body and no ID; the IDs are read back from
        // List.
        EXPECT_EQ(created.body, "");
    }
    json list = List();
    ASSERT_EQ(list["Array"].size(), 2u);
    std::string first = list["Array"][0]["ID"];
    std::string second = list["Array"][1]["ID"];
    // IDs order by creation time, so Alpha's ID sorts before Beta's.
    EXPECT_LT(first, second);
    // 20 characters is the length of an ID such as VIRTUAL0000000000001.
    EXPECT_EQ(first.size(), 20u);
    EXPECT_EQ(list, (json{{"Array", {Described(first, "Alpha"), Described(second, "Beta")}}}));

    EXPECT_EQ(Curl(mPort, "/VirtualDevice/Rename", json{{"ID", first}, {"Name", "Gamma"}}.dump()).status,
              200);
    EXPECT_EQ(List()["Array"][0], Described(first, "Gamma"));
    std::ifstream info(DeviceFolder(first) + "/Info");
    // The device's Info file holds only its name as compact JSON.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(info), {}), R"({"Name":"Gamma"})");

    EXPECT_EQ(Curl(mPort, "/VirtualDevice/Delete", json{{"ID", second}}.dump()).status, 200);
    EXPECT_EQ(List(), (json{{"Array", {Described(first, "Gamma")}}}));
    // Delete removes the device's whole folder, not just its list entry.
    EXPECT_FALSE(fs::exists(DeviceFolder(second)));

    struct Refusal
    {
        const char* operation;
        json body;
        std::string answer;
    };
    // These cases cover a deleted ID (NoDevice), a non-string Name, an array body, a missing Name
    // and an ID key renamed to Name (InvalidParameter). Every one answers 500.
    for (const Refusal& refusal : std::initializer_list<Refusal>{
             {"Delete", {{"ID", second}}, NoDevice},
             {"Rename", {{"ID", second}, {"Name", "X"}}, NoDevice},
             {"Create", {{"Name", 5}}, InvalidParameter},
             {"Create", json::array({"Name"}), InvalidParameter},
             {"Rename", {{"ID", first}}, InvalidParameter},
             {"Delete", {{"Name", first}}, InvalidParameter},
         }) {
        SCOPED_TRACE(std::string(refusal.operation) + " " + refusal.body.dump());
        CurlAnswer answer =
            Curl(mPort, std::string("/VirtualDevice/") + refusal.operation, refusal.body.dump());
        EXPECT_EQ(answer.status, 500);
        EXPECT_EQ(answer.body, refusal.answer);
    }
    // A truncated JSON body is refused like a malformed field.
    EXPECT_EQ(Curl(mPort, "/VirtualDevice/Create", "{\"Name\":").body, InvalidParameter);
    // None of the refused requests created a device.
    EXPECT_EQ(List()["Array"].size(), 1u);
}

TEST_F(ManagerTest, RecordPathIsKeptInItsFile)
{
    // With no record path set, the answer holds an empty Path.
    EXPECT_EQ(Curl(mPort, "/VirtualDevice/GetRecordPath").body, R"({"Path":""})");
    std::string folder = MakeTestFolder("records") + "/a/b";
    const std::string answer = json{{"Path", folder}}.dump();
    EXPECT_EQ(Curl(mPort, "/VirtualDevice/SetRecordPath", json{{"Path", folder}}.dump()).status, 200);
    // SetRecordPath creates the missing folders a and b on the way.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(Curl(mPort, "/VirtualDevice/GetRecordPath").body, answer);
    std::ifstream file(VirtualDeviceManager::Instance()->RecordPathFile().StdString());
    const std::string content = json{{"RecordPath", folder}}.dump();
    // The file stores the path under RecordPath, while the HTTP answer names it Path.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), content);

    // A folder below a file cannot be made; the path stays.
    std::ofstream(MakeTestFolder("blocked") + "/file") << "x";
    // Here sub would have to be made inside an ordinary file, which fails, so the request is
    // refused with InvalidParameter.
    CurlAnswer refused =
        Curl(mPort, "/VirtualDevice/SetRecordPath", json{{"Path", TestHome() + "/blocked/file/sub"}}.dump());
    EXPECT_EQ(refused.body, InvalidParameter);
    EXPECT_EQ(Curl(mPort, "/VirtualDevice/GetRecordPath").body, answer);
}

TEST_F(ManagerTest, ManagementFromAPeerThatIsNotLoopbackIsRefused)
{
    const std::string create = json{{"Name", "Remote"}}.dump();
    for (const char* peer : {"192.0.2.7", "10.0.0.1", "", "128.0.0.1"}) {
        for (const char* operation :
             {"List", "Create", "Delete", "Rename", "GetRecordPath", "SetRecordPath", "EnableScanService"}) {
            SCOPED_TRACE(std::string(peer) + " " + operation);
            WebReply reply;
            // Route is used instead of Curl so the test can choose the peer address.
            Route(std::string("/VirtualDevice/") + operation, create, peer, reply);
            EXPECT_EQ(reply.status, 500);
            EXPECT_EQ(reply.body, PermissionDenied);
        }
    }
    WebReply reply;
    Route("/VirtualDevice/List", {}, "127.0.0.2", reply);
    EXPECT_EQ(reply.body, R"({"Array":null})");
}

// A page in a browser on this machine reaches loopback too; what it sends
// gives it away, and such a request changes nothing. curl sends the headers
// a browser would.
TEST_F(ManagerTest, ManagementFromAWebPageIsRefused)
{
    ASSERT_EQ(Curl(mPort, "/VirtualDevice/Create", R"({"Name":"Kept"})").status, 200);
    const json before = List();
    const std::string id = before["Array"][0]["ID"];
    const std::string port = std::to_string(mPort);
    const std::string jsonType = "Content-Type: application/json";
    const std::string folder = MakeTestFolder("from-a-page");
    struct Case
    {
        const char* name;
        std::vector<std::string> headers;
    } cases[] = {
        {"an Origin", {jsonType, "Origin: http://evil.example"}},
        {"a null Origin", {jsonType, "Origin: null"}},
        {"a rebound host name", {jsonType, "Host: evil.example:" + port}},
        {"another loopback name", {jsonType, "Host: 127.0.0.2:" + port}},
        {"a plain text body", {"Content-Type: text/plain"}},
        {"a form body", {"Content-Type: application/x-www-form-urlencoded"}},
        {"a body without a type", {"Content-Type:"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        for (const char* operation : {"Create", "Rename", "Delete", "SetRecordPath"}) {
            SCOPED_TRACE(operation);
            // One body carries every field the four operations read, so each would succeed if it
            // were not refused.
            const nlohmann::json body = {{"ID", id}, {"Name", "Changed"}, {"Path", folder + "/records"}};
            CurlAnswer answer =
                Curl(mPort, std::string("/VirtualDevice/") + operation, body.dump(), test.headers);
            EXPECT_EQ(answer.status, 500);
            EXPECT_EQ(answer.body, PermissionDenied);
        }
    }
    // Nothing changed: the device list, the record path, and no records folder was created.
    EXPECT_EQ(List(), before);
    EXPECT_EQ(Curl(mPort, "/VirtualDevice/GetRecordPath").body, R"({"Path":""})");
    EXPECT_FALSE(fs::exists(folder + "/records"));

    // Programs name this machine as they like, and may give the type's charset.
    for (const std::string& host : {"localhost:" + port, "[::1]:" + port, std::string("127.0.0.1")}) {
        SCOPED_TRACE(host);
        EXPECT_EQ(Curl(mPort, "/VirtualDevice/Rename", nlohmann::json{{"ID", id}, {"Name", host}}.dump(),
                       {"Host: " + host, "Content-Type: application/json; charset=utf-8"})
                      .status,
                  200);
        // The new name is the Host string, so each pass makes a visible change that proves the
        // request went through.
        EXPECT_EQ(List()["Array"][0]["Name"], host);
    }
}

TEST_F(ManagerTest, PathsThatNameNoOperationOrDeviceAreAnsweredAsDesigned)
{
    struct Case
    {
        const char* target;
        int status;
        std::string body;
    };
    // An unknown operation and the bare prefix give 404. A device request without an ID is
    // InvalidParameter, and an unknown ID is NoDevice.
    for (const Case& c : std::initializer_list<Case>{
             {"/VirtualDevice/Foo", 404, ""},
             {"/VirtualDevice", 404, ""},
             {"/Device/GetDeviceInfo", 500, InvalidParameter},
             {"/Device/GetDeviceInfo?ID=VIRTUAL0000000000001", 500, NoDevice},
         }) {
        SCOPED_TRACE(c.target);
        WebReply reply;
        Route(c.target, {}, "127.0.0.1", reply);
        EXPECT_EQ(reply.status, c.status);
        // Only non-404 answers have their body checked.
        if (c.status != 404) {
            EXPECT_EQ(reply.body, c.body);
        }
    }
}

TEST(ManagerLoading, FoldersWhoseNamesAreNoDeviceIdAreLeftAlone)
{
    // 65 bytes long.
    const std::string longName(65, 'L');
    for (const std::string& id :
         {std::string("VIRTUAL0000000000002"), std::string("short"), std::string("bad\x01name"), longName})
        WriteDeviceFolder(id, "Name of " + id.substr(0, 5));
    // This folder has no files, and it does not appear in the list below.
    fs::create_directories(DeviceFolder("VIRTUAL0000000000003"));
    // The record-path file sits beside the device folders, with a name shaped like an ID.
    std::ofstream(DeviceFolder("RecordPath")) << R"({"RecordPath":"/srv/records"})";

    // Takes the top-level names in the device folder so the test can show loading adds or removes
    // none.
    auto entries = [] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(DeviceFolder("")))
            names.insert(entry.path().filename().string());
        return names;
    };
    const std::set<std::string> before = entries();

    ServiceAsNew();
    WebReply list;
    Route("/VirtualDevice/List", {}, "127.0.0.1", list);
    json devices = json::parse(list.body)["Array"];
    // Only VIRTUAL0000000000002 and short are loaded. The empty folder, the name with a control
    // byte, the 65-byte name and the RecordPath file are skipped.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]["ID"], "VIRTUAL0000000000002");
    EXPECT_EQ(devices[1]["ID"], "short");
    EXPECT_EQ(devices[1]["Name"], "Name of short");
    for (const std::string& id : {std::string("bad\x01name"), longName})
        EXPECT_FALSE(fs::exists(DeviceFolder(id) + "/UserManager")) << id;
    // The record-path file is a file named like a valid ID: loading it as a
    // device leaves it as it was and sets nothing aside beside it.
    EXPECT_TRUE(fs::is_regular_file(DeviceFolder("RecordPath")));
    std::ifstream recordPath(DeviceFolder("RecordPath"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(recordPath), {}),
              R"({"RecordPath":"/srv/records"})");
    // Loading added and removed no top-level entry.
    EXPECT_EQ(entries(), before);

    WebReply path;
    Route("/VirtualDevice/GetRecordPath", {}, "127.0.0.1", path);
    // At load the record path is read from the file written above.
    EXPECT_EQ(path.body, R"({"Path":"/srv/records"})");
}

TEST(ManagerRouting, ARequestWithoutIdGoesToTheDeviceThatIssuedItsToken)
{
    // The logins below send this password's digest as the admin password.
    AdminPassword::Set(AdminPassword::DigestOf("routing"));
    for (const char* id : {"VIRTUAL0000000000001", "VIRTUAL0000000000002"})
        WriteDeviceFolder(id, "Routed");
    ServiceAsNew();
    auto login = [](const std::string& id) {
        WebReply reply;
        Route(
            "/Device/Login?ID=" + id,
            json{{"UserName", "admin"}, {"Password", AdminPassword::DigestOf("routing").StdString()}}.dump(),
            "127.0.0.1", reply);
        return json::parse(reply.body, nullptr, false).value("Token", std::string());
    };
    const std::string first = login("VIRTUAL0000000000001");
    const std::string second = login("VIRTUAL0000000000002");
    // A token is 16 characters long.
    ASSERT_EQ(first.size(), 16u);
    ASSERT_EQ(second.size(), 16u);

    struct Case
    {
        std::string query;
        std::string answeringId; // empty: not logged in
    };
    // A token alone routes to the device that issued it, and a matching ID with its token works
    // too. An ID naming the other device, or a token no device issued, answers Not logged in.
    for (const Case& c : std::initializer_list<Case>{
             {"Token=" + second, "VIRTUAL0000000000002"},
             {"Token=" + first, "VIRTUAL0000000000001"},
             {"ID=VIRTUAL0000000000002&Token=" + second, "VIRTUAL0000000000002"},
             {"ID=VIRTUAL0000000000001&Token=" + second, ""},
             {"Token=0123456789ABCDEF", ""},
         }) {
        SCOPED_TRACE(c.query);
        WebReply reply;
        Route("/Device/GetDeviceInfo?" + c.query, {}, "127.0.0.1", reply);
        if (c.answeringId.empty()) {
            EXPECT_EQ(reply.body, R"({"Error":["Not logged in", "未登录", "未登錄"]})");
        } else {
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(json::parse(reply.body)["ID"], c.answeringId);
        }
    }
}

namespace {

// Every file and folder under the folder by its path there, a file with its
// bytes.
std::map<std::string, std::string> Tree(const std::string& folder)
{
    // Maps each path below the folder, relative to it, to the file's bytes, or to the word folder
    // for anything that is not a regular file. Comparing two snapshots shows whether any file
    // changed.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::ifstream file(entry.path());
        // Each entry is opened, but only regular files are read through the stream.
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? std::string(std::istreambuf_iterator<char>(file), {}) : "folder";
    }
    return files;
}

// A management request as the web server routes it from loopback.
CurlAnswer ManagementRequest(const std::string& operation, const json& body = {})
{
    WebReply reply;
    // A null body is sent as an empty body, which List and GetRecordPath take.
    Route("/VirtualDevice/" + operation, body.is_null() ? std::string() : body.dump(), "127.0.0.1", reply);
    return CurlAnswer{reply.status, reply.body};
}

} // namespace

// An operation whose file cannot be written answers 4 and leaves the devices,
// the record path and their files as they were. A folder where a file goes,
// or a file where a folder goes, stops root as well.
TEST(ManagerFiles, OperationsWhoseFilesCannotBeWrittenAnswerFourAndChangeNothing)
{
    const std::string first = "VIRTUAL0000000000001";
    const std::string second = "VIRTUAL0000000000002";
    WriteDeviceFolder(first, "One");
    WriteDeviceFolder(second, "Two");
    ServiceAsNew();
    const std::string kept = MakeTestFolder("kept-records");
    // A record path is set first, so the later failing change has a value to keep.
    ASSERT_EQ(ManagementRequest("SetRecordPath", {{"Path", kept}}).status, 200);
    const std::string devices = Environment::Instance()->VirtualDeviceFolder().StdString();
    auto tree = [&] { return Tree(devices); };
    const std::string listed = ManagementRequest("List").body;

    // The second device's information file, then the record-path file.
    const std::string blockers[] = {DeviceFolder(second) + "/Info.tmp", DeviceFolder("RecordPath.tmp")};
    // A non-empty folder now sits where each temporary file would be written, so writing that file
    // fails.
    for (const std::string& blocker : blockers)
        fs::create_directories(blocker + "/inside");
    // The snapshot includes the blocker folders, so any cleanup of them by the service would show
    // up as a difference.
    const auto before = tree();
    CurlAnswer renamed = ManagementRequest("Rename", {{"ID", second}, {"Name", "Lost"}});
    EXPECT_EQ(renamed.status, 500);
    EXPECT_EQ(renamed.body, OperationFailed);
    CurlAnswer moved = ManagementRequest("SetRecordPath", {{"Path", MakeTestFolder("other-records")}});
    EXPECT_EQ(moved.body, OperationFailed);
    EXPECT_EQ(ManagementRequest("List").body, listed);
    EXPECT_EQ(ManagementRequest("GetRecordPath").body, json({{"Path", kept}}).dump());
    // Both failed operations left every file under the device folder as it was.
    EXPECT_EQ(tree(), before);
    // The first device is not held back by the second's file.
    EXPECT_EQ(ManagementRequest("Rename", {{"ID", first}, {"Name", "Uno"}}).status, 200);
    // Index 1 is still the second device named Two, while the first device was renamed.
    EXPECT_EQ(json::parse(ManagementRequest("List").body)["Array"][1]["Name"], "Two");
    for (const std::string& blocker : blockers)
        fs::remove_all(blocker);

    // A new device's folder cannot be made where a file stands in place of
    // the folder of the devices.
    const std::string aside = devices + ".aside";
    // The device folder is moved aside and a plain file takes its name, so Create has nowhere to
    // make the new device's folder.
    fs::rename(devices, aside);
    std::ofstream(devices) << "not a folder";
    CurlAnswer created = ManagementRequest("Create", {{"Name", "Three"}});
    // The real folder is restored before the checks, so the List below reads it.
    fs::remove(devices);
    fs::rename(aside, devices);
    EXPECT_EQ(created.body, OperationFailed);
    EXPECT_EQ(json::parse(ManagementRequest("List").body)["Array"].size(), 2u);
}

// On a disk that loses the write, every file the service keeps stays as it
// was, and the failure is told: the management operations answer 4 and
// change nothing, an account is neither added nor changed, and a setting
// keeps its record.
TEST(ManagerFiles, AFailedSyncChangesNoFileAndIsTold)
{
    // When RanInChild reports true the body is skipped here; the checks below run only where it
    // reports false.
    if (RanInChild(FailingSyncs()))
        return;
    const std::string id = "VIRTUAL0000000000001";
    WriteDeviceFolder(id, "One");
    ServiceAsNew();
    const std::string kept = MakeTestFolder("kept-records");
    ASSERT_EQ(ManagementRequest("SetRecordPath", {{"Path", kept}}).status, 200);
    const std::string listed = ManagementRequest("List").body;
    const std::string other = MakeTestFolder("service-files");
    AdminPassword::Set(AdminPassword::DigestOf("manager test"));
    // The user store and the setting live in a separate folder, created while writes still
    // succeed.
    UserManager users((other + "/Device").c_str());
    BaseSetting setting((other + "/Setting").c_str());
    // Keeps a copy of the setting in force so it can be compared after the failed save.
    const BaseSettingData record = setting.Record();
    const std::string devices = Environment::Instance()->VirtualDeviceFolder().StdString();
    const auto devicesBefore = Tree(devices);
    const auto otherBefore = Tree(other);
    // From here on syncs fail, so each write below is lost.
    ASSERT_TRUE(FailSyncsOf(""));

    struct Case
    {
        const char* Operation;
        json Body;
    };
    const Case operations[] = {
        {"Rename", {{"ID", id}, {"Name", "Lost"}}},
        {"SetRecordPath", {{"Path", MakeTestFolder("other-records")}}},
        {"Create", {{"Name", "Two"}}},
    };
    for (const Case& c : operations) {
        SCOPED_TRACE(c.Operation);
        EXPECT_EQ(ManagementRequest(c.Operation, c.Body).body, OperationFailed);
    }
    EXPECT_EQ(ManagementRequest("List").body, listed);
    EXPECT_EQ(ManagementRequest("GetRecordPath").body, json({{"Path", kept}}).dump());
    EXPECT_EQ(Tree(devices), devicesBefore);

    // The account carries six permission flags and 64 channel flags.
    json account = {{"UserName", "bob"},
                    {"Password", AdminPassword::DigestOf("bob").StdString()},
                    {"Permission", {1, 1, 1, 1, 1, 1}},
                    {"ChannelsPermission", json(std::vector<bool>(64, true))}};
    // The add fails and the user is not kept in memory.
    EXPECT_FALSE(users.AddUser(new User((other + "/Device/UserManager").c_str(), account)));
    EXPECT_FALSE(users.Exists("bob"));
    // The same account data, now as an edit of the existing admin.
    account["UserName"] = "admin";
    bool invalid = false;
    EXPECT_FALSE(users.EditUser("admin", account, invalid));
    // The failed edit also sets the out flag.
    EXPECT_TRUE(invalid);
    // The admin password is unchanged after the failed edit.
    EXPECT_TRUE(users.VerifyPassword("admin", AdminPassword::DigestOf("manager test")));
    json changed;
    BaseSettingData::Defaults().ToJson(changed);
    // A single field differs from the defaults, so a successful save would be visible.
    changed["MinimumRecordTime"] = 7;
    bool rejected = false;
    EXPECT_FALSE(setting.Save(changed, rejected));
    EXPECT_TRUE(rejected);
    json inForce, before;
    setting.Record().ToJson(inForce);
    record.ToJson(before);
    // The record in force still equals the copy taken before the failed save.
    EXPECT_EQ(inForce, before);
    EXPECT_EQ(Tree(other), otherBefore);
}

// A folder that cannot be removed. Another user is stopped by a folder it may
// not write; root removes any folder unless a file in it is immutable, which
// needs a file system that keeps the flag and the right to set it.
namespace {

class PinnedFolder
{
public:
    // When not running as root, removing the folder's write permission stops entries in it from
    // being removed. Root ignores that, so it instead marks a file inside as immutable through a
    // handle kept open.
    PinnedFolder(const std::string& folder, const std::string& file) : mFolder(folder)
    {
        if (geteuid() != 0) {
            mSet = chmod(folder.c_str(), S_IRUSR | S_IXUSR) == 0;
            return;
        }
        mHandle = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        // mSet is true only if the file opened and the flag was set.
        mSet = mHandle >= 0 && Immutable(true);
    }
    ~PinnedFolder()
    {
        // A handle below zero with mSet true means the chmod path was taken, so write permission
        // is restored.
        if (mSet && mHandle < 0)
            (void)chmod(mFolder.c_str(), S_IRWXU);
        // The immutable flag is cleared before the handle closes, so the test can clean up the
        // folder.
        if (mSet && mHandle >= 0)
            (void)Immutable(false);
        if (mHandle >= 0)
            close(mHandle);
    }
    bool IsSet() const { return mSet; }

private:
    // Reads the file's flags, then sets or clears only the immutable bit, so other flags are kept.
    // It returns false if either ioctl fails.
    bool Immutable(bool immutable)
    {
        int flags = 0;
        if (ioctl(mHandle, FS_IOC_GETFLAGS, &flags) != 0)
            return false;
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        return ioctl(mHandle, FS_IOC_SETFLAGS, &flags) == 0;
    }

    std::string mFolder;
    int mHandle = -1;
    bool mSet = false;
};

} // namespace

TEST(ManagerFiles, ADeviceWhoseFolderCannotBeRemovedStays)
{
    const std::string id = "VIRTUAL0000000000001";
    WriteDeviceFolder(id, "Kept");
    ServiceAsNew();
    const std::string info = DeviceFolder(id) + "/Info";
    {
        // The scope ends the pin before the checks below, whether the test continues or skips.
        PinnedFolder pinned(DeviceFolder(id), info);
        if (!pinned.IsSet())
            GTEST_SKIP() << "root may not set the immutable flag here: nothing stops it removing a folder";
        WebReply reply;
        Route("/VirtualDevice/Delete", json{{"ID", id}}.dump(), "127.0.0.1", reply);
        // The delete fails, and the device is still listed afterwards.
        EXPECT_EQ(reply.body, OperationFailed);
    }
    WebReply list;
    Route("/VirtualDevice/List", {}, "127.0.0.1", list);
    EXPECT_EQ(json::parse(list.body)["Array"][0]["Name"], "Kept");
    std::ifstream file(info);
    // The device's Info file is intact.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), R"({"Name":"Kept"})");
}

TEST_F(ManagerTest, ADeviceDeletedWithAnOpenMonitorIsNotCalledWhenItCloses)
{
    ASSERT_EQ(Curl(mPort, "/VirtualDevice/Create", R"({"Name":"Watched"})").status, 200);
    const std::string id = List()["Array"][0]["ID"];
    // Digest returns the admin digest set in SetUp.
    json login = {{"UserName", "admin"}, {"Password", AdminPassword::Digest().StdString()}};
    const std::string token =
        json::parse(Curl(mPort, "/Device/Login?ID=" + id, login.dump()).body, nullptr, false)
            .value("Token", "");
    ASSERT_EQ(token.size(), 16u);
    // The monitor stays open on the device while the device is deleted.
    WebSocketClient monitor(mPort, "/Device/StatusMonitor?ID=" + id + "&Token=" + token);
    ASSERT_TRUE(monitor.IsOpen());

    EXPECT_EQ(Curl(mPort, "/VirtualDevice/Delete", json{{"ID", id}}.dump()).status, 200);
    // The close arrives after the device is gone.
    EXPECT_TRUE(monitor.Close());
    // The web thread has handled the close once a later request is answered.
    EXPECT_EQ(List(), (json{{"Array", nullptr}}));
    // The token of a deleted device answers NoDevice rather than Not logged in.
    EXPECT_EQ(Curl(mPort, "/Device/GetDeviceInfo?ID=" + id + "&Token=" + token).body, NoDevice);
}

// The host program serves the devices it finds on disk, over HTTP and discovery.
TEST(ManagerHost, TheHostProgramServesItsDevices)
{
    const std::string id = "VIRTUAL0000000000007";
    WriteDeviceFolder(id, "Hosted");
    const int discoveryPort = FreeUdpPort();
    // The environment gives the host program its loopback address, a system-chosen HTTP port, the
    // discovery port and the admin password.
    setenv("PARLON_SDK_ADDRESS", "127.0.0.1", 1);
    setenv("PARLON_SDK_PORT", "0", 1);
    setenv("PARLON_SDK_DISCOVERY_PORT", std::to_string(discoveryPort).c_str(), 1);
    setenv("PARLON_VD_ADMIN_PASSWORD", "host test", 1);
    ChildProcess host({VIRTUAL_DEVICE_HOST});
    // The host's first output line is Port followed by the bound port.
    std::string line = host.ReadLine();
    ASSERT_EQ(line.rfind("Port ", 0), 0u) << line;
    // substr(5) skips the five characters of "Port ".
    const int port = std::stoi(line.substr(5));

    json list = json::parse(Curl(port, "/VirtualDevice/List").body, nullptr, false);
    EXPECT_EQ(list["Array"][0]["Name"], "Hosted");

    // The responder listens on the host's address alone: another loopback
    // address keeps the discovery port free.
    JSocket other;
    ASSERT_TRUE(other.Open(JSocket::UDP));
    EXPECT_TRUE(other.Bind(JSocketAddr("127.0.0.2", discoveryPort)));

    JSocket probe;
    ASSERT_TRUE(probe.Open(JSocket::UDP));
    ASSERT_TRUE(probe.Bind(JSocketAddr("127.0.0.1", 0)));
    ASSERT_TRUE(probe.SetRecvTimeout(20000));
    // The probe sends the four bytes Scan to the responder.
    ASSERT_EQ(probe.SendTo("Scan", 4, JSocketAddr("127.0.0.1", discoveryPort)), 4);
    char reply[1024];
    JSocketAddr sender;
    int received = probe.RecvFrom(reply, int(sizeof reply), sender);
    ASSERT_GT(received, 0);
    json answer = json::parse(std::string(reply, size_t(received)), nullptr, false);
    EXPECT_EQ(answer["ID"], id);
    // The discovery answer names the device and the HTTP port the host printed.
    EXPECT_EQ(answer["Port"], port);
}
