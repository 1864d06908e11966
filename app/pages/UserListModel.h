#pragma once

#include <app/device/UserListData.h>
#include <app/pages/GridModelBase.h>

#include <vector>

// A device's accounts with five of their rights, from a copy of its user
// list that the users page takes on the UI thread. The administrator flag
// (Permission entry 0) is not shown.
class UserListModel : public GridModelBase
{
public:
    enum Column
    {
        UserName,
        Permission1,
        Permission2,
        Permission3,
        Permission4,
        Permission5,
        Count
    };

    UserListModel();
    ~UserListModel() override;

    int RowCount() const override { return int(mUsers.size()); }

    void SetUsers(const UserListData& users);
    void Clear();
    // Null for a row outside the list.
    const UserListData::UserData* User(int row) const;

    void OnLanguageChanged();

protected:
    JVariant Cell(int row, int column) const override;

private:
    std::vector<UserListData::UserData> mUsers;
    JString mYes;
    JString mNo;
};
