/*
 * Serves one device's online-user list to a grid by reading the device's own list in place. Lock
 * and Unlock take and release that device's mutex, RowCount is the list's size, and Cell maps each
 * column to one text field of that row's user.
 */
#include <app/pages/OnlineUserModel.h>

#include <app/device/Device.h>

OnlineUserModel::OnlineUserModel() : GridModelBase({150, 150, 180, 150}) {}

void OnlineUserModel::Lock()
{
    if (mDevice)
        mDevice->OnlineUserMutex.lock();
}

void OnlineUserModel::Unlock()
{
    if (mDevice)
        mDevice->OnlineUserMutex.unlock();
}

int OnlineUserModel::RowCount() const
{
    return mDevice ? mDevice->OnlineUsers.Size() : 0;
}

JVariant OnlineUserModel::Cell(int row, int column) const
{
    // Reads the device's list directly with no bound check, so a device must be set, the lock held
    // and row below RowCount.
    const OnlineUserItem& user = mDevice->OnlineUsers[row];
    switch (Column(column)) {
    case UserName:
        return user.UserName.Data();
    case Address:
        return user.Ipaddr.Data();
    case LoginTime:
        return user.LoginTime.Data();
    case Version:
        return user.Version.Data();
    case Count:
        break;
    }
    return {};
}
