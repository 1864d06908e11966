/*
 * Gives the device's shared members their locked accessors: records readers copy go through
 * RecordMutex, the status record through Status.Mutex, and online users and operation messages
 * through their own mutexes. Each method that also emits a signal lets go of its lock before
 * emitting, so a listener may take the same mutex again.
 */
#include <app/device/Device.h>

Device::Device(const JString& folder, const JString& id) : Folder(folder), ID(id) {}

Device::~Device() = default;

ChannelSettingData Device::ChannelSettingCopy(int channel) const
{
    // Only MaxChannels is checked here, not Channels: an index of -1 or MaxChannels gets a
    // default-constructed record instead of reading past the array.
    if (channel < 0 || channel >= MaxChannels)
        return {};
    return CopyRecord(ChannelSettings[channel]);
}

void Device::SetName(const JString& name)
{
    // The two locks are taken one after the other and never nested, as the header's rule for
    // RecordMutex requires.
    StoreRecord(Name, name);
    std::lock_guard lock(Status.Mutex);
    Status.DeviceName = name;
}

Device::ClockReading Device::ClockCopy() const
{
    std::lock_guard lock(RecordMutex);
    return {DeviceTime, LocalTime, ClockDeviation};
}

Device::StatusTexts Device::StatusTextsCopy() const
{
    std::lock_guard lock(Status.Mutex);
    return {Status.StorageCapacity, Status.StorageFree, Status.IPaddress};
}

Device::LoginAccess Device::LoginAccessCopy() const
{
    std::lock_guard lock(RecordMutex);
    return {UserName, UserList, Channels};
}

Device::LoginSettings Device::LoginSettingsCopy() const
{
    std::lock_guard lock(RecordMutex);
    return {Name, Address, Port, UserName, Password, AutoLogin, SavePassword};
}

void Device::SetLoginSettings(const LoginSettings& settings)
{
    {
        std::lock_guard lock(RecordMutex);
        Name = settings.Name;
        Address = settings.Address;
        Port = settings.Port;
        UserName = settings.UserName;
        Password = settings.Password;
        AutoLogin = settings.AutoLogin;
        SavePassword = settings.SavePassword;
    }
    std::lock_guard lock(Status.Mutex);
    Status.DeviceName = settings.Name;
}

bool Device::LoginAccess::MaySeeChannel(int channel) const
{
    // There is no grant when the login's account has no entry or the channel lies outside
    // 0..Channels-1; the bounds are checked before the account's own grant is asked.
    const UserListData::UserData* user = UserList.Find(UserName);
    return user != nullptr && channel >= 0 && channel < Channels && user->MaySeeChannel(channel);
}

void Device::SetConnectState(DeviceConnectState state)
{
    // exchange returns the previous state, so setting Connecting twice in a row emits only once.
    if (ConnectState.exchange(state) == state)
        return;
    ConnectStateChanged(this);
}

void Device::ClearStatusData()
{
    {
        std::lock_guard lock(Status.Mutex);
        for (auto& channel : Status.ChannelStatus)
            channel.State = -1;
    }
    // Emitted after the lock is released, so a listener that reads Status can take Status.Mutex
    // without deadlocking.
    ChannelStatusChanged(this);
}

void Device::ClearOnlineUserData()
{
    {
        std::lock_guard lock(OnlineUserMutex);
        OnlineUsers.Clear();
    }
    OnlineUsersChanged(this);
}

JList<JString> Device::OperationMessages() const
{
    std::lock_guard lock(OperationMessageMutex);
    return OperationMessageList;
}

void Device::SetOperationMessages(const JList<JString>& messages)
{
    std::lock_guard lock(OperationMessageMutex);
    OperationMessageList = messages;
}

void Device::ClearOperationMessages()
{
    std::lock_guard lock(OperationMessageMutex);
    OperationMessageList.Clear();
}
