/*
 * Tests the JSON round trip of the account list and the online-user list against golden files, and
 * how their Read methods treat empty, non-object and malformed replies. SampleUsers and
 * SampleOnlineUsers build the fixed lists the golden files hold. Most tests start from a fresh
 * sample copy, so a Read that must keep or clear a list can be checked against that copy. The file
 * also covers how permission flags are stored as 0 or 1, which channels each account may see, and
 * which entry Find picks among equal names.
 */
#include <app/device/DeviceJson.h>
#include <app/device/OnlineUserItem.h>
#include <app/device/UserListData.h>

#include "JsonFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Two accounts: one with only flag 0 set, and one with flags 2 and 5 and channels 0 and 63. Those
// channels are the two ends of the 64-entry channel array, which ChannelVisibility checks.
UserListData SampleUsers()
{
    UserListData users;
    UserListData::UserData administrator;
    administrator.UserName = "admin";
    administrator.Permission[0] = 1;
    users.push_back(administrator);
    UserListData::UserData operatorUser;
    operatorUser.UserName = "值班员";
    // These two flags give the "[0,0,1,0,0,1]" array that AccountRequestKeysComeSorted searches
    // for.
    operatorUser.Permission[2] = operatorUser.Permission[5] = 1;
    operatorUser.ChannelsPermission[0] = operatorUser.ChannelsPermission[63] = 1;
    users.push_back(operatorUser);
    return users;
}

JVector<OnlineUserItem> SampleOnlineUsers()
{
    return {{"admin", "192.168.1.5", "2024-05-03 08:15:00", "ParlonApp"},
            {"值班员", "127.0.0.1", "2024-05-03 09:00:59", "Web 2.1"}};
}

TEST(UserListData, MatchesGoldenFileBothWays)
{
    const std::string path = "tests/device/data/UserListData.json";
    auto golden = ReadTextFile(path);
    // The golden file must equal its own compact, key-sorted form, so the byte comparison with
    // Dump's output below depends on no layout choice.
    EXPECT_EQ(golden, RunJqCompactSorted(path));
    EXPECT_EQ(DeviceJson::Dump(SampleUsers().ToJson()), golden);
    UserListData read;
    ASSERT_TRUE(read.Read(json::parse(golden)));
    EXPECT_EQ(read, SampleUsers());
}

TEST(UserListData, AccountRequestKeysComeSorted)
{
    // Dump must order the keys alphabetically, the added Password included: ChannelsPermission,
    // Password, Permission, UserName.
    auto body = SampleUsers().back().ToJson();
    body["Password"] = "D495655882F9D46F63A4F23FEACB0C09";
    auto text = DeviceJson::Dump(body);
    auto channels = text.find("\"ChannelsPermission\":[1,0,");
    auto password = text.find("\"Password\":");
    auto permission = text.find("\"Permission\":[0,0,1,0,0,1]");
    auto name = text.find("\"UserName\":\"值班员\"");
    // Offset 1 means ChannelsPermission is the first key, right after the opening brace.
    EXPECT_EQ(channels, 1u);
    EXPECT_LT(channels, password);
    EXPECT_LT(password, permission);
    EXPECT_LT(permission, name);
}

TEST(UserListData, EmptyRepliesGiveNoAccounts)
{
    // A null reply, an empty object, an empty list and an object without UserList all succeed and
    // clear the sample accounts rather than keep them.
    for (auto* text : {"null", "{}", R"({"UserList":[]})", R"({"Other":1})"}) {
        auto users = SampleUsers();
        EXPECT_TRUE(users.Read(json::parse(text))) << text;
        EXPECT_TRUE(users.empty()) << text;
    }
}

TEST(UserListData, NonObjectReplyKeepsTheList)
{
    // A reply that is neither null nor an object fails and leaves both accounts as they were.
    for (auto* text : {"[]", "\"UserList\"", "0", "false"}) {
        auto users = SampleUsers();
        EXPECT_FALSE(users.Read(json::parse(text))) << text;
        EXPECT_EQ(users, SampleUsers()) << text;
    }
}

TEST(UserListData, BadAccountEndsTheReadKeepingThoseBefore)
{
    // The bad variants are a 5-entry Permission array, a 63-entry channel array, a numeric name, a
    // string flag, and a bare number in place of an account.
    auto good = SampleUsers().front().ToJson();
    auto shortPermission = good;
    shortPermission["Permission"].erase(5);
    auto shortChannels = good;
    shortChannels["ChannelsPermission"].erase(63);
    auto numberName = good;
    numberName["UserName"] = 7;
    auto textFlag = good;
    textFlag["Permission"][3] = "1";
    // Each bad account sits between two good ones. Read fails at the bad one, keeps the good one
    // before it and stops, so the size is 1, not 2.
    for (auto& bad : {shortPermission, shortChannels, numberName, textFlag, json(5)}) {
        json reply = {{"UserList", json::array({good, bad, good})}};
        UserListData users;
        EXPECT_FALSE(users.Read(reply)) << bad.dump();
        ASSERT_EQ(users.size(), 1u) << bad.dump();
        EXPECT_EQ(users.front(), SampleUsers().front());
    }
    // A UserList that is not an array also fails, but the list is emptied rather than kept, unlike
    // the non-object replies above.
    UserListData users = SampleUsers();
    EXPECT_FALSE(users.Read(json{{"UserList", "admin"}}));
    EXPECT_TRUE(users.empty());
}

TEST(UserListData, EntriesAreStoredAsZeroOrOne)
{
    auto account = SampleUsers().front().ToJson();
    // Traced through the expectation: 2, -1, true and 0.5 become 1, while 0 and false become 0.
    // The seventh value is dropped and does not fail the read, whereas a short array does.
    account["Permission"] = {2, -1, true, 0.5, 0, false, 9};
    account["ChannelsPermission"][10] = 255;
    UserListData users;
    ASSERT_TRUE(users.Read(json{{"UserList", {account}}}));
    auto& user = users.front();
    const std::uint8_t expected[] = {1, 1, 1, 1, 0, 0};
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(user.Permission[index], expected[index]) << index;
    EXPECT_EQ(user.ChannelsPermission[10], 1);
    // ToJson writes the stored 0/1 values back, not the values that were read.
    EXPECT_EQ(user.ToJson()["Permission"], json::parse("[1,1,1,1,0,0]"));
}

TEST(UserListData, ChannelVisibility)
{
    auto users = SampleUsers();
    auto* administrator = users.Find("admin");
    auto* operatorUser = users.Find("值班员");
    ASSERT_TRUE(administrator && operatorUser);
    EXPECT_EQ(users.Find("nobody"), nullptr);
    struct Case
    {
        int channel;
        bool administratorSees;
        bool operatorSees;
    };
    // The administrator sees every channel in 0..63 although its channel flags are all zero. The
    // operator sees only 0 and 63, and nobody sees -1 or 64.
    const Case cases[] = {{0, true, true},  {1, true, false},   {62, true, false},
                          {63, true, true}, {-1, false, false}, {64, false, false}};
    for (auto& test : cases) {
        EXPECT_EQ(administrator->MaySeeChannel(test.channel), test.administratorSees) << test.channel;
        EXPECT_EQ(operatorUser->MaySeeChannel(test.channel), test.operatorSees) << test.channel;
    }
}

TEST(UserListData, FindTakesTheFirstEqualName)
{
    auto users = SampleUsers();
    // The copy is changed in one flag so that it differs from the first entry; Find must still
    // return the first entry's address.
    users.push_back(users.front());
    users.back().Permission[0] = 0;
    EXPECT_EQ(users.Find("admin"), &users.front());
}

TEST(OnlineUserItem, MatchesGoldenFileBothWays)
{
    const std::string path = "tests/device/data/OnlineUserList.json";
    auto golden = ReadTextFile(path);
    EXPECT_EQ(golden, RunJqCompactSorted(path));
    // ListToJson must produce the golden text, and ReadList must turn that text back into the same
    // items.
    EXPECT_EQ(DeviceJson::Dump(OnlineUserItem::ListToJson(SampleOnlineUsers())), golden);
    JVector<OnlineUserItem> read;
    ASSERT_TRUE(OnlineUserItem::ReadList(json::parse(golden), read));
    EXPECT_EQ(read, SampleOnlineUsers());
}

TEST(OnlineUserItem, EmptyRepliesGiveNoUsers)
{
    // null, {} and an empty UserList succeed and leave no users.
    for (auto* text : {"null", "{}", R"({"UserList":[]})"}) {
        auto users = SampleOnlineUsers();
        EXPECT_TRUE(OnlineUserItem::ReadList(json::parse(text), users)) << text;
        EXPECT_TRUE(users.IsEmpty()) << text;
    }
}

TEST(OnlineUserItem, AnyFailureKeepsTheList)
{
    // Unlike UserListData::Read, ReadList is all or nothing. A missing Version, a numeric
    // LoginTime, an entry with only a name, a non-array UserList or a non-object reply all fail
    // with the list unchanged, even after a good entry.
    auto good = SampleOnlineUsers()[0].ToJson();
    auto missing = good;
    missing.erase("Version");
    auto number = good;
    number["LoginTime"] = 20240503;
    for (auto& reply :
         {json::array(), json("x"), json{{"UserList", {good, missing}}}, json{{"UserList", {number}}},
          json{{"UserList", json::array({json{{"UserName", "a"}}})}}, json{{"UserList", 1}}}) {
        auto users = SampleOnlineUsers();
        EXPECT_FALSE(OnlineUserItem::ReadList(reply, users)) << reply.dump();
        EXPECT_EQ(users, SampleOnlineUsers()) << reply.dump();
    }
}

} // namespace
