/*
 * Tests the user settings page and its editor window, and tests UserListModel on its own. Rows are
 * selected by sending a mouse press and release at computed list coordinates, and buttons are
 * pressed by emitting mClicked. The editor is driven through WithEditor, which queues the test's
 * actions with JSignalSlot::Push before clicking the page button that opens it; the actions run
 * while the editor is showing. Accounts are built as JSON by Account and written into the recorder
 * fixture's users file. Results are read back from the recorder's operations, its last request
 * bodies, the stored users file, the model and the tip.
 */
#include "SettingPageSession.h"

#include <app/common/Language.h>
#include <app/pages/UserListModel.h>
#include <app/pages/settings/EditUserWindow.h>
#include <app/pages/settings/UserSettingPage.h>

#include <corekit/JSignalSlot.h>
#include <viewkit/JButton.h>
#include <viewkit/JCheckBox.h>
#include <viewkit/JEvent.h>
#include <viewkit/JGridList.h>
#include <viewkit/JTextBox.h>

#include <cstdio>
#include <string>

namespace {

using nlohmann::json;
using Page = UserSettingPage;

// Builds an account in the recorder's users-file shape: 64 channel flags all zero, a 32-character
// password, the given Permission list and the name.
json Account(const std::string& name, std::vector<int> permission)
{
    return {{"ChannelsPermission", std::vector<int>(64, 0)},
            {"Password", std::string(32, 'A')},
            {"Permission", permission},
            {"UserName", name}};
}

// Gives the expected stored password by running "printf %s 'text' | md5sum" through popen and
// uppercasing the first 32 characters of its output; if popen fails or prints nothing, the result
// is empty.
std::string Md5Sum(const std::string& text)
{
    std::string command = "printf %s '" + text + "' | md5sum";
    std::string digest;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[64] = {};
        if (std::fgets(buffer, sizeof buffer, pipe))
            digest.assign(buffer, 32);
        pclose(pipe);
    }
    // Uppercased because the stored digest is compared in that case.
    for (char& c : digest)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return digest;
}

class UserSettingPageTest : public SettingPageSession
{
protected:
    Page* UserPage() const { return Find<Page>(); }
    EditUserWindow* Editor() const { return UserPage()->Editor(); }

    // Once the list holds the row: the recorder's accounts may still be on
    // their way, and a list that grows clears its selection.
    void SelectRow(int row) const
    {
        // Waits for the row to exist before clicking, since a press on a row not yet listed
        // selects nothing and a later growth would clear the selection.
        ASSERT_TRUE(PumpUntil([&] { return UserPage()->Model().RowCount() > row; }));
        // The press and release land at x 50 and y = 1 + 30 + 25 * row + 12; for example, row 0
        // gives 43 and row 3 gives 118.
        JMouseEvent press(JEvent::MousePress, {50, 1 + 30 + 25 * row + 12}, 0, JMouseButtonLeft);
        UserPage()->UserList()->Event(&press);
        JMouseEvent release(JEvent::MouseRelease, {50, 1 + 30 + 25 * row + 12}, 0, JMouseButtonLeft);
        UserPage()->UserList()->Event(&release);
    }
    void Click(JButton* button) const { button->mClicked(button); }
    // Clicks a page button whose editor opens; the action runs inside it, and
    // an editor still open afterwards is cancelled. Whether it was open.
    bool WithEditor(int slot, const std::function<void(EditUserWindow*)>& action)
    {
        // The flag is shared between this call and the queued function, so the value set inside
        // the editor is the one returned after the click.
        auto open = std::make_shared<bool>(false);
        EditUserWindow* editor = Editor();
        // Queued before the click, so it runs once the editor is showing; Visible(false) is read
        // as whether the editor is still up, and Quit closes an editor the action left open so
        // that the click returns.
        JSignalSlot::Push([editor, action, open] {
            action(editor);
            *open = editor->Visible(false);
            if (*open)
                editor->Quit();
        });
        Click(UserPage()->ButtonAt(slot));
        return *open;
    }
    // A null name leaves the name box as it is; the password and confirmation are always set, even
    // to empty text.
    static void Type(EditUserWindow* editor, const char* name, const char* password, const char* confirmation)
    {
        if (name)
            editor->NameBox()->SetText(name);
        editor->PasswordBox()->SetText(password);
        editor->ConfirmationBox()->SetText(confirmation);
    }
    static json StoredUser(const Recorder& recorder, const std::string& name)
    {
        // An unreadable users file counts as an empty object; the first account with a matching
        // name is returned, or a null json when there is none.
        const json users = recorder.Fixture().Read(RecorderFixture::UsersFile).value_or(json::object());
        for (const json& user : users.value("UserList", json::array())) {
            if (user.value("UserName", "") == name)
                return user;
        }
        return json();
    }
};

TEST(UserListModelTest, RightsShowYesOrNoInTheLanguage)
{
    Language::Instance()->SetLanguage(Language::English);
    UserListData users;
    // Six flags per account; only flags 1 to 5 are shown, so boss's single 1 in flag 0 shows five
    // "No"s, and clerk's {0,1,0,1,0,1} shows Yes, No, Yes, No, Yes.
    for (const json& account : {Account("boss", {1, 0, 0, 0, 0, 0}), Account("clerk", {0, 1, 0, 1, 0, 1})}) {
        users.emplace_back();
        ASSERT_TRUE(users.back().Read(account));
    }
    UserListModel model;
    model.SetUsers(users);
    ASSERT_EQ(model.RowCount(), 2);
    // Column 0 is the name, and columns 1 to 5 are the shown rights.
    ASSERT_EQ(model.ColumnCount(), 6);
    struct Case
    {
        int language;
        std::vector<std::string> boss;
        std::vector<std::string> clerk;
    };
    const Case cases[] = {
        {Language::English,
         {"boss", "No", "No", "No", "No", "No"},
         {"clerk", "Yes", "No", "Yes", "No", "Yes"}},
        {Language::SimplifiedChinese,
         {"boss", "否", "否", "否", "否", "否"},
         {"clerk", "是", "否", "是", "否", "是"}},
    };
    for (const Case& c : cases) {
        Language::Instance()->SetLanguage(c.language);
        // Runs the queued slot calls, so the language change reaches the model before its cells
        // are read.
        JSignalSlot::ExecAll();
        for (int column = 0; column < 6; ++column) {
            SCOPED_TRACE(column);
            EXPECT_EQ(model.RowData(0, column).ToString().StdString(), c.boss[size_t(column)]);
            EXPECT_EQ(model.RowData(1, column).ToString().StdString(), c.clerk[size_t(column)]);
        }
    }
    // English is restored so that the tests after this one see the same language.
    Language::Instance()->SetLanguage(Language::English);
}

TEST_F(UserSettingPageTest, SelectAllChecksEveryBoxUnlessAllAreChecked)
{
    AddRecorder("A");
    EditUserWindow* editor = Editor();
    // With rights 0 to 3 checked but box 4 not, not all are checked, so the first Select All
    // checks every box and the second clears them; the channels start all clear, so they go on,
    // then off.
    for (int index = 0; index < 4; ++index)
        editor->RightBox(index)->SetChecked(true);
    struct Press
    {
        JButton* button;
        JCheckBox* first;
        JCheckBox* last;
        bool checked;
    };
    const Press presses[] = {
        {editor->SelectAllRightsButton(), editor->RightBox(0), editor->RightBox(4), true},
        {editor->SelectAllRightsButton(), editor->RightBox(0), editor->RightBox(4), false},
        {editor->SelectAllChannelsButton(), editor->ChannelBox(0), editor->ChannelBox(63), true},
        {editor->SelectAllChannelsButton(), editor->ChannelBox(0), editor->ChannelBox(63), false},
    };
    for (const Press& press : presses) {
        Click(press.button);
        EXPECT_EQ(press.first->Checked(), press.checked);
        EXPECT_EQ(press.last->Checked(), press.checked);
    }
    // Channel boxes are labelled with their index plus one in two digits, so box 8 reads "09" and
    // begins the second row at top 40.
    EXPECT_EQ(editor->ChannelBox(8)->Text().StdString(), "09");
    EXPECT_EQ(editor->ChannelBox(8)->Geometry().top, 40);
    // Eight to a row, every one inside the panel: channel 8 of each row too.
    for (int channel = 0; channel < MaxChannels; ++channel) {
        // Every channel box's right edge must lie within its parent's width.
        const JRect box = editor->ChannelBox(channel)->Geometry();
        EXPECT_LE(box.right, editor->ChannelBox(channel)->ParentWidget()->Width()) << "channel " << channel + 1;
    }
}

TEST_F(UserSettingPageTest, ANewUserIsStoredWithTheDigestOfItsPassword)
{
    Recorder& recorder = AddRecorder("A");
    const bool open = WithEditor(Page::AddUser, [](EditUserWindow* editor) {
        Type(editor, "clerk", "pa55word", "pa55word");
        editor->RightBox(0)->SetChecked(true);
        editor->RightBox(2)->SetChecked(true);
        editor->ChannelBox(0)->SetChecked(true);
        editor->ChannelBox(63)->SetChecked(true);
        editor->SaveButton()->mClicked(editor->SaveButton());
    });
    EXPECT_FALSE(open);
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    const json stored = StoredUser(recorder, "clerk");
    EXPECT_EQ(stored["Password"], Md5Sum("pa55word"));
    // Right boxes 0 and 2 are stored as Permission[1] and [3]; Permission[0] stays 0 for a new
    // account, giving {0,1,0,1,0,0}.
    EXPECT_EQ(stored["Permission"], json({0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(stored["ChannelsPermission"][0], 1);
    EXPECT_EQ(stored["ChannelsPermission"][1], 0);
    EXPECT_EQ(stored["ChannelsPermission"][63], 1);
    // The fixture's own account plus clerk makes two rows; saving leaves no row selected.
    EXPECT_EQ(UserPage()->Model().RowCount(), 2);
    EXPECT_EQ(UserPage()->UserList()->SelectedRow(), -1);
}

// Each right and each line has a box of its own, both ways: in rounds, an
// account's flags (one bit of each box's number) show in the editor, and the
// flags turned over are what its save sends. Two boxes swapped, or one read
// into another, differ in some round.
TEST_F(UserSettingPageTest, EachRightAndLineIsItsOwnBoxBothWays)
{
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        ChangeSetting(fixture, RecorderFixture::UsersFile, [](json& users) {
            users["UserList"].push_back(Account("clerk", {0, 0, 0, 0, 0, 0}));
        });
    });
    // In round r, each box's flag is bit r of its index, so any two boxes differ in at least one
    // round, and a swap or a misread shows up there.
    const auto bit = [](int code, int round) { return (code >> round) & 1; };
    // Rounds run while 1 << round is below MaxChannels, which is enough bits to number every line.
    for (int round = 0; (1 << round) < MaxChannels; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Rights start with a 0 for Permission[0], which has no box; right box i is Permission[i +
        // 1].
        json rights = {0}, lines = json::array();
        for (int right = 0; right < EditUserWindow::RightCount; ++right)
            rights.push_back(bit(right, round));
        for (int line = 0; line < MaxChannels; ++line)
            lines.push_back(bit(line, round));
        ChangeSetting(recorder.Fixture(), RecorderFixture::UsersFile, [&](json& users) {
            users["UserList"][1]["Permission"] = rights;
            users["UserList"][1]["ChannelsPermission"] = lines;
        });
        // Reloading picks up the rewritten file; row 1 is clerk, behind the fixture's own account.
        Click(UserPage()->ButtonAt(Page::Reload));
        SelectRow(1);
        const bool open = WithEditor(Page::EditUser, [&](EditUserWindow* editor) {
            for (int right = 0; right < EditUserWindow::RightCount; ++right) {
                EXPECT_EQ(editor->RightBox(right)->Checked(), bool(bit(right, round))) << "right " << right;
                editor->RightBox(right)->SetChecked(!bit(right, round));
            }
            for (int line = 0; line < MaxChannels; ++line) {
                EXPECT_EQ(editor->ChannelBox(line)->Checked(), bool(bit(line, round))) << "line " << line;
                editor->ChannelBox(line)->SetChecked(!bit(line, round));
            }
            // Only a password and its confirmation are typed, because an edit with an empty
            // password is refused.
            Type(editor, nullptr, "pw", "pw");
            editor->SaveButton()->mClicked(editor->SaveButton());
        });
        EXPECT_FALSE(open);
        EXPECT_EQ(TakeTip(), "Operation succeeded");
        const json sent = recorder.LastBody("EditUser");
        // The expected body is every box turned over: rights from index 1 on, so Permission[0]
        // stays 0, and every line.
        for (size_t index = 1; index < rights.size(); ++index)
            rights[index] = 1 - rights[index].get<int>();
        for (json& line : lines)
            line = 1 - line.get<int>();
        EXPECT_EQ(sent["UserName"], "clerk");
        EXPECT_EQ(sent["Permission"], rights);
        EXPECT_EQ(sent["ChannelsPermission"], lines);
    }
}

// The administrator keeps its flag through an edit, and stays undeletable.
TEST_F(UserSettingPageTest, AnAdministratorIsNeitherDeletedNorDemoted)
{
    Recorder& recorder = AddRecorder("A");
    // Row 0 is the fixture's own account; pressing Delete on it sends nothing and shows no tip.
    SelectRow(0);
    ASSERT_EQ(UserPage()->UserList()->SelectedRow(), 0);
    Click(UserPage()->ButtonAt(Page::DeleteUser));
    EXPECT_TRUE(recorder.Operations().empty());
    EXPECT_EQ(TakeTip(), "");
    const bool open = WithEditor(Page::EditUser, [](EditUserWindow* editor) {
        // The rights, channels and Select All controls are disabled for this account, while the
        // password stays editable.
        EXPECT_FALSE(editor->RightBox(0)->Enabled());
        EXPECT_FALSE(editor->ChannelBox(10)->Enabled());
        EXPECT_FALSE(editor->SelectAllRightsButton()->Enabled());
        EXPECT_TRUE(editor->PasswordBox()->Enabled());
        Type(editor, nullptr, "n3w", "n3w");
        editor->SaveButton()->mClicked(editor->SaveButton());
    });
    EXPECT_FALSE(open);
    EXPECT_EQ(recorder.Operations(), (std::vector<std::string>{"EditUser", "GetUserList"}));
    // The edit still sends all six rights set.
    EXPECT_EQ(recorder.LastBody("EditUser")["Permission"], json({1, 1, 1, 1, 1, 1}));
    // After the save reloads the list, the row is selected again to show that Delete is still
    // refused.
    SelectRow(0);
    recorder.server.ClearRequests();
    Click(UserPage()->ButtonAt(Page::DeleteUser));
    EXPECT_TRUE(recorder.Operations().empty());
}

TEST_F(UserSettingPageTest, AnOrdinaryUserIsDeletedWithoutAQuestion)
{
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        ChangeSetting(fixture, RecorderFixture::UsersFile, [](json& users) {
            // Permission[0] is 0 here, so this account can be deleted.
            users["UserList"].push_back(Account("clerk", {0, 1, 1, 1, 1, 1}));
        });
    });
    SelectRow(1);
    Click(UserPage()->ButtonAt(Page::DeleteUser));
    EXPECT_EQ(TakeTip(), "Operation succeeded");
    // The deletion's body carries only the user name, and nothing asks before it is sent.
    EXPECT_EQ(recorder.LastBody("DeleteUser"), json({{"UserName", "clerk"}}));
    EXPECT_EQ(UserPage()->Model().RowCount(), 1);
    // Reading the list back leaves one row and no selection.
    EXPECT_EQ(UserPage()->UserList()->SelectedRow(), -1);
}

// A deletion the recorder refuses keeps the account in the list and on the
// recorder, and the tip says why.
TEST_F(UserSettingPageTest, ARefusedDeletionKeepsTheUser)
{
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        ChangeSetting(fixture, RecorderFixture::UsersFile, [](json& users) {
            users["UserList"].push_back(Account("clerk", {0, 1, 1, 1, 1, 1}));
        });
    });
    // The refusal is set before the row is selected, and requests are cleared after it, so only
    // the deletion is counted.
    recorder.server.Refuse("DeleteUser", {"Account in use", "账户正在使用", "帳戶正在使用"});
    SelectRow(1);
    recorder.server.ClearRequests();
    Click(UserPage()->ButtonAt(Page::DeleteUser));
    EXPECT_EQ(TakeTip(), "Account in use");
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{"DeleteUser"});
    ASSERT_EQ(UserPage()->Model().RowCount(), 2);
    EXPECT_EQ(UserPage()->Model().User(1)->UserName.StdString(), "clerk");
    // The refused deletion leaves clerk both in the model and in the recorder's file.
    EXPECT_EQ((*recorder.Fixture().Read(RecorderFixture::UsersFile))["UserList"].size(), 2u);
}

// An empty name and the password rule are refused with a tip naming what
// is missing, send nothing and keep the editor open with its entries.
TEST_F(UserSettingPageTest, RefusedEntriesSayWhyAndKeepTheEditorOpen)
{
    Recorder& recorder = AddRecorder("A");
    struct Case
    {
        int slot;
        const char* name;
        const char* password;
        const char* confirmation;
        std::vector<std::string> sent;
        const char* tip;
    };
    const Case cases[] = {
        {Page::AddUser, "", "one", "one", {}, "Enter the user name"},
        {Page::EditUser, "", "one", "one", {}, "Enter the user name"},
        {Page::AddUser, "guest", "one", "two", {}, "The password and its confirmation differ"},
        {Page::EditUser, nullptr, "", "", {}, "Enter the password and confirm it"},
        {Page::EditUser, nullptr, "one", "", {}, "Enter the password and confirm it"},
        {Page::EditUser, nullptr, "", "one", {}, "Enter the password and confirm it"},
        {Page::EditUser, nullptr, "one", "two", {}, "The password and its confirmation differ"},
        // The administrator's choice: an account without a password.
        {Page::AddUser, "guest", "", "", {"CreateUser", "GetUserList"}, "Operation succeeded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " " << (c.name ? c.name : "-") << " " << c.password << "/"
                                        << c.confirmation);
        recorder.server.ClearRequests();
        // Row 0 is selected before every case, so Edit always has an account to open.
        SelectRow(0);
        std::string nameKept;
        // Inside the editor, the name is taken before Save and compared after it; an editor still
        // showing must also keep the password and confirmation exactly as typed.
        const bool open = WithEditor(c.slot, [&c, &nameKept](EditUserWindow* editor) {
            Type(editor, c.name, c.password, c.confirmation);
            const std::string name = editor->NameBox()->Text().StdString();
            editor->SaveButton()->mClicked(editor->SaveButton());
            if (editor->Visible(false)) {
                EXPECT_EQ(editor->PasswordBox()->Text().StdString(), c.password);
                EXPECT_EQ(editor->ConfirmationBox()->Text().StdString(), c.confirmation);
                nameKept = editor->NameBox()->Text().StdString() == name ? "kept" : "changed";
            }
        });
        // The editor is expected to stay open exactly when nothing was sent; the last case, an
        // empty password on a new account, saves and closes it.
        EXPECT_EQ(open, c.sent.empty());
        if (open) {
            EXPECT_EQ(nameKept, "kept");
        }
        EXPECT_EQ(recorder.Operations(), c.sent);
        EXPECT_EQ(TakeTip(), c.tip);
    }
}

// A refused write keeps what was typed; a write that went through closes
// the editor even when the list cannot be read back.
TEST_F(UserSettingPageTest, OnlyARefusedWriteKeepsTheEditorOpen)
{
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        ChangeSetting(fixture, RecorderFixture::UsersFile, [](json& users) {
            // Fifteen accounts are added to the fixture's one, sixteen in all; the seventeenth's
            // CreateUser is refused with "User list is full".
            for (int index = 1; index < 16; ++index)
                users["UserList"].push_back(Account("user" + std::to_string(index), {0, 0, 0, 0, 0, 0}));
        });
    });
    const bool full = WithEditor(Page::AddUser, [](EditUserWindow* editor) {
        Type(editor, "seventeenth", "pw", "pw");
        editor->RightBox(1)->SetChecked(true);
        editor->ChannelBox(5)->SetChecked(true);
        editor->SaveButton()->mClicked(editor->SaveButton());
        // After that refusal, the editor still holds the typed name and checked boxes.
        EXPECT_EQ(editor->NameBox()->Text().StdString(), "seventeenth");
        EXPECT_TRUE(editor->RightBox(1)->Checked());
        EXPECT_TRUE(editor->ChannelBox(5)->Checked());
    });
    EXPECT_TRUE(full);
    EXPECT_EQ(TakeTip(), "User list is full");
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{"CreateUser"});

    recorder.server.ClearRequests();
    // The write itself goes through but reading the list back is refused; the editor must close
    // anyway and show that refusal.
    recorder.server.Refuse("GetUserList", {"Busy", "忙", "忙"});
    // Row 3 is one of the added accounts.
    SelectRow(3);
    const bool open = WithEditor(Page::EditUser, [](EditUserWindow* editor) {
        Type(editor, nullptr, "pw", "pw");
        editor->SaveButton()->mClicked(editor->SaveButton());
    });
    EXPECT_FALSE(open);
    EXPECT_EQ(TakeTip(), "Busy");
    EXPECT_EQ(recorder.Operations(), (std::vector<std::string>{"EditUser", "GetUserList"}));
}

// An edit the recorder refuses keeps the editor open with the operator's
// entries; the account stays as it was, on the recorder and in the list.
TEST_F(UserSettingPageTest, ARefusedEditKeepsTheAccountAsItWas)
{
    Recorder& recorder = AddRecorder("A", Online, [](const RecorderFixture& fixture) {
        ChangeSetting(fixture, RecorderFixture::UsersFile, [](json& users) {
            users["UserList"].push_back(Account("clerk", {0, 1, 0, 0, 0, 0}));
        });
    });
    // A snapshot of clerk is taken before the refused edit, to compare the file against
    // afterwards.
    const json stored = StoredUser(recorder, "clerk");
    recorder.server.Refuse("EditUser", {"Account in use", "账户正在使用", "帳戶正在使用"});
    SelectRow(1);
    recorder.server.ClearRequests();
    const bool open = WithEditor(Page::EditUser, [](EditUserWindow* editor) {
        Type(editor, nullptr, "pw", "pw");
        editor->RightBox(0)->SetChecked(false);
        editor->RightBox(4)->SetChecked(true);
        editor->ChannelBox(7)->SetChecked(true);
        editor->SaveButton()->mClicked(editor->SaveButton());
        // The operator's changes stay checked in the editor after the refusal.
        EXPECT_FALSE(editor->RightBox(0)->Checked());
        EXPECT_TRUE(editor->RightBox(4)->Checked());
        EXPECT_TRUE(editor->ChannelBox(7)->Checked());
    });
    EXPECT_TRUE(open);
    EXPECT_EQ(TakeTip(), "Account in use");
    EXPECT_EQ(recorder.Operations(), std::vector<std::string>{"EditUser"});
    EXPECT_EQ(StoredUser(recorder, "clerk"), stored);
    ASSERT_EQ(UserPage()->Model().RowCount(), 2);
    const UserListData::UserData* shown = UserPage()->Model().User(1);
    ASSERT_NE(shown, nullptr);
    // The model keeps the old flags: right box 0 is Permission[1], still 1, box 4 is
    // Permission[5], still 0, and channel 7 is still clear.
    EXPECT_EQ(shown->Permission[1], 1);
    EXPECT_EQ(shown->Permission[5], 0);
    EXPECT_EQ(shown->ChannelsPermission[7], 0);
}

// Edit or Delete with no user selected says what to choose and sends
// nothing.
TEST_F(UserSettingPageTest, EditOrDeleteWithNoUserSelectedSaysWhatToChoose)
{
    Recorder& recorder = AddRecorder("A");
    // A freshly added recorder's list starts with no row selected.
    ASSERT_EQ(UserPage()->UserList()->SelectedRow(), -1);
    const struct
    {
        int slot;
        const char* tip;
    } cases[] = {
        {Page::EditUser, "Select the user to edit first"},
        {Page::DeleteUser, "Select the user to delete first"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        Click(UserPage()->ButtonAt(c.slot));
        EXPECT_EQ(TakeTip(), c.tip);
        EXPECT_TRUE(recorder.Operations().empty());
    }
}

TEST_F(UserSettingPageTest, OffLineTheListIsEmptyAndTheButtonsDisabled)
{
    Recorder& recorder = AddRecorder("A");
    // While online, the list shows the fixture's one account.
    ASSERT_EQ(UserPage()->Model().RowCount(), 1);
    LogOut(recorder);
    Settle();
    // After logging out, the list is emptied and all four user buttons are disabled.
    EXPECT_EQ(UserPage()->Model().RowCount(), 0);
    for (int slot : {Page::Reload, Page::AddUser, Page::EditUser, Page::DeleteUser}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(UserPage()->ButtonAt(slot)->Enabled());
    }
}

} // namespace
