/*
 * Tests the web device's account calls against a recorder session: creating, editing, deleting and
 * listing accounts, reading the online users, and the texts a refusal leaves behind. Each test
 * calls the device's Impl methods, then checks the requests that Requests() logged against exact
 * JSON bodies built with Flags. mRecorder.Answer and Refuse swap in a canned reply for one call,
 * so odd bodies can be fed one at a time. The fixture counts OnlineUsersChanged emissions around
 * an action.
 */
#include "RecorderSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using Texts = std::vector<std::string>;

// Builds a JSON array of count flags, with 1 at each listed index and 0 elsewhere. For example,
// Flags({1}, 3) gives "0", then ",1", then ",0", which is "[0,1,0]". Listed indexes outside 0 to
// count-1 are ignored, and count 0 gives "[]".
std::string Flags(std::initializer_list<int> set, int count)
{
    std::string flags;
    for (int index = 0; index < count; ++index) {
        bool on = std::find(set.begin(), set.end(), index) != set.end();
        flags += std::string(index ? "," : "") + (on ? "1" : "0");
    }
    return "[" + flags + "]";
}

// A non-administrator named clerk with permission 1 and channels 0 and 2. The bodies below send
// these as 6 permission and 64 channel flags.
UserListData::UserData Clerk()
{
    UserListData::UserData user;
    user.UserName = "clerk";
    user.Permission[1] = 1;
    user.ChannelsPermission[0] = 1;
    user.ChannelsPermission[2] = 1;
    return user;
}

class WebDeviceUsers : public RecorderSession
{
protected:
    // DirectConnection makes each emission count at once, inside action. The disconnect keeps
    // later emissions away from the local counter, whose reference ends with this call.
    int CountEmissions(const std::function<void()>& action)
    {
        int count = 0;
        auto connection = mDevice->OnlineUsersChanged.Connect([&](Device*) { ++count; }, DirectConnection);
        action();
        mDevice->OnlineUsersChanged.Disconnect(connection);
        return count;
    }
};

TEST_F(WebDeviceUsers, AccountsAreCreatedChangedAndDeletedWithGoldenBodies)
{
    ASSERT_TRUE(mDevice->AddUserImpl(Clerk(), "pw1"));
    auto clerk = Clerk();
    clerk.Permission[1] = 0;
    clerk.ChannelsPermission[63] = 1;
    ASSERT_TRUE(mDevice->EditUserImpl(clerk, "new pass"));
    ASSERT_TRUE(mDevice->GetUserListImpl());
    // Two accounts, because the recorder's own admin account comes first.
    ASSERT_EQ(mDevice->UserList.size(), 2u);
    // The edit round-trips, including channel 63, the last of the 64 flags.
    EXPECT_EQ(mDevice->UserList.back(), clerk);
    ASSERT_TRUE(mDevice->DeleteUserImpl("clerk"));
    ASSERT_TRUE(mDevice->GetUserListImpl());
    EXPECT_EQ(mDevice->UserList.size(), 1u);

    // The five requests are create, edit, list, delete and list.
    auto requests = Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].Method, "POST");
    EXPECT_EQ(requests[0].Target, Target("CreateUser"));
    // Keys come in alphabetical order, and the password travels only as an uppercase hex digest.
    EXPECT_EQ(requests[0].Body, R"({"ChannelsPermission":)" + Flags({0, 2}, 64) +
                                    R"(,"Password":"6E6FDF956D04289354DCF1619E28FE77","Permission":)" +
                                    Flags({1}, 6) + R"(,"UserName":"clerk"})");
    EXPECT_EQ(requests[1].Target, Target("EditUser"));
    EXPECT_EQ(requests[1].Body, R"({"ChannelsPermission":)" + Flags({0, 2, 63}, 64) +
                                    R"(,"Password":"283BD86FA05ABE286A00D008159F3B74","Permission":)" +
                                    Flags({}, 6) + R"(,"UserName":"clerk"})");
    EXPECT_EQ(requests[2].Method, "GET");
    EXPECT_EQ(requests[2].Target, Target("GetUserList"));
    EXPECT_EQ(requests[3].Target, Target("DeleteUser"));
    EXPECT_EQ(requests[3].Body, R"({"UserName":"clerk"})");
    // Neither plain password appears in any body.
    for (auto& request : requests) {
        EXPECT_EQ(request.Body.find("pw1"), std::string::npos);
        EXPECT_EQ(request.Body.find("new pass"), std::string::npos);
    }
}

// An empty password is still sent, as a fixed digest, not omitted.
TEST_F(WebDeviceUsers, AnEmptyPasswordTravelsAsTheDigestOfNothing)
{
    ASSERT_TRUE(mDevice->AddUserImpl(Clerk(), ""));
    EXPECT_EQ(json::parse(Requests().at(0).Body)["Password"], "D495655882F9D46F63A4F23FEACB0C09");
}

// Messages reads the device's last texts in the three languages the recorder sent. Each refusal
// replaces them.
TEST_F(WebDeviceUsers, RefusedChangesLeaveTheDevicesTexts)
{
    ASSERT_TRUE(mDevice->AddUserImpl(Clerk(), "pw1"));
    EXPECT_FALSE(mDevice->AddUserImpl(Clerk(), "pw1"));
    EXPECT_EQ(Messages(*mDevice), (Texts{"User already exists", "用户已存在", "用戶已存在"}));
    EXPECT_FALSE(mDevice->DeleteUserImpl("nobody"));
    EXPECT_EQ(Messages(*mDevice), (Texts{"User does not exist", "用户不存在", "用戶不存在"}));
    auto stranger = Clerk();
    stranger.UserName = "stranger";
    // Editing an unknown account is refused like deleting one. Only the English text is checked.
    EXPECT_FALSE(mDevice->EditUserImpl(stranger, "x"));
    EXPECT_EQ(Messages(*mDevice).at(0), "User does not exist");
}

TEST_F(WebDeviceUsers, TheAccountListIsReadAsTheDeviceSendsIt)
{
    ASSERT_TRUE(mDevice->GetUserListImpl());
    ASSERT_EQ(mDevice->UserList.size(), 1u);
    auto& admin = mDevice->UserList.front();
    EXPECT_EQ(admin.UserName, "admin");
    EXPECT_TRUE(admin.IsAdministrator());

    const std::string clerk =
        R"({"UserName":"clerk","Permission":[0,2,0,0,0,0],"ChannelsPermission":)" + Flags({5}, 64) + "}";
    struct Case
    {
        std::string Body;
        bool Result;
        size_t Accounts;
    };
    // An empty list, an empty object and null all succeed with no accounts. Duplicate accounts are
    // both kept. A five-entry Permission or a numeric UserName fails and clears the list. A bad
    // later entry keeps the accounts read before it.
    const Case cases[] = {
        {R"({"UserList":[]})", true, 0},
        {"{}", true, 0},
        {"null", true, 0},
        {R"({"UserList":[)" + clerk + "," + clerk + "]}", true, 2},
        {R"({"UserList":[{"UserName":"b","Permission":[1,0,0,0,0],"ChannelsPermission":)" + Flags({}, 64) +
             "}]}",
         false, 0},
        {R"({"UserList":[{"UserName":7,"Permission":[1,0,0,0,0,0],"ChannelsPermission":)" + Flags({}, 64) +
             "}]}",
         false, 0},
        // The second account's channel list is short: the first stays.
        {R"({"UserList":[)" + clerk +
             R"(,{"UserName":"b","Permission":[1,0,0,0,0,0],"ChannelsPermission":[1]}]})",
         false, 1},
    };
    for (auto& test : cases) {
        mRecorder.Answer("GetUserList", 200, test.Body, 1);
        EXPECT_EQ(mDevice->GetUserListImpl(), test.Result) << test.Body;
        EXPECT_EQ(mDevice->UserList.size(), test.Accounts) << test.Body;
    }
    // This is the clerk from the last case. Its body's 2 at Permission[1] reads back as 1.
    auto& first = mDevice->UserList.front();
    EXPECT_EQ(first.Permission[1], 1);
    EXPECT_TRUE(first.MaySeeChannel(5));
    EXPECT_FALSE(first.MaySeeChannel(4));

    // Bodies that are not a JSON object fail and keep the single account from before.
    for (const char* body : {"[]", "not JSON"}) {
        mRecorder.Answer("GetUserList", 200, body, 1);
        EXPECT_FALSE(mDevice->GetUserListImpl()) << body;
        EXPECT_EQ(mDevice->UserList.size(), 1u);
    }
    // A refused call also fails without touching the list.
    mRecorder.Refuse("GetUserList", {"Permission denied", "没有权限", "沒有權限"}, 1);
    EXPECT_FALSE(mDevice->GetUserListImpl());
    EXPECT_EQ(mDevice->UserList.size(), 1u);
}

TEST_F(WebDeviceUsers, OnlineUsersAreReplacedWholeAndAnnounced)
{
    // A successful read announces once. The default recorder reports admin from loopback.
    EXPECT_EQ(CountEmissions([&] { EXPECT_TRUE(mDevice->GetOnlineUserListImpl()); }), 1);
    ASSERT_EQ(mDevice->OnlineUsers.Size(), 1);
    EXPECT_EQ(mDevice->OnlineUsers[0].UserName, "admin");
    EXPECT_EQ(mDevice->OnlineUsers[0].Ipaddr, "127.0.0.1");
    EXPECT_EQ(Requests().at(0).Target, Target("GetOnlineUserList"));

    // Each body is rejected: the list keeps its one entry and nothing is announced.
    for (const char* body :
         {R"({"UserList":[{"UserName":"a","Ipaddr":"x","LoginTime":"t"}]})",
          R"({"UserList":[{"UserName":"a","Ipaddr":"x","LoginTime":"t","Version":1}]})", "not JSON", "[]"}) {
        mRecorder.Answer("GetOnlineUserList", 200, body, 1);
        EXPECT_EQ(CountEmissions([&] { EXPECT_FALSE(mDevice->GetOnlineUserListImpl()) << body; }), 0);
        EXPECT_EQ(mDevice->OnlineUsers.Size(), 1);
    }
    mRecorder.Refuse("GetOnlineUserList", {"Busy", "忙", "忙碌"}, 1);
    EXPECT_EQ(CountEmissions([&] { EXPECT_FALSE(mDevice->GetOnlineUserListImpl()); }), 0);
    EXPECT_EQ(mDevice->OnlineUsers.Size(), 1);

    // An empty list succeeds, empties OnlineUsers and is announced, so the list is replaced whole,
    // not merged.
    mRecorder.Answer("GetOnlineUserList", 200, R"({"UserList":[]})", 1);
    EXPECT_EQ(CountEmissions([&] { EXPECT_TRUE(mDevice->GetOnlineUserListImpl()); }), 1);
    EXPECT_EQ(mDevice->OnlineUsers.Size(), 0);
}

TEST_F(WebDeviceUsers, ChangingAccountsNeedsAnAdministrator)
{
    ASSERT_TRUE(mDevice->AddUserImpl(Clerk(), "pw1"));
    // A second device in its own folder, with the same recorder ID, logs in as the clerk just
    // created.
    WebDevice clerk(JString(mFolder + "/Clerk"), JString(mIdentity.ID));
    clerk.Address = "127.0.0.1";
    clerk.Port = mRecorder.Port();
    clerk.UserName = "clerk";
    clerk.Password = "pw1";
    ASSERT_TRUE(LogIn(clerk));
    // Deleting fails for the clerk, and the recorder's permission texts are left on that device.
    EXPECT_FALSE(clerk.DeleteUserImpl("admin"));
    EXPECT_EQ(Messages(clerk), (Texts{"Permission denied", "没有权限", "沒有權限"}));
}

} // namespace
