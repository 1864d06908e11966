#include <app/pages/UserListModel.h>

#include <app/common/Language.h>

// The rights' columns grow to their headers (the English ones are the
// widest); at these widths all six columns, headers whole, fit the grid of
// the settings page in every language.
UserListModel::UserListModel() : GridModelBase({110, 80, 80, 80, 80, 80})
{
    Language::Instance()->Changed.Connect(this, &UserListModel::OnLanguageChanged);
    OnLanguageChanged();
}

UserListModel::~UserListModel() = default;

void UserListModel::SetUsers(const UserListData& users)
{
    mUsers.assign(users.begin(), users.end());
}

void UserListModel::Clear()
{
    mUsers.clear();
}

const UserListData::UserData* UserListModel::User(int row) const
{
    return row >= 0 && row < RowCount() ? &mUsers[size_t(row)] : nullptr;
}

void UserListModel::OnLanguageChanged()
{
    const Language* language = Language::Instance();
    mYes = language->TranslateWord("Yes");
    mNo = language->TranslateWord("No");
}

JVariant UserListModel::Cell(int row, int column) const
{
    const UserListData::UserData& user = mUsers[size_t(row)];
    if (column == UserName)
        return JVariant(user.UserName.Data());
    return JVariant((user.Permission[column] != 0 ? mYes : mNo).Data());
}
