/*
 * Shows the device's accounts in a grid backed by a UserListModel, with four buttons in a row
 * below it. Fill copies the device's user list into the model and Clear empties the model; both
 * then redraw the grid. Reload goes through the base's Update flow. Add and Edit open the editor
 * window on the device shown. Delete runs a delete followed by a fresh list read. After a
 * successful add, edit or delete, Show refills the page from the device's records.
 */
#include <app/pages/settings/UserSettingPage.h>

#include <app/common/Language.h>
#include <app/device/Device.h>
#include <app/pages/settings/EditUserWindow.h>
#include <app/pages/settings/SettingJob.h>
#include <app/shell/Skin.h>
#include <app/shell/TipWindow.h>

#include <viewkit/JButton.h>
#include <viewkit/JGridList.h>

namespace {

JVector<SettingPageBase::Row> UserRows()
{
    using Page = UserSettingPage;
    using Base = SettingPageBase;
    // Each button is 120 pixels wide, with a 10 pixel gap before the next one.
    return {
        {.kind = Base::Button, .name = "UpdateButton", .rect = {80, 420, 199, 454}, .slot = Page::Reload},
        {.kind = Base::Button, .name = "AddUserButton", .rect = {210, 420, 329, 454}, .slot = Page::AddUser},
        {.kind = Base::Button,
         .name = "EditUserButton",
         .rect = {340, 420, 459, 454},
         .slot = Page::EditUser},
        {.kind = Base::Button,
         .name = "DeleteUserButton",
         .rect = {470, 420, 589, 454},
         .slot = Page::DeleteUser},
    };
}

} // namespace

UserSettingPage::UserSettingPage(JWidget* parent)
    : SettingPageBase(parent, "UserSettingPage", PageHeight, WithoutUpdateAndSave)
{
    // The grid is created by hand rather than from a row, so the base gives it no slot and no
    // enabling rule.
    mUserList = new JGridList(this);
    mUserList->mName = "UserGridList";
    mUserList->SetGeometry({20, 50, 649, 405});
    mUserList->SetBorder(Skin::ThinBorder);
    mUserList->SetModel(&mModel);
    AddRows(UserRows());
    ShowsLoginReads({Device::LoginRead::UserList, Device::LoginRead::OnlineUserList});
    mEditor = new EditUserWindow(this);
    // This page is built without the base's own buttons, so its Reload button forwards to the
    // base's Update handler.
    ButtonAt(Reload)->mClicked.Connect([this](JButton* button) { OnUpdateButtonClicked(button); });
    ButtonAt(AddUser)->mClicked.Connect(this, &UserSettingPage::OnAddUserButtonClicked);
    ButtonAt(EditUser)->mClicked.Connect(this, &UserSettingPage::OnEditUserButtonClicked);
    ButtonAt(DeleteUser)->mClicked.Connect(this, &UserSettingPage::OnDeleteUserButtonClicked);
}

UserSettingPage::~UserSettingPage()
{
    // Detaches the model first, so the grid no longer points at mModel, which is destroyed
    // together with this page.
    mUserList->SetModel(nullptr);
}

void UserSettingPage::Fill(Device& device)
{
    mModel.SetUsers(device.UserListCopy());
    mUserList->UpdateModel();
}

void UserSettingPage::Clear()
{
    mModel.Clear();
    mUserList->UpdateModel();
}

std::optional<SettingJob> UserSettingPage::ReadJob()
{
    return SettingJob().Then(&Device::GetUserListImpl);
}

const UserListData::UserData* UserSettingPage::SelectedUser() const
{
    return mModel.User(mUserList->SelectedRow());
}

void UserSettingPage::OnAddUserButtonClicked(JButton*)
{
    if (Online())
        RunEditor(nullptr);
}

void UserSettingPage::OnEditUserButtonClicked(JButton*)
{
    if (!Online())
        return;
    if (const UserListData::UserData* user = SelectedUser())
        RunEditor(user);
    else
        TipWindow::Show(this, false, Language::Instance()->TranslateWord("ChooseAUserToEdit"));
}

void UserSettingPage::RunEditor(const UserListData::UserData* user)
{
    // The editor works on its own copy: the list may be refilled meanwhile.
    if (mEditor->Exec(CurrentDevice(), user))
        Show();
}

void UserSettingPage::OnDeleteUserButtonClicked(JButton*)
{
    if (!Online())
        return;
    const UserListData::UserData* user = SelectedUser();
    if (!user) {
        TipWindow::Show(this, false, Language::Instance()->TranslateWord("ChooseAUserToDelete"));
        return;
    }
    // An administrator account is skipped without any tip.
    if (user->IsAdministrator())
        return;
    // The name is copied out before the job runs, because the list the pointer refers to may be
    // refilled.
    const JString name = user->UserName;
    SettingJob job;
    job.Then([name](Device& device) { return device.DeleteUserImpl(name); }).Then(&Device::GetUserListImpl);
    if (RunJob(job, true))
        Show();
}
