/*
 * Tests UserManager's account store, which keeps one JSON file per user name in the UserManager
 * folder of the device folder, along with its login sessions. AdminPassword supplies the digest
 * that the first-start administrator gets, and SetUp fixes that digest before each test. The
 * helpers build account records whose password is the digest of the user's own name, so Login can
 * sign in any account made with Record. The tests cover strict record parsing, resetting a store
 * that has no valid administrator, the limits on accounts and logins, idle timeouts, writes that
 * fail and user names that cannot be file names.
 */
#include <app/VirtualDevice/AdminPassword.h>
#include <app/VirtualDevice/UserManager.h>

#include "SettingFiles.h"

#include <set>
#include <sys/stat.h>

using namespace VirtualDevice;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// This is the administrator's password in every test, and a digest is 32 bytes long.
const JString FirstStartDigest = AdminPassword::DigestOf("first start");

// By default all six rights are granted, and all 64 channels are always granted.
json Record(const std::string& name, json permission = json::array({1, 1, 1, 1, 1, 1}))
{
    return {{"UserName", name},
            {"Password", AdminPassword::DigestOf(name.c_str()).StdString()},
            {"Permission", permission},
            {"ChannelsPermission", json(std::vector<bool>(64, true))}};
}

std::set<std::string> Entries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class UserManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // It is set before any UserManager is built, so a fresh store's administrator gets this
        // digest.
        AdminPassword::Set(FirstStartDigest);
        device = TestFolder();
        accounts = device + "/UserManager";
    }

    WebToken Login(UserManager& users, const char* name = "admin")
    {
        WebToken token;
        EXPECT_TRUE(users.Login(name,
                                name == std::string("admin") ? FirstStartDigest : AdminPassword::DigestOf(name),
                                "127.0.0.1", token));
        return token;
    }

    std::string device;
    std::string accounts;
};

} // namespace

TEST_F(UserManagerTest, AFreshFolderGetsTheAdministratorWithTheConfiguredPassword)
{
    UserManager users(device.c_str());
    EXPECT_EQ(Entries(accounts), std::set<std::string>{"admin"});
    json admin = json::parse(ReadBytes(accounts + "/admin"));
    EXPECT_EQ(admin["Password"], FirstStartDigest.StdString());
    EXPECT_EQ(admin["Permission"], json(std::vector<bool>(6, true)));
    EXPECT_EQ(admin["ChannelsPermission"], json(std::vector<bool>(64, true)));
    EXPECT_TRUE(users.VerifyPassword("admin", FirstStartDigest));
    // The digest of the name itself is refused, so the administrator does not get the user name as
    // password.
    EXPECT_FALSE(users.VerifyPassword("admin", AdminPassword::DigestOf("admin")));
    EXPECT_EQ(FirstStartDigest.ByteCount(), 32);
}

TEST_F(UserManagerTest, RecordsAreReadStrictly)
{
    // Each right may be a boolean or a number, and any nonzero number grants it, so 0.5 and 2 both
    // become 1. Exactly six entries are needed, and a string or null entry fails the record.
    struct Case
    {
        json record;
        bool valid;
    } cases[] = {
        {Record("a", {true, 1, 0, 0.5, false, 2}), true},
        {Record("a", {1, 1, 1, 1, 1}), false},
        {Record("a", {1, 1, 1, 1, 1, "1"}), false},
        {Record("a", {1, 1, 1, 1, 1, nullptr}), false},
        {json::array(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.dump());
        UserData data;
        EXPECT_EQ(data.Parse(c.record), c.valid);
        EXPECT_EQ(data.valid, c.valid);
    }
    UserData data;
    ASSERT_TRUE(data.Parse(cases[0].record));
    EXPECT_EQ(data.Permission, (std::array<unsigned char, 6>{1, 1, 0, 1, 0, 1}));

    for (const char* key : {"UserName", "Password", "Permission", "ChannelsPermission"}) {
        json record = Record("a");
        record.erase(key);
        EXPECT_FALSE(UserData().Parse(record)) << key;
    }
    json shortPassword = Record("a");
    shortPassword["Password"] = std::string(31, 'A');
    // A 31-character password is not a digest, since a digest is 32 bytes long.
    EXPECT_FALSE(UserData().Parse(shortPassword));
}

TEST_F(UserManagerTest, AStoreWithoutAValidAdminIsResetAndKeepsTheOldFilesAside)
{
    // The administrator's file holds a 31-character password, so the store has no valid
    // administrator.
    fs::create_directories(accounts);
    json admin = Record("admin");
    admin["Password"] = std::string(31, 'A');
    WriteBytes(accounts + "/admin", admin.dump());
    WriteBytes(accounts + "/bob", Record("bob").dump());

    UserManager users(device.c_str());
    // Every file is set aside with .bad appended, bob's valid one as well, and a new administrator
    // file is written.
    EXPECT_EQ(Entries(accounts), (std::set<std::string>{"admin", "admin.bad", "bob.bad"}));
    EXPECT_EQ(json::parse(ReadBytes(accounts + "/admin.bad")), admin);
    EXPECT_FALSE(users.Exists("bob"));
    EXPECT_TRUE(users.VerifyPassword("admin", FirstStartDigest));

    // Files set aside are not accounts when the store is built again.
    UserManager again(device.c_str());
    // bob.bad is not read as an account, and with a valid administrator nothing more is set aside,
    // so three entries remain.
    EXPECT_FALSE(again.Exists("bob"));
    EXPECT_EQ(Entries(accounts).size(), 3u);

    // Later resets keep the copies of the earlier ones and leave them alone.
    for (const char* kept : {"admin.bad.1", "admin.bad.2"}) {
        WriteBytes(accounts + "/admin", admin.dump());
        UserManager reset(device.c_str());
        // Each new broken admin file causes another reset, and because admin.bad is taken, the
        // copy goes to the next numbered name.
        EXPECT_EQ(json::parse(ReadBytes(accounts + "/" + kept)), admin);
    }
    EXPECT_EQ(Entries(accounts),
              (std::set<std::string>{"admin", "admin.bad", "admin.bad.1", "admin.bad.2", "bob.bad"}));
}

TEST_F(UserManagerTest, AccountsAreLoadedAndListedWithoutPasswords)
{
    {
        UserManager users(device.c_str());
        // A second account with the same name is refused.
        ASSERT_TRUE(users.AddUser(new User(accounts.c_str(), Record("bob", {0, 0, 1, 0, 0, 0}))));
        EXPECT_FALSE(users.AddUser(new User(accounts.c_str(), Record("bob"))));
    }
    for (const auto& entry : fs::directory_iterator(accounts)) {
        SCOPED_TRACE(entry.path().string());
        struct stat status
        {
        };
        ASSERT_EQ(stat(entry.path().c_str(), &status), 0);
        // Every account file, the administrator's included, can be read by its owner only and
        // keeps the password digest.
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_TRUE(json::parse(ReadBytes(entry.path().string())).contains("Password"));
    }

    UserManager users(device.c_str());
    json list;
    ASSERT_TRUE(users.GetUserList(list));
    ASSERT_EQ(list["UserList"].size(), 2u);
    EXPECT_EQ(list["UserList"][0]["UserName"], "admin");
    EXPECT_EQ(list["UserList"][1]["UserName"], "bob");
    // The user list carries no password field at all.
    EXPECT_EQ(list.dump().find("Password"), std::string::npos);

    WebToken bob = Login(users, "bob");
    // Bob's record grants right 2 only. Rights run from 0 to 5 and channels from 0 to 63, and an
    // unknown token has no channel rights.
    EXPECT_TRUE(users.GetPermission(bob, 2));
    EXPECT_FALSE(users.GetPermission(bob, 5));
    EXPECT_FALSE(users.GetPermission(bob, 6));
    EXPECT_FALSE(users.GetPermission(bob, -1));
    EXPECT_TRUE(users.GetChannelPermission(bob, 63));
    EXPECT_FALSE(users.GetChannelPermission(bob, 64));
    EXPECT_FALSE(users.GetChannelPermission(WebToken("0123456789ABCDEF"), 0));
}

TEST_F(UserManagerTest, LoginsAreCountedPerLogin)
{
    UserManager users(device.c_str());
    WebToken token;
    EXPECT_FALSE(users.Login("admin", AdminPassword::DigestOf("wrong"), "127.0.0.1", token));
    EXPECT_FALSE(users.Login("nobody", FirstStartDigest, "127.0.0.1", token));

    std::set<std::string> tokens;
    for (int i = 0; i < UserManager::MaxOnlineUsers; ++i) {
        WebToken issued = Login(users);
        std::string text(issued.Data());
        EXPECT_EQ(text.size(), 16u);
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
        tokens.insert(text);
    }
    // Each login gets its own 16-character uppercase hex token, even for the same account.
    EXPECT_EQ(tokens.size(), size_t(UserManager::MaxOnlineUsers));
    EXPECT_TRUE(users.OnlineUserLimitReached());
    EXPECT_FALSE(users.Login("admin", FirstStartDigest, "127.0.0.1", token));

    json online;
    ASSERT_TRUE(users.GetOnlineList(online));
    ASSERT_EQ(online["UserList"].size(), 64u);
    // Each online entry names the user, the address they signed in from, the version Web and a
    // 19-character LoginTime.
    EXPECT_EQ(online["UserList"][0]["UserName"], "admin");
    EXPECT_EQ(online["UserList"][0]["Ipaddr"], "127.0.0.1");
    EXPECT_EQ(online["UserList"][0]["Version"], "Web");
    EXPECT_EQ(online["UserList"][0]["LoginTime"].get<std::string>().size(), 19u);

    WebToken kept(tokens.begin()->c_str());
    // Calling ClearTimeout before every check keeps one login active while the others stay idle;
    // afterwards a slot is free and the kept login remains.
    for (int check = 0; check < UserManager::MaxIdleChecks + 1; ++check) {
        users.ClearTimeout(kept);
        users.LoginTimeoutCheck();
    }
    EXPECT_FALSE(users.OnlineUserLimitReached());
    EXPECT_TRUE(users.ExistsOnlineUser(kept));
    EXPECT_TRUE(users.Login("admin", FirstStartDigest, "127.0.0.1", token));
}

TEST_F(UserManagerTest, AnIdleLoginEndsAtTheEleventhCheck)
{
    UserManager users(device.c_str());
    WebToken idle = Login(users);
    // Ten checks leave an idle login in place, and it ends at the eleventh.
    for (int check = 0; check < 10; ++check)
        users.LoginTimeoutCheck();
    EXPECT_TRUE(users.ExistsOnlineUser(idle));
    users.LoginTimeoutCheck();
    EXPECT_FALSE(users.ExistsOnlineUser(idle));
    json online;
    ASSERT_TRUE(users.GetOnlineList(online));
    // With nobody online, UserList is null rather than an empty array.
    EXPECT_TRUE(online["UserList"].is_null());
}

// The administrator and 63 more make 64 accounts, the most a store holds.
TEST_F(UserManagerTest, AStoreHoldsSixtyFourAccounts)
{
    UserManager users(device.c_str());
    for (int added = 1; added < 64; ++added) {
        EXPECT_FALSE(users.UserListIsFull()) << added;
        // The list reports full only after the 63rd account is added.
        ASSERT_TRUE(users.AddUser(new User(accounts.c_str(), Record("user" + std::to_string(added)))));
    }
    EXPECT_TRUE(users.UserListIsFull());
    EXPECT_FALSE(users.AddUser(new User(accounts.c_str(), Record("one-too-many"))));
    EXPECT_FALSE(users.Exists("one-too-many"));
    // A refused account leaves no file behind.
    EXPECT_FALSE(fs::exists(accounts + "/one-too-many"));
    EXPECT_EQ(Entries(accounts).size(), 64u);
}

// An account whose file cannot be written is not added, and an edit that
// cannot be written leaves the account as it was, on disk and in memory.
// A folder where the file's temporary copy goes stops root as well.
TEST_F(UserManagerTest, AnAccountThatCannotBeWrittenIsNeitherAddedNorChanged)
{
    UserManager users(device.c_str());
    json bob = Record("bob", {0, 0, 1, 0, 0, 0});
    std::vector<bool> channels(64, false);
    // Bob gets right 2 and channels 0 and 62 only, so the rights checked at the end can come only
    // from his first record.
    channels[0] = channels[62] = true;
    bob["ChannelsPermission"] = channels;
    ASSERT_TRUE(users.AddUser(new User(accounts.c_str(), bob)));
    // A folder at each temporary path blocks writing carol's new file and rewriting bob's and
    // admin's files.
    for (const char* name : {"carol", "bob", "admin"})
        fs::create_directories(accounts + "/" + name + ".tmp/inside");
    const std::string adminFile = ReadBytes(accounts + "/admin");
    const std::string bobFile = ReadBytes(accounts + "/bob");

    EXPECT_FALSE(users.AddUser(new User(accounts.c_str(), Record("carol"))));
    EXPECT_FALSE(users.Exists("carol"));
    EXPECT_FALSE(fs::exists(accounts + "/carol"));

    json edited = Record("bob");
    bool invalid = false;
    EXPECT_FALSE(users.EditUser("bob", edited, invalid));
    // A write that fails is reported through invalid, the same way a bad record is.
    EXPECT_TRUE(invalid);
    json adminRecord = Record("admin");
    EXPECT_FALSE(users.EditUser("admin", adminRecord, invalid));
    EXPECT_TRUE(invalid);
    EXPECT_EQ(ReadBytes(accounts + "/admin"), adminFile);
    EXPECT_EQ(ReadBytes(accounts + "/bob"), bobFile);
    // Memory still holds the old digests: the configured one for admin and the digest of his own
    // name for bob.
    EXPECT_TRUE(users.VerifyPassword("admin", FirstStartDigest));
    EXPECT_TRUE(users.VerifyPassword("bob", AdminPassword::DigestOf("bob")));

    // Bob keeps his own rights, right 2 and the channels 0 and 62 alone,
    // beside the administrator's login.
    WebToken admin = Login(users);
    WebToken token = Login(users, "bob");
    for (int right = 0; right < 6; ++right) {
        EXPECT_EQ(users.GetPermission(token, right), right == 2) << right;
        EXPECT_TRUE(users.GetPermission(admin, right)) << right;
    }
    for (int channel = 0; channel < 64; ++channel)
        EXPECT_EQ(users.GetChannelPermission(token, channel), channel == 0 || channel == 62) << channel;
}

TEST_F(UserManagerTest, DeletingAnAccountEndsEveryLoginOfIt)
{
    UserManager users(device.c_str());
    ASSERT_TRUE(users.AddUser(new User(accounts.c_str(), Record("bob"))));
    WebToken admin = Login(users);
    WebToken bob[] = {Login(users, "bob"), Login(users, "bob"), Login(users, "bob")};
    ASSERT_TRUE(users.DeleteUser("bob"));
    for (const WebToken& token : bob)
        EXPECT_FALSE(users.ExistsOnlineUser(token));
    EXPECT_TRUE(users.ExistsOnlineUser(admin));
    EXPECT_FALSE(fs::exists(accounts + "/bob"));
    // Deleting a name that is already gone fails.
    EXPECT_FALSE(users.DeleteUser("bob"));
}

TEST_F(UserManagerTest, EditingValidatesBeforeItWrites)
{
    UserManager users(device.c_str());
    bool invalid = false;
    json broken = Record("admin", {1, 1});
    // A record with only two rights is rejected before any write, so the old password stays.
    EXPECT_FALSE(users.EditUser("admin", broken, invalid));
    EXPECT_TRUE(invalid);
    EXPECT_TRUE(users.VerifyPassword("admin", FirstStartDigest));

    json edited = Record("admin");
    ASSERT_TRUE(users.EditUser("admin", edited, invalid));
    EXPECT_FALSE(invalid);
    EXPECT_TRUE(users.VerifyPassword("admin", AdminPassword::DigestOf("admin")));
    // The file holds the edited record exactly as given.
    EXPECT_EQ(json::parse(ReadBytes(accounts + "/admin")), edited);
    EXPECT_FALSE(users.EditUser("nobody", edited, invalid));
}

// A user name becomes a file name in the account folder: a name that would
// leave it, or is no name at all, is refused before any file is touched.
TEST_F(UserManagerTest, UserNamesThatAreNoFileNamesAreRefused)
{
    UserManager users(device.c_str());
    // Lists every path under the device folder, to show that refused names touch nothing.
    const auto tree = [&] {
        std::set<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(device))
            paths.insert(fs::relative(entry.path(), device).string());
        return paths;
    };
    const std::set<std::string> before = tree();
    // The refused names are empty, dot and dot-dot names, names with a slash or backslash, and
    // names with a tab, newline, DEL or NUL. The NUL name is built with length 6 so the byte stays
    // in the string.
    for (const std::string& name :
         {std::string(), std::string("."), std::string(".."), std::string("../admin"), std::string("../../x"),
          std::string("a/b"), std::string("a\\b"), std::string("tab\there"), std::string("new\nline"),
          std::string("\x7F"), std::string("nul\0in", 6)}) {
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_FALSE(UserData().Parse(Record(name)));
        EXPECT_FALSE(users.AddUser(new User(accounts.c_str(), Record(name))));
        bool invalid = false;
        json renamed = Record(name);
        // Renaming the administrator to such a name is refused the same way.
        EXPECT_FALSE(users.EditUser("admin", renamed, invalid));
        EXPECT_TRUE(invalid);
    }
    EXPECT_EQ(tree(), before);
    EXPECT_TRUE(users.VerifyPassword("admin", FirstStartDigest));

    // Non-ASCII letters, dots beside other characters, an apostrophe and blanks are all accepted,
    // and each becomes the account file's name unchanged.
    for (const char* name : {"张三", "..a", "a.b", "O'Brien", "名前 with blanks"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(users.AddUser(new User(accounts.c_str(), Record(name))));
        EXPECT_EQ(json::parse(ReadBytes(accounts + "/" + name))["UserName"], name);
    }
}

TEST_F(UserManagerTest, TheInitialPasswordComesFromTheEnvironmentOrIsRandom)
{
    // An empty digest makes Digest() work out a new one on its next call.
    AdminPassword::Set("");
    ASSERT_EQ(setenv(AdminPassword::EnvironmentVariable, "from the host", 1), 0);
    // With the environment variable set, the digest is the digest of its value.
    EXPECT_EQ(AdminPassword::Digest(), AdminPassword::DigestOf("from the host"));
    ASSERT_EQ(unsetenv(AdminPassword::EnvironmentVariable), 0);

    AdminPassword::Set("");
    JString random = AdminPassword::Digest();
    EXPECT_EQ(random.ByteCount(), 32);
    // Without the variable, a random 32-byte digest is made once and kept until Set("") clears it
    // again.
    EXPECT_EQ(AdminPassword::Digest(), random); // made once
    AdminPassword::Set("");
    EXPECT_NE(AdminPassword::Digest(), random);
}
