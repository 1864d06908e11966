#pragma once

#include <app/pages/UserListModel.h>
#include <app/pages/settings/SettingPageBase.h>

class EditUserWindow;
class JGridList;

// The device's accounts: a list with five rights each, reloaded, added,
// edited in the user editor and deleted. An administrator account (the
// first permission entry) is never deleted from here.
class UserSettingPage : public SettingPageBase
{
public:
    static constexpr int PageHeight = 480;

    explicit UserSettingPage(JWidget* parent);
    ~UserSettingPage() override;

    void OnAddUserButtonClicked(JButton* button);
    void OnEditUserButtonClicked(JButton* button);
    void OnDeleteUserButtonClicked(JButton* button);

    enum Slot
    {
        Reload,
        AddUser,
        EditUser,
        DeleteUser,
    };

    JGridList* UserList() const { return mUserList; }
    UserListModel& Model() { return mModel; }
    EditUserWindow* Editor() const { return mEditor; }

protected:
    void Fill(Device& device) override;
    void Clear() override;
    std::optional<SettingJob> ReadJob() override;

private:
    // The selected account; null for none.
    const UserListData::UserData* SelectedUser() const;
    void RunEditor(const UserListData::UserData* user);

    UserListModel mModel;
    JGridList* mUserList = nullptr;
    EditUserWindow* mEditor = nullptr;
};
