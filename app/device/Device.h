#pragma once

#include <app/device/BaseSettingData.h>
#include <app/device/ChannelSettingData.h>
#include <app/device/DeviceConnectState.h>
#include <app/device/DeviceStatusData.h>
#include <app/device/FirmwareVersionInfo.h>
#include <app/device/FoundDeviceInfo.h>
#include <app/device/KeyControlSettingData.h>
#include <app/device/MaxChannels.h>
#include <app/device/NetworkSettingData.h>
#include <app/device/NtpSettingData.h>
#include <app/device/OnlineUserItem.h>
#include <app/device/QueryParam.h>
#include <app/device/RecordData.h>
#include <app/device/RecordTimingSettingData.h>
#include <app/device/ScheduledRestartSettingData.h>
#include <app/device/UserListData.h>

#include <corekit/JList.h>
#include <corekit/JSignal.h>
#include <corekit/JString.h>
#include <corekit/JVector.h>

#include <atomic>
#include <cstdint>
#include <mutex>

// One networked call recorder: who it is, how to reach it, what it is doing,
// how it is configured, who uses it and what went wrong last. The virtual
// operations are the device API as the rest of the program sees it; each is
// synchronous, returns success, and is called with Mutex held for the whole
// call (the operations never take it themselves).
//
// Locks, never nested except as stated: Mutex is held by every caller of an
// operation and by the connection thread for whole connecting passes, and
// guards the identity and login members; Status.Mutex guards Status;
// OperationMessageMutex and OnlineUserMutex guard their one member each and
// may be taken while Mutex is held. ConnectState is read without a lock.
//
// NOTE: the window side never takes Mutex. The records that the client
// rewrites after its requests (Version, the settings records, UserList,
// PlayBackFiles, LatestFirmware, the clock members, LoginMessages,
// DropReason, and the client's token and base URL), and Name, UserName,
// Channels and the members of LoginSettings, which the window side sets
// while the device's threads, the backup worker and the pages read them,
// are assigned under the short RecordMutex once the device is registered.
// Readers take copies through the *Copy accessors (LoginAccessCopy copies
// UserName and Channels with UserList); readers that hold Mutex may read the
// client's records in place.
// RecordMutex is taken after Mutex, never across a request or an emission and
// never together with a status mutex.
class Device
{
public:
    Device(const JString& folder, const JString& id);
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The URLs of a day's record index file, of a recording's audio file and
    // of a line's live audio; they send nothing.
    virtual void GetRecordIndexFileURL(const RecordDate& date, int channel, JString& url) const = 0;
    virtual void GetRecordAudioFileURL(const tm& startTime, int channel, JString& url) const = 0;
    virtual void GetAudioMonitorURL(int channel, JString& url) const = 0;
    // Starts logging in and returns at once; the device's connection thread
    // does the work. Called with Mutex held.
    virtual void LoginImpl() = 0;
    // Closes the status socket and clears the live data; nothing is sent to
    // the device. Called with Mutex held.
    virtual void LogoutImpl() = 0;
    // Clock: DeviceTime, LocalTime and ClockDeviation.
    [[nodiscard]] virtual bool GetDateTimeImpl() = 0;
    [[nodiscard]] virtual bool SetDateTimeImpl() = 0;
    [[nodiscard]] virtual bool SyncTimeImpl() = 0;
    // channel is 0-based everywhere.
    [[nodiscard]] virtual bool GetChannelVoltageImpl(int channel, int& voltage) = 0;
    [[nodiscard]] virtual bool GetBaseSettingImpl() = 0;
    [[nodiscard]] virtual bool SetBaseSettingImpl(const BaseSettingData& setting) = 0;
    [[nodiscard]] virtual bool GetNtpSettingImpl() = 0;
    [[nodiscard]] virtual bool SetNtpSettingImpl(const NtpSettingData& setting) = 0;
    [[nodiscard]] virtual bool GetChannelSettingImpl(int channel) = 0;
    [[nodiscard]] virtual bool SetChannelSettingImpl(int channel, const ChannelSettingData& setting) = 0;
    [[nodiscard]] virtual bool GetKeyControlSettingImpl() = 0;
    [[nodiscard]] virtual bool SetKeyControlSettingImpl(const KeyControlSettingData& setting) = 0;
    [[nodiscard]] virtual bool GetNetworkSettingImpl() = 0;
    [[nodiscard]] virtual bool SetNetworkSettingImpl(const NetworkSettingData& setting) = 0;
    [[nodiscard]] virtual bool GetRecordTimingSettingImpl() = 0;
    [[nodiscard]] virtual bool SetRecordTimingSettingImpl(const RecordTimingSettingData& setting) = 0;
    [[nodiscard]] virtual bool GetScheduledRestartSettingImpl() = 0;
    [[nodiscard]] virtual bool SetScheduledRestartSettingImpl(const ScheduledRestartSettingData& setting) = 0;
    [[nodiscard]] virtual bool GetUserListImpl() = 0;
    [[nodiscard]] virtual bool GetOnlineUserListImpl() = 0;
    [[nodiscard]] virtual bool AddUserImpl(const UserListData::UserData& user, const JString& password) = 0;
    [[nodiscard]] virtual bool EditUserImpl(const UserListData::UserData& user, const JString& password) = 0;
    [[nodiscard]] virtual bool DeleteUserImpl(const JString& userName) = 0;
    [[nodiscard]] virtual bool GetPlayBackFilesImpl() = 0;
    [[nodiscard]] virtual bool QueryRecordImpl(RecordData& data, const QueryParam& param) = 0;
    [[nodiscard]] virtual bool EditRecordNotesImpl(const tm& startTime, int channel, int index,
                                                   const JString& notes) = 0;
    [[nodiscard]] virtual bool DeleteRecordsImpl(const JVector<RecordDeleteItem>& items) = 0;
    [[nodiscard]] virtual bool GetLatestRecordInfoImpl(int channel, RecordItem& item) = 0;
    [[nodiscard]] virtual bool OnlineUpgradeImpl() = 0;
    [[nodiscard]] virtual bool ManualUpgradeImpl(const JString& path) = 0;
    [[nodiscard]] virtual bool GetRunningLogImpl(JString& log) = 0;
    [[nodiscard]] virtual bool DownloadRunningLogImpl(const JString& path) = 0;
    [[nodiscard]] virtual bool ClearRunningLogImpl() = 0;
    [[nodiscard]] virtual bool RebootImpl() = 0;
    [[nodiscard]] virtual bool GetEarliestRecordDateImpl(RecordDate& date) = 0;
    [[nodiscard]] virtual bool GetLatestRecordDateImpl(RecordDate& date) = 0;
    // days[d] for day d of the month (1-12) that holds recordings; days[0] stays false.
    [[nodiscard]] virtual bool GetRecordDaysImpl(int year, int month, bool days[32]) = 0;

    // Ends the device's own threads and requests for good: the connection
    // thread stops and is joined, the request in progress is aborted and every
    // later one refused, the status socket is closed. Called without Mutex;
    // the destructor does the same.
    virtual void Stop() = 0;
    // A window's job that holds Mutex lends the device its cancel flag (null
    // takes it back): while lent, the request in progress and every later
    // one end as soon as the flag is true, and the device stays usable.
    // Called with Mutex held.
    virtual void SetRequestCancel(const std::atomic<bool>* flag) = 0;
    // Any thread: a request waiting for the device looks at the flag at once.
    virtual void WakeRequest() = 0;

    // Copies who the device is and how to reach it from a discovery answer;
    // the name, the login data and the flags stay.
    void Import(const FoundDeviceInfo& info);
    // The device file "info.json" in Folder, written whole through a
    // temporary file (one save at a time), with a saved password sealed.
    // False without writing once the device was removed.
    [[nodiscard]] bool Save();
    // The registry removed the device: no save writes its folder again. Waits
    // for a save in progress.
    void MarkRemoved();
    // Every key of the file is required; members read before a failing key
    // keep their new values.
    [[nodiscard]] bool Load();

    // Emits ConnectStateChanged when the state changes.
    void SetConnectState(DeviceConnectState state);
    // Marks every channel as never reported, then emits ChannelStatusChanged.
    void ClearStatusData();
    // Empties OnlineUsers, then emits OnlineUsersChanged.
    void ClearOnlineUserData();

    // The account the application logs in with, the device's accounts and
    // its channel count: which lines that login may see.
    struct LoginAccess
    {
        JString UserName;
        UserListData UserList;
        int Channels = 0;

        // The login's first account entry grants the 0-based channel, and
        // the device has it; no entry grants nothing.
        bool MaySeeChannel(int channel) const;
    };

    // The name and how the application logs in, as the operator sets them.
    struct LoginSettings
    {
        JString Name;
        JString Address;
        int Port = 0;
        JString UserName;
        JString Password;
        bool AutoLogin = false;
        bool SavePassword = false;
    };

    // The reads of a login once the device has let it in and sent its first
    // status, in their order.
    enum class LoginRead : uint8_t
    {
        None,
        DeviceInfo,
        ChannelSettings,
        PlayBackFiles,
        BaseSetting,
        NtpSetting,
        KeyControlSetting,
        NetworkSetting,
        RecordTimingSetting,
        ScheduledRestartSetting,
        UserList,
        OnlineUserList,
        DateTime,
    };

    // The device clock as the last date-time read left it.
    struct ClockReading
    {
        JString DeviceTime;
        JString LocalTime;
        bool Deviation = false;
    };

    // Name, and the status record's copy of it.
    void SetName(const JString& name);

    // Copies taken under RecordMutex, for readers that do not hold Mutex.
    JString NameCopy() const { return CopyRecord(Name); }
    int ChannelsCopy() const { return CopyRecord(Channels); }
    JString VersionCopy() const { return CopyRecord(Version); }
    BaseSettingData BaseSettingsCopy() const { return CopyRecord(BaseSettings); }
    NtpSettingData NtpSettingsCopy() const { return CopyRecord(NtpSettings); }
    // A default record for a channel outside 0..63.
    ChannelSettingData ChannelSettingCopy(int channel) const;
    KeyControlSettingData KeyControlSettingsCopy() const { return CopyRecord(KeyControlSettings); }
    NetworkSettingData NetworkSettingsCopy() const { return CopyRecord(NetworkSettings); }
    RecordTimingSettingData RecordTimingSettingsCopy() const { return CopyRecord(RecordTimingSettings); }
    ScheduledRestartSettingData ScheduledRestartSettingsCopy() const
    {
        return CopyRecord(ScheduledRestartSettings);
    }
    UserListData UserListCopy() const { return CopyRecord(UserList); }
    JVector<JString> PlayBackFilesCopy() const { return CopyRecord(PlayBackFiles); }
    FirmwareVersionInfo LatestFirmwareCopy() const { return CopyRecord(LatestFirmware); }
    JList<JString> LoginMessagesCopy() const { return CopyRecord(LoginMessages); }
    JString DropReasonCopy() const { return CopyRecord(DropReason); }
    LoginRead FailedLoginReadCopy() const { return CopyRecord(FailedLoginRead); }
    ClockReading ClockCopy() const;
    LoginAccess LoginAccessCopy() const;
    LoginSettings LoginSettingsCopy() const;
    // Called with Mutex held: the connection thread reads these members
    // under it. The name goes into the status record too.
    void SetLoginSettings(const LoginSettings& settings);

    // The status record's storage and address texts.
    struct StatusTexts
    {
        JString StorageCapacity;
        JString StorageFree;
        JString IPaddress;
    };
    // A copy taken under Status.Mutex.
    StatusTexts StatusTextsCopy() const;

    // The texts of the last failed request, in the device's order.
    JList<JString> OperationMessages() const;
    void SetOperationMessages(const JList<JString>& messages);
    void ClearOperationMessages();

    std::mutex Mutex;
    JString Folder;
    JString ID;
    JString Name;
    JString Model;
    JString DisplayModel;
    JString Version;
    JString Address;
    JString UserName;
    JString Password;
    // The texts of the last refused login; written only by the connection thread.
    JList<JString> LoginMessages;
    // The read whose answer the client refused in the last login, when that
    // is what LoginMessages tell; None otherwise. Written with them.
    LoginRead FailedLoginRead = LoginRead::None;
    // Why the client ended a connection that the device kept open, and logs
    // in again: set once, when it first happens, until the operator logs in
    // or out (ConnectionDropped tells when). Empty for none.
    JString DropReason;
    mutable std::mutex OperationMessageMutex;
    JList<JString> OperationMessageList;
    int Port = 0;
    // A channel index is used only when it is below both Channels and MaxChannels.
    int Channels = 0;
    bool SupportPlayBack = false;
    bool AutoLogin = false;
    bool SavePassword = false;
    // The device clock was more than 60 s off the PC clock at the last read.
    bool ClockDeviation = false;
    // Written only through SetConnectState.
    std::atomic<DeviceConnectState> ConnectState = Disconnected;
    JString DeviceTime;
    JString LocalTime;
    DeviceStatusData Status;
    std::mutex OnlineUserMutex;
    JVector<OnlineUserItem> OnlineUsers;
    BaseSettingData BaseSettings;
    NtpSettingData NtpSettings;
    ChannelSettingData ChannelSettings[MaxChannels];
    KeyControlSettingData KeyControlSettings;
    NetworkSettingData NetworkSettings;
    RecordTimingSettingData RecordTimingSettings;
    ScheduledRestartSettingData ScheduledRestartSettings;
    UserListData UserList;
    JVector<JString> PlayBackFiles;
    FirmwareVersionInfo LatestFirmware;

    // Every signal carries the device first, as a key: listeners that act
    // later look the device up again.
    JSignal<Device*> ConnectStateChanged;
    JSignal<Device*> DateTimeUpdated;
    JSignal<Device*> ChannelSettingUpdated;
    JSignal<Device*> DeviceStatusChanged;
    JSignal<Device*> ChannelStatusChanged;
    JSignal<Device*, RecordItem> RecordCompleted;
    JSignal<Device*> OnlineUsersChanged;
    JSignal<Device*> FirmwareVersionInfoChanged;
    // DropReason has been set.
    JSignal<Device*> ConnectionDropped;

protected:
    // How the client publishes a record after its request; the client alone
    // writes these members, so it reads them without the lock.
    template <typename Record, typename Value> void StoreRecord(Record& member, Value&& value)
    {
        std::lock_guard lock(RecordMutex);
        member = std::forward<Value>(value);
    }
    template <typename Record> Record CopyRecord(const Record& member) const
    {
        std::lock_guard lock(RecordMutex);
        return member;
    }

    mutable std::mutex RecordMutex;

private:
    std::mutex SaveMutex;
    bool Removed = false;
};
